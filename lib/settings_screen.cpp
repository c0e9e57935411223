/*
 * Builds the settings page as a scrolling vertical list of SettingsRow widgets and wires each row
 * to its action. Feature helpers receive _appendRow as a callback and add their rows at the point
 * where they are constructed, so construction order fixes the on-screen order. Row texts come from
 * _retranslate, which runs again on a language change and after the auto-lock value loads or
 * changes. The load, auto-lock and close-vault tasks are coroutines that guard the page with
 * QPointer, because it may be destroyed while they wait.
 */
#include "settings_screen.h"

#include "app_exception.h"
#include "auto_lock_dialog.h"
#include "auto_lock_service.h"
#include "biometric_switch_row.h"
#include "close_vault_dialog.h"
#include "csv_settings_rows.h"
#include "data_wipe_service.h"
#include "l10n/app_localizations.h"
#include "login_screen.h"
#include "manage_categories_screen.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "settings_row.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"
#include "welcome_screen.h"

#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kDarkRed(0xB7, 0x1C, 0x1C);

// A one-pixel horizontal rule; indent is applied as equal left and right margins, in pixels.
QFrame *divider(QWidget *parent, int indent = 0)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none; margin-left: %2px; margin-right: %2px;")
                            .arg(Theme::colors().outlineVariant.name())
                            .arg(indent));
    return line;
}

} // namespace

SettingsScreen::SettingsScreen(VaultKey vaultKey, QWidget *parent)
    : Page(parent)
    , _vaultKey(std::move(vaultKey))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto *scroll = new QScrollArea(body());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    _list = new QVBoxLayout(content);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(0);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The list is still empty here, so the first row gets no divider above it.
    _lockRow = _appendRow(Icons::Lock, QStringLiteral("lockRow"));
    connect(_lockRow, &SettingsRow::clicked, this, &SettingsScreen::_lockApp);

    _categoriesRow = _appendRow(Icons::Folder, QStringLiteral("categoriesRow"));
    connect(_categoriesRow, &SettingsRow::clicked, this, &SettingsScreen::_openCategories);

    // The sync-token row, then the import and export rows, are appended here by their features.
    new CsvSettingsRows(this, _vaultKey,
                        [this](Icons::Name icon, const QString &name) { return _appendRow(icon, name); });

    _autoLockRow = _appendRow(Icons::Timer, QStringLiteral("autoLockRow"));
    connect(_autoLockRow, &SettingsRow::clicked, this, [this] { _showAutoLockDialog(); });

    // The biometric switch row (with its divider before it) is appended here by its feature.
    new BiometricSwitchRow(this,
                           [this](Icons::Name icon, const QString &name) { return _appendRow(icon, name); });

    // The close-vault and version rows bypass _appendRow. Spacing and a divider indented by 16 set
    // them apart instead of the plain row divider.
    _list->addSpacing(8);
    _list->addWidget(divider(content, 16));
    _list->addSpacing(8);
    _closeVaultRow = new SettingsRow(Icons::Logout, content);
    _closeVaultRow->setObjectName(QStringLiteral("closeVaultRow"));
    _closeVaultRow->setDestructive(kDarkRed);
    _list->addWidget(_closeVaultRow);
    connect(_closeVaultRow, &SettingsRow::clicked, this, [this] { _showCloseVaultConfirmationDialog(); });

    _versionRow = new SettingsRow(Icons::Key, content);
    _versionRow->setObjectName(QStringLiteral("versionRow"));
    // The version row is informative only: it is not focusable, shows the arrow cursor and never
    // emits clicked().
    _versionRow->setClickable(false);
    _versionRow->setIconVisible(false);
    _versionRow->titleLabel()->setAlignment(Qt::AlignHCenter);
    _versionRow->titleLabel()->setStyleSheet(QStringLiteral("color: grey; font-weight: 700;"));
    _versionRow->subtitleLabel()->setAlignment(Qt::AlignHCenter);
    _versionRow->subtitleLabel()->setStyleSheet(QStringLiteral("color: grey;"));
    _list->addSpacing(16);
    _list->addWidget(_versionRow);
    // The gap at the end of the list.
    _list->addSpacing(48);
    _list->addStretch(1);

    // Texts are set only after every row exists, because _retranslate uses each stored row
    // pointer.
    _retranslate();
    // Started without waiting. Until the stored value arrives and _retranslate runs again, the row
    // shows the default of 5 minutes.
    _loadAutoLockSetting();
}

SettingsRow *SettingsScreen::_appendRow(Icons::Name icon, const QString &objectName)
{
    QWidget *content = _list->parentWidget();
    // count() includes dividers and spacing items, so every row after the first gets a divider
    // before it.
    if (_list->count() > 0)
        _list->addWidget(divider(content));
    auto *row = new SettingsRow(icon, content);
    row->setObjectName(objectName);
    _list->addWidget(row);
    return row;
}

void SettingsScreen::changeEvent(QEvent *event)
{
    // A language change rebuilds every row text, including the subtitle derived from the current
    // minutes.
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    Page::changeEvent(event);
}

