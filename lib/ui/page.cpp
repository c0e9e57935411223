/*
 * Shows a 64 px app bar (back button, title, action buttons) above a body that takes the rest of
 * the height. The back button and the platform Back shortcut both pop the page's navigator. The
 * button is visible only in Automatic mode when this page is the navigator's top screen with
 * another screen below it. That check runs again each time the page is shown or the mode changes.
 * centred() wraps content in a scroll area and centres it, limited to a maximum width.
 */
#include "ui/page.h"

#include "ui/navigator.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

Page::Page(QWidget *parent)
    : QWidget(parent)
    , _appBar(new QWidget(this))
    , _back(new QToolButton(_appBar))
    , _title(new QLabel(_appBar))
    , _actions(new QHBoxLayout)
    , _body(new QWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _appBar->setObjectName(QStringLiteral("appBar"));
    _appBar->setFixedHeight(64);
    auto *bar = new QHBoxLayout(_appBar);
    bar->setContentsMargins(8, 8, 12, 8);
    bar->setSpacing(4);
    _back->setObjectName(QStringLiteral("backButton"));
    _back->setIcon(Icons::icon(Icons::ArrowBack, Theme::colors().onSurface));
    _back->setIconSize(QSize(24, 24));
    _back->setToolTip(QStringLiteral("Back"));
    _back->setAccessibleName(QStringLiteral("Back"));
    // The navigator is looked up at click time; outside a navigator nothing happens, and pop()
    // refuses the last screen.
    connect(_back, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    _title->setObjectName(QStringLiteral("pageTitle"));
    Theme::setTextRole(_title, TextRole::Title);
    bar->addWidget(_back);
    bar->addSpacing(8);
    bar->addWidget(_title, 1);
    _actions->setSpacing(4);
    bar->addLayout(_actions);

    layout->addWidget(_appBar);
    layout->addWidget(_body, 1);

    auto *backShortcut = new QShortcut(QKeySequence::Back, this);
    // Fires only while focus is in this page or its children, so a page further down the stack
    // does not react.
    backShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backShortcut, &QShortcut::activated, this, [this] {
        // Goes through the button, so the shortcut does nothing while the button is hidden.
        if (_back->isVisible())
            _back->click();
    });
}

void Page::setTitle(const QString &title)
{
    _title->setText(title);
    setAccessibleName(title);
}

QString Page::title() const
{
    return _title->text();
}

void Page::setBackButton(BackButton mode)
{
    _backMode = mode;
    updateBackButton();
}

void Page::setAppBarVisible(bool visible)
{
    _appBar->setVisible(visible);
}

QToolButton *Page::addAppBarAction(Icons::Name icon, const QString &toolTip)
{
    auto *button = new QToolButton(_appBar);
    button->setIcon(Icons::icon(icon, Theme::colors().onSurfaceVariant));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    _actions->addWidget(button);
    return button;
}

// The scroll area is returned without a parent, for the caller to place. Side stretches of 1
// against 100 give the content almost all spare width up to maxWidth; the vertical stretches
// centre it when it is shorter than the view.
QWidget *Page::centred(QWidget *content, int maxWidth)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the fields, not to the scroll area; a focused field scrolls itself in.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 16, 24, 24);
    auto *row = new QHBoxLayout;
    content->setMaximumWidth(maxWidth);
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

void Page::showEvent(QShowEvent *event)
{
    // The stack may have changed since the last check, for example a screen above this one was
    // popped.
    updateBackButton();
    QWidget::showEvent(event);
}

void Page::updateBackButton()
{
    const Navigator *nav = Navigator::of(this);
    const bool canPop = nav && nav->canPop() && nav->currentScreen() == this;
    // Any mode other than Automatic keeps the button hidden.
    _back->setVisible(_backMode == BackButton::Automatic && canPop);
}
