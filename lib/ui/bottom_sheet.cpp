/*
 * Covers the parent's whole window with a scrim and places a rounded panel at its bottom, holding
 * content under a small handle bar. exec() shows the overlay, installs an application-wide event
 * filter and suspends until done() emits finished. done() removes the filter, hides the sheet and
 * gives focus back to the widget exec() saved. While the sheet is open, the filter keeps the
 * overlay sized to the window, pulls focus that strays outside back into the panel, and turns
 * Escape into dismiss().
 */
#include "ui/bottom_sheet.h"

#include "ui/signal_awaiter.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Upper limit for the panel width in pixels; on a wider window the panel is centred at this width.
constexpr int kMaxPanelWidth = 640;
}

// The sheet's parent is the top-level window of context, not context itself, so the sheet can
// cover the whole window.
BottomSheet::BottomSheet(QWidget *context)
    : QWidget(context->window())
    , _panel(new QFrame(this))
    , _content(new QVBoxLayout)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();

    const ColorScheme &c = Theme::colors();
    _panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    _panel->setStyleSheet(QStringLiteral("#bottomSheetPanel { background: %1; border-top-left-radius: 28px;"
                                         " border-top-right-radius: 28px; }")
                              .arg(c.surfaceContainer.name()));
    auto *outer = new QVBoxLayout(_panel);
    outer->setContentsMargins(16, 10, 16, 24);
    outer->setSpacing(8);
    auto *handle = new QFrame(_panel);
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(c.outline.name()));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    outer->addSpacing(8);
    _content->setSpacing(4);
    outer->addLayout(_content);

    // Resize events of the window arrive in eventFilter for the sheet's whole life, but they are
    // acted on only while _open.
    parentWidget()->installEventFilter(this);
}

BottomSheet::~BottomSheet()
{
    // Also covers a sheet destroyed while still open, when done() never removed the app-wide
    // filter.
    qApp->removeEventFilter(this);
}

BottomSheet *BottomSheet::of(QWidget *widget)
{
    // The walk starts at widget itself, so the sheet or any widget inside its panel yields the
    // sheet.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *sheet = qobject_cast<BottomSheet *>(w))
            return sheet;
    }
    return nullptr;
}

QCoro::Task<int> BottomSheet::exec()
{
    // The sheet may be destroyed while the coroutine is suspended; after resuming, only self is
    // touched.
    QPointer<BottomSheet> self(this);
    // A QPointer, so it reads null if that widget is deleted before done() restores focus.
    _previousFocus = QApplication::focusWidget();
    _open = true;
    // Must come before layoutPanel(), which reads rect().
    setGeometry(parentWidget()->rect());
    layoutPanel();
    show();
    raise();
    // App-wide, not on the sheet alone, so that focus and key events of widgets outside the sheet
    // are seen too.
    qApp->installEventFilter(this);
    // A panel with no focusable child gives focus to the sheet itself, so Escape still reaches
    // keyPressEvent.
    if (QWidget *first = _panel->nextInFocusChain(); first && _panel->isAncestorOf(first))
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);

    // Named, not a temporary: g++ 12 mishandles non-trivial temporaries in co_await.
    UiAwait::FinishedAwaiter<BottomSheet> finished{self, -1, {}};
    const int result = co_await finished;
    // deleteLater defers deletion to a later turn of the event loop, rather than while code that
    // called done() may still be running.
    if (self)
        self->deleteLater();
    co_return result;
}

void BottomSheet::done(int result)
{
    // A second done() or dismiss(), for example Escape after a click, is ignored, so finished is
    // emitted once.
    if (!_open)
        return;
    // Cleared first, so the FocusIn caused by restoring focus below is not pulled back into the
    // panel.
    _open = false;
    _result = result;
    qApp->removeEventFilter(this);
    hide();
    if (_previousFocus)
        _previousFocus->setFocus(Qt::PopupFocusReason);
    Q_EMIT finished(result);
}

QCoro::Task<int> BottomSheet::showOptions(QWidget *context, const QList<BottomSheetOption> &options)
{
    // Not deleted here: exec() schedules its deletion once it closes.
    auto *sheet = new BottomSheet(context);
    const ColorScheme &c = Theme::colors();
    for (int i = 0; i < options.size(); ++i) {
        const BottomSheetOption &option = options[i];
        auto *button = new QPushButton(sheet->panel());
        button->setObjectName(QStringLiteral("sheetOption%1").arg(i));
        button->setAccessibleName(option.title);
        button->setIcon(Icons::icon(option.icon, c.onSurfaceVariant));
        button->setIconSize(QSize(24, 24));
        button->setCursor(Qt::PointingHandCursor);
        QString text = option.title;
        // The subtitle becomes a second line of the same button text.
        if (!option.subtitle.isEmpty())
            text += QLatin1Char('\n') + option.subtitle;
        button->setText(text);
        button->setStyleSheet(
            QStringLiteral(
                "QPushButton { text-align: left; padding: 12px 16px; min-height: 48px; border-radius: 12px;"
                " background: transparent; color: %1; font-weight: normal; }"
                "QPushButton:hover, QPushButton:focus { background: %2; border: none; }")
                .arg(c.onSurface.name(), c.surfaceContainerHigh.name()));
        // i is captured by value, so each button reports its own index; the sheet is the context,
        // so the connection ends with it.
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, i] { sheet->done(i); });
        sheet->contentLayout()->addWidget(button);
    }
    const int result = co_await sheet->exec();
    co_return result;
}

void BottomSheet::layoutPanel()
{
    const QRect area = rect();
    const int width = std::min(area.width(), kMaxPanelWidth);
    _panel->setFixedWidth(width);
    _panel->adjustSize();
    // Keeps at least 48 px of scrim above the panel: in a 400 px high window a 600 px panel is cut
    // to 352.
    const int height = std::min(_panel->sizeHint().height(), area.height() - 48);
    // Centred and bottom-aligned: in a 1000 px wide window the 640 px panel starts at x = 180.
    _panel->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::colors().scrim);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Only presses outside the panel dismiss; the event position and the panel geometry are both
    // in sheet coordinates.
    if (!_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && _open) {
        setGeometry(parentWidget()->rect());
        layoutPanel();
    }
    // Keep keyboard focus inside the sheet while it is open: the screen beneath is
    // covered and must not receive typing.
    if (_open && event->type() == QEvent::FocusIn) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only widgets of the same window outside the sheet count. The move is queued so it runs
        // after this FocusIn has been delivered, and _open is checked again because the sheet may
        // have closed in between.
        if (widget && widget->window() == window() && !isAncestorOf(widget) && widget != this)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (_open)
                        focusNextPrevChild(true);
                },
                Qt::QueuedConnection);
    }
    if (_open && event->type() == QEvent::KeyPress && watched != this) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // Caught here so a child inside the panel that would consume Escape itself never sees it;
        // returning true stops delivery.
        if (key->key() == Qt::Key_Escape && widget && (widget == this || isAncestorOf(widget))) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Focus wraps inside the panel and never leaves for the covered screen.
bool BottomSheet::focusNextPrevChild(bool next)
{
    // Cycle through the focusable widgets of the panel only.
    QList<QWidget *> chain;
    // The order of findChildren serves as the Tab order, not the focus chain.
    for (QWidget *w : _panel->findChildren<QWidget *>()) {
        if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    // With nothing focusable, true still reports the move as handled, so focus stays where it is.
    if (chain.isEmpty())
        return true;
    // -1 when focus is outside the chain, which sends focus to the first entry.
    const int current = chain.indexOf(QApplication::focusWidget());
    int target = 0;
    if (current >= 0)
        target = (current + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
