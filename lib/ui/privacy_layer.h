#pragma once

// The privacy layer: while the app is minimised or hidden, every window of the app
// (the main window and its open dialogs) is covered by a blurred (Gaussian, sigma
// 15) and 10 % darkened picture of itself, so that task switchers and screen
// sharing show nothing readable.
//
// Usage (the root window does this):
//   PrivacyLayer privacy(mainWindow);
//   privacy.setShown(true);   // cover mainWindow and every dialog it owns
//   privacy.setShown(false);

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

// Gaussian blur of sigma device pixels, approximated by three box blurs (error
// under 3 %), so it costs the same for any sigma. Edges repeat the border pixel.
QImage gaussianBlur(const QImage &source, qreal sigma);

class PrivacyOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSigma = 15.0;
    static constexpr qreal kTint = 0.10;

    // Covers window with a blurred snapshot of what it shows now.
    explicit PrivacyOverlay(QWidget *window);
    const QImage &picture() const { return _picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture();
    QImage _picture;
};

class PrivacyLayer
{
public:
    explicit PrivacyLayer(QWidget *mainWindow);
    ~PrivacyLayer();

    void setShown(bool shown);
    bool isShown() const { return _shown; }
    QList<PrivacyOverlay *> overlays() const;

private:
    QPointer<QWidget> _mainWindow;
    QList<QPointer<PrivacyOverlay>> _overlays;
    bool _shown = false;
};
