#pragma once

// An indeterminate circular progress indicator that keeps turning while the UI
// thread is free (heavy work runs elsewhere).
//
// Usage:
//   auto *spinner = new ProgressSpinner(this);       // 24 px, primary colour
//   spinner->setDiameter(36);
//   spinner->setColor(Theme::colors().onPrimary);
// It animates while visible.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class ProgressSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget *parent = nullptr);

    void setDiameter(int diameter);
    void setColor(const QColor &color);
    bool isAnimating() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *_animation;
    QColor _color;
    int _diameter = 24;
    qreal _phase = 0;
};
