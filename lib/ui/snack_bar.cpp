/*
 * Messages live as direct children of the top-level window found by walking up from the context
 * widget, and sit over its bottom edge. show deletes any earlier bars there, creates a new one,
 * positions it, and raises it below the always-on-top layers. Each bar deletes itself when its
 * timer fires and re-places itself when the host resizes. current returns the first bar of a host
 * that is not hidden.
 */
#include "ui/snack_bar.h"

#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 600;
} // namespace

QWidget *SnackBar::hostWindow(QWidget *context)
{
    // Without a context the active window is used; if there is none, callers get nullptr.
    QWidget *window = context ? context->window() : QApplication::activeWindow();
    // Dialogs are separate windows; their messages go to the window that owns them.
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

SnackBar *SnackBar::current(QWidget *context)
{
    QWidget *host = hostWindow(context);
    if (!host)
        return nullptr;
    for (SnackBar *bar : host->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Bars being replaced are hidden before their deferred deletion, so they are skipped here.
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

SnackBar *SnackBar::show(QWidget *context, const QString &text, SnackBarStyle style,
                         std::chrono::milliseconds duration)
{
    QWidget *host = hostWindow(context);
    if (!host)
        return nullptr;
    for (SnackBar *old : host->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hiding first keeps current() from returning a bar whose deletion is still pending.
        old->hide();
        old->deleteLater();
    }
    auto *bar = new SnackBar(host, text, style, duration);
    bar->place();
    // Qualified because the static show hides QWidget::show.
    bar->QFrame::show();
    bar->raise();
    // Layers that must stay on top of everything (the privacy blur) go back above.
    for (QWidget *child : host->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property("alwaysOnTop").toBool() && child->isVisible())
            child->raise();
    }
    // Announces the message to assistive technology as an alert.
    QAccessibleEvent event(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    return bar;
}

SnackBar::SnackBar(QWidget *host, const QString &text, SnackBarStyle style,
                   std::chrono::milliseconds duration)
    : QFrame(host)
    , _label(new QLabel(text, this))
    , _timer(new QTimer(this))
    , _style(style)
    , _duration(duration)
{
    setObjectName(QStringLiteral("snackBar"));
    setAccessibleName(text);
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &c = Theme::colors();
    QColor background = c.inverseSurface;
    QColor foreground = c.inverseOnSurface;
    switch (style) {
    case SnackBarStyle::Default:
        break;
    case SnackBarStyle::Success:
        background = c.success;
        foreground = Qt::white;
        break;
    case SnackBarStyle::Error:
        background = c.error;
        foreground = Qt::white;
        break;
    case SnackBarStyle::Warning:
        background = c.warning;
        foreground = Qt::white;
        break;
    }
    // The rules are keyed on the object name, so the style reaches only this bar and its label.
    setStyleSheet(QStringLiteral("#snackBar { background: %1; border-radius: 6px; }"
                                 " #snackBar QLabel { color: %2; background: transparent; }")
                      .arg(background.name(), foreground.name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);

    _label->setObjectName(QStringLiteral("snackBarText"));
    _label->setWordWrap(true);
    // Plain text, so any markup in a message is displayed as typed.
    _label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(_label);

    _timer->setSingleShot(true);
    // When the duration ends, the bar hides and deletes itself.
    connect(_timer, &QTimer::timeout, this, [this] {
        hide();
        deleteLater();
    });
    _timer->start(duration);
    host->installEventFilter(this);
}

QString SnackBar::text() const
{
    return _label->text();
}

void SnackBar::place()
{
    QWidget *host = parentWidget();
    const int available = host->width() - 2 * kMargin;
    // For a host 800 wide, available is 768 and the bar is 600 wide; for a host 400 wide, the bar
    // takes all 368.
    const int width = std::max(std::min(available, kMaxWidth), std::min(available, 200));
    // Minus the layout's 16 px left and right margins, so the label wraps within the bar.
    _label->setFixedWidth(width - 32);
    // The word-wrapped label gives a height for the width; when it does not, the size hint is
    // used.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // Centred horizontally, kMargin above the host's bottom edge.
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}
