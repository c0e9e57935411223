#pragma once

// Transient messages at the bottom of the app's main window.
//
// Usage:
//   SnackBar::show(this, l10n.biometricsEnabledMessage(), SnackBarStyle::Success);
//   SnackBar::show(this, prefix + errorText(e), SnackBarStyle::Error);
//   SnackBar::show(this, text, SnackBarStyle::Default, std::chrono::seconds(2));
//
// context is any widget of the app (a screen, or a dialog over it): the message
// appears in the main window that owns it, above its screens and sheets. A new
// message replaces the one on show. Tests read the one on show with
// SnackBar::current(widget).

#include <QFrame>
#include <QPointer>

#include <chrono>

class QLabel;
class QTimer;

enum class SnackBarStyle
{
    Default,
    Success,
    Error,
    Warning
};

class SnackBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    static SnackBar *show(QWidget *context, const QString &text, SnackBarStyle style = SnackBarStyle::Default,
                          std::chrono::milliseconds duration = kDefaultDuration);
    // The message shown in context's main window, or nullptr.
    static SnackBar *current(QWidget *context);
    // The window that hosts messages for context.
    static QWidget *hostWindow(QWidget *context);

    QString text() const;
    SnackBarStyle snackStyle() const { return _style; }
    std::chrono::milliseconds duration() const { return _duration; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SnackBar(QWidget *host, const QString &text, SnackBarStyle style, std::chrono::milliseconds duration);
    void place();

    QLabel *_label;
    QTimer *_timer;
    SnackBarStyle _style;
    std::chrono::milliseconds _duration;
};