QString SettingsScreen::versionText()
{
    const QString version = QStringLiteral(KELMORA_VERSION);
    const QString build = QStringLiteral(KELMORA_BUILD_NUMBER);
    // If either build value is empty, the fixed fallback text is returned. Otherwise, version
    // "1.2.0" and build "42" give "Versión 1.2.0 (Build 42)".
    if (version.isEmpty() || build.isEmpty())
        return QStringLiteral("No se pudo obtener la versión");
    return QStringLiteral("Versión ") + version + QStringLiteral(" (Build ") + build + QStringLiteral(")");
}

void SettingsScreen::_retranslate()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setTitle(l10n.settingsButtonTooltip());
    _lockRow->setTitle(l10n.settingsLockApp());
    _lockRow->setSubtitle(l10n.settingsLockAppSubtitle());
    _categoriesRow->setTitle(l10n.settingsManageCategories());
    _categoriesRow->setSubtitle(l10n.settingsManageCategoriesSubtitle());
    _autoLockRow->setTitle(l10n.settingsAutoLock());
    // A value of zero repeats the row title as its subtitle. Any other value uses the per-minute
    // text, for example with 5 for the default.
    _autoLockRow->setSubtitle(_autoLockMinutes != 0 ? l10n.settingsAutoLockSubtitleAfter(_autoLockMinutes)
                                                    : l10n.settingsAutoLock());
    _closeVaultRow->setTitle(l10n.settingsCloseAndResetVault());
    _versionRow->setTitle(QStringLiteral("Kelmora"));
    _versionRow->setSubtitle(versionText());
}

void SettingsScreen::_lockApp()
{
    // With no navigator above this page, nothing happens. Otherwise the whole page stack is
    // replaced by a new login screen.
    if (Navigator *navigator = Navigator::of(this))
        navigator->replaceAll(new LoginScreen);
}

void SettingsScreen::_openCategories()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new ManageCategoriesScreen(_vaultKey));
}

QCoro::Task<> SettingsScreen::_loadAutoLockSetting()
{
    QPointer<SettingsScreen> self(this);
    // A failed read is logged and falls back to 5, the same value as an absent key, so the page
    // still reports the setting as loaded.
    int minutes = 5;
    try {
        PreferenceStore *preferences = co_await PreferenceStore::instance();
        minutes = preferences->getInt(PreferenceKeys::autoLockMinutes).value_or(5);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error al leer el bloqueo automático: ") + errorText(error);
    }
    // The page may have been destroyed while the store opened, so members are touched only after
    // this check.
    if (!self)
        co_return;
    _autoLockMinutes = minutes;
    _autoLockLoaded = true;
    _retranslate();
    // Emitted after the minutes and the loaded flag are set, so listeners can read both.
    Q_EMIT autoLockSettingLoaded();
}

QCoro::Task<> SettingsScreen::_showAutoLockDialog()
{
    QPointer<SettingsScreen> self(this);
    const std::optional<int> chosen = co_await AutoLockDialog::choose(this);
    // A cancelled dialog yields no value, and nothing is stored or changed.
    if (!self || !chosen)
        co_return;
    try {
        PreferenceStore *preferences = co_await PreferenceStore::instance();
        // The value is stored before any screen state changes. If the write fails, the old minutes
        // stay shown, the timer is left alone and no signal is sent.
        co_await preferences->setInt(PreferenceKeys::autoLockMinutes, *chosen);
    } catch (const std::exception &error) {
        if (self)
            SnackBar::show(this, AppLocalizations::of(this).errorGeneric(errorText(error)),
                           SnackBarStyle::Error);
        co_return;
    }
    if (!self)
        co_return;
    _autoLockMinutes = *chosen;
    _retranslate();
    // Runs only after a successful write, followed by the signal that carries the new minutes.
    AutoLockService::instance().resetTimer();
    Q_EMIT autoLockSettingChanged(*chosen);
}

QCoro::Task<> SettingsScreen::_showCloseVaultConfirmationDialog()
{
    // Taken first: they are used after the dialog, when this page may be gone.
    QPointer<Navigator> navigator = Navigator::of(this);
    QPointer<QWidget> messenger = SnackBar::hostWindow(this);

    // Any result other than Accepted leaves the vault untouched.
    const int result = co_await Dialogs::show(new CloseVaultDialog(this));
    if (result != QDialog::Accepted)
        co_return;
    QString failure;
    try {
        // A temporary service performs the wipe. If the navigator is gone when it finishes,
        // nothing further is shown.
        co_await DataWipeService().wipeAllData();
        if (!navigator)
            co_return;
        navigator->replaceAll(new WelcomeScreen);
    } catch (const std::exception &error) {
        // The error text is kept and reported after the try block, through the window captured
        // before the dialog, because this page may no longer exist.
        failure = errorText(error);
    }
    // Only a caught error sets failure, and it is shown only if the host window still exists.
    if (!failure.isNull() && messenger) {
        qDebug().noquote() << QStringLiteral("Error al cerrar la bóveda: ") + failure;
        SnackBar::show(messenger, AppLocalizations::of(messenger).closeVaultErrorMessage(failure),
                       SnackBarStyle::Error);
    }
}
