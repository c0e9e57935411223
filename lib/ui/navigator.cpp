#include "ui/navigator.h"

#include "ui/bottom_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QWidget *firstFocusable(QWidget *screen)
{
    QWidget *w = screen->nextInFocusChain();
    for (int i = 0; w && w != screen && i < 10000; ++i, w = w->nextInFocusChain()) {
        if (screen->isAncestorOf(w) && w->isVisibleTo(screen) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}
} // namespace

Navigator::Navigator(std::shared_ptr<NavigatorKey> key, QWidget *parent)
    : QWidget(parent)
    , _key(std::move(key))
    , _stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("navigator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    if (_key)
        _key->_navigator = this;
}

Navigator::~Navigator() = default;

Navigator *Navigator::of(const QWidget *context)
{
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
        // A top-level window (the root, or a dialog whose parent is gone) may hold
        // the navigator as a child rather than as an ancestor.
        if (w->isWindow() && !w->parentWidget()) {
            if (auto *nav = w->findChild<Navigator *>())
                return nav;
        }
    }
    return nullptr;
}

void Navigator::push(QWidget *screen)
{
    _screens.append(screen);
    show(screen);
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    discard(_screens.takeLast());
    show(_screens.last());
    return true;
}

void Navigator::replace(QWidget *screen)
{
    if (!_screens.isEmpty())
        discard(_screens.takeLast());
    _screens.append(screen);
    show(screen);
}

void Navigator::replaceAll(QWidget *screen)
{
    closeDialogsAndSheets();
    const auto old = _screens;
    _screens.clear();
    _screens.append(screen);
    show(screen);
    for (const auto &s : old)
        discard(s);
}

void Navigator::closeDialogsAndSheets()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QWidget *root = window();
    // Innermost first: a dialog opened from a dialog is found after its parent.
    auto dialogs = root->findChildren<QDialog *>();
    std::reverse(dialogs.begin(), dialogs.end());
    for (const QPointer<QDialog> dialog : dialogs) {
        if (dialog && dialog->isVisible())
            dialog->reject();
    }
    for (const QPointer<BottomSheet> sheet : root->findChildren<BottomSheet *>()) {
        if (sheet)
            sheet->dismiss();
    }
}

QWidget *Navigator::currentScreen() const
{
    return _screens.isEmpty() ? nullptr : _screens.last().data();
}

QList<QWidget *> Navigator::screens() const
{
    QList<QWidget *> list;
    for (const auto &s : _screens) {
        if (s)
            list.append(s);
    }
    return list;
}

void Navigator::show(QWidget *screen)
{
    if (_stack->indexOf(screen) < 0)
        _stack->addWidget(screen);
    _stack->setCurrentWidget(screen);
    // Keyboard users land on the new screen, not on a widget of the one below: a new
    // screen on its chosen widget (its focus proxy), a screen shown again on the
    // widget it had.
    QWidget *focus = screen->property("navigatorShown").toBool() ? screen->focusWidget() : nullptr;
    screen->setProperty("navigatorShown", true);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    else if (screen->focusProxy())
        screen->setFocus(Qt::OtherFocusReason);
    else if (QWidget *first = firstFocusable(screen))
        first->setFocus(Qt::TabFocusReason);
    Q_EMIT screensChanged();
}

void Navigator::discard(QWidget *screen)
{
    if (!screen)
        return;
    screen->hide();
    _stack->removeWidget(screen);
    screen->deleteLater();
}
