/*
 * Builds the first page: a logo, a headline, a muted subtitle and two buttons stacked in one
 * column. Create pushes a SetupScreen onto the enclosing Navigator. Restore pushes a RestoreScreen
 * when that header exists at build time and otherwise shows a warning snack bar.
 */
#include "welcome_screen.h"

#include "l10n/app_localizations.h"
#include "setup_screen.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#if __has_include("restore_screen.h")
#include "restore_screen.h"
// __has_include decides this at compile time. Without the header the macro stays undefined and
// openRestore compiles only the snack-bar branch.
#define KELMORA_HAS_RESTORE_SCREEN 1
#endif

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The child widgets start without parents and are reparented when they are added to the layouts
// below.
WelcomeScreen::WelcomeScreen(QWidget *parent)
    : Page(parent)
    , _title(new QLabel)
    , _subtitle(new QLabel)
    , _create(new QPushButton)
    , _restore(new QPushButton)
{
    setObjectName(QStringLiteral("welcomeScreen"));
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setAppBarVisible(false);
    setTitle(QStringLiteral("Kelmora"));

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);

    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("welcomeLogo"));
    // The icon is rendered once, at the device pixel ratio and primary colour current at
    // construction, and is not refreshed later in this file.
    logo->setPixmap(Icons::pixmap(Icons::Lock, 72, Theme::colors().primary, devicePixelRatioF()));
    logo->setAlignment(Qt::AlignCenter);
    logo->setAccessibleName(QStringLiteral("Kelmora"));

    _title->setObjectName(QStringLiteral("welcomeTitle"));
    _title->setText(l10n.welcomeTitle());
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    // Goes through Theme so the label is re-polished and the sheet's textRole rules apply.
    Theme::setTextRole(_title, TextRole::Headline);

    _subtitle->setObjectName(QStringLiteral("welcomeSubtitle"));
    _subtitle->setText(l10n.welcomeSubtitle());
    _subtitle->setAlignment(Qt::AlignCenter);
    _subtitle->setWordWrap(true);
    Theme::setTextRole(_subtitle, TextRole::Muted);

    _create->setObjectName(QStringLiteral("createNewVaultButton"));
    _create->setText(l10n.createNewVaultButton());
    _create->setAccessibleName(l10n.createNewVaultButton());
    Theme::setButtonVariant(_create, ButtonVariant::Filled);
    // Makes Create the default button, so Enter on the page activates it.
    _create->setDefault(true);
    connect(_create, &QPushButton::clicked, this, [this] {
        // Navigator::of may return null, in which case the click does nothing.
        if (Navigator *nav = Navigator::of(this))
            nav->push(new SetupScreen);
    });

    _restore->setObjectName(QStringLiteral("restoreVaultButton"));
    _restore->setText(l10n.restoreVaultButton());
    _restore->setAccessibleName(l10n.restoreVaultButton());
    Theme::setButtonVariant(_restore, ButtonVariant::Outlined);
    connect(_restore, &QPushButton::clicked, this, &WelcomeScreen::openRestore);

    column->addWidget(logo);
    column->addSpacing(24);
    column->addWidget(_title);
    column->addSpacing(12);
    column->addWidget(_subtitle);
    column->addSpacing(40);
    column->addWidget(_create);
    column->addSpacing(12);
    column->addWidget(_restore);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Page::centred(content, 400));
    // Focus given to the page passes on to the Create button.
    setFocusProxy(_create);
}

void WelcomeScreen::openRestore()
{
#ifdef KELMORA_HAS_RESTORE_SCREEN
    // Same null check as for Create: with no Navigator, nothing happens.
    if (Navigator *nav = Navigator::of(this))
        nav->push(new RestoreScreen);
#else
    // This build has no sync client yet: say so rather than do nothing.
    SnackBar::show(this, QStringLiteral("Restoring a synced vault is not available in this version."),
                   SnackBarStyle::Warning);
#endif
}
