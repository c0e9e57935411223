/*
 * Keeps the settings row for biometric unlock in step with the device and the stored preference.
 * The constructor builds the row and starts _checkBiometrics, which decides whether the row and
 * its divider are shown and where the switch stands. A switch change or a row click goes to
 * _handleBiometricSwitch. Switching on asks for a verification and then opens the enabling dialog,
 * whose request runs _runEnablingCheck. Switching off removes the stored password at once. Each
 * coroutine copies the service and guards itself with QPointer, so the row may be destroyed while
 * a call is awaited.
 */
#include "biometric_switch_row.h"

#include "app_exception.h"
#include "biometric_enable_dialog.h"
#include "l10n/app_localizations.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "settings_row.h"
#include "toggle_switch.h"
#include "ui/page.h"
#include "ui/snack_bar.h"

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>

namespace {

// An empty pointer falls back to createLocalAuthenticator(); a given one is passed through
// unchanged.
std::shared_ptr<LocalAuthenticator> orPlatform(std::shared_ptr<LocalAuthenticator> authenticator)
{
    return authenticator ? std::move(authenticator) : createLocalAuthenticator();
}

// The divider that the settings list puts before a row, so that it can be hidden with it.
QWidget *dividerBefore(QWidget *row)
{
    // Works only when the row sits directly in a box layout; any other layout, or none, gives no
    // divider.
    QWidget *list = row->parentWidget();
    auto *layout = list ? qobject_cast<QBoxLayout *>(list->layout()) : nullptr;
    if (!layout)
        return nullptr;
    const int index = layout->indexOf(row);
    // Index 0 means nothing comes before the row, and -1 means the row is not in this layout.
    if (index <= 0)
        return nullptr;
    // A spacer item has no widget, and a neighbouring SettingsRow is content rather than a
    // divider; both give nullptr.
    QWidget *before = layout->itemAt(index - 1)->widget();
    if (!before || qobject_cast<SettingsRow *>(before))
        return nullptr;
    return before;
}

// Where the catalogue is looked up after a wait: the dialog, else the window it was on.
const QObject *textContext(const QPointer<BiometricEnableDialog> &dialog, const QPointer<QWidget> &window)
{
    // The QPointer turns null once the dialog is deleted, and the window is used instead.
    if (dialog)
        return dialog.data();
    return window.data();
}

} // namespace

BiometricSwitchRow::BiometricSwitchRow(Page *screen, const AppendRow &appendRow,
                                       std::shared_ptr<LocalAuthenticator> authenticator)
    : QObject(screen)
    , _screen(screen)
    , _row(appendRow(Icons::Fingerprint, QStringLiteral("biometricSwitchRow")))
    , _switch(new ToggleSwitch(_row))
    , _biometricService(orPlatform(std::move(authenticator)))
{
    // Looked up only after appendRow has put the row into the list, because the divider is found
    // by its place just before the row.
    _divider = dividerBefore(_row);
    _switch->setObjectName(QStringLiteral("biometricSwitch"));
    _row->setTrailingWidget(_switch);
    // The filter only watches for LanguageChange on the row, so the texts follow a change of
    // language.
    _row->installEventFilter(this);
    connect(_switch, &ToggleSwitch::changeRequested, this,
            [this](bool value) { _handleBiometricSwitch(value); });
    // A click on the row itself asks for the opposite of the last stored state rather than of the
    // switch's shown position.
    connect(_row, &SettingsRow::clicked, this, [this] { _handleBiometricSwitch(!_biometricsEnabled); });
    // _rebuild runs while _biometricsAvailable is still false, so the row and its divider stay
    // hidden until the check has answered.
    _retranslate();
    _rebuild();
    _checkBiometrics();
}

QString BiometricSwitchRow::disabledMessage(const QString &localeName)
{
    // Only the language part of the locale is kept: "pt_BR" gives "pt" and "de-AT" gives "de"; any
    // language not listed gets the English text.
    const QString language = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (language == QLatin1String("de"))
        return QStringLiteral("Biometrische Entsperrung deaktiviert.");
    if (language == QLatin1String("es"))
        return QStringLiteral("Desbloqueo biométrico desactivado.");
    if (language == QLatin1String("fr"))
        return QStringLiteral("Déverrouillage biométrique désactivé.");
    if (language == QLatin1String("ja"))
        return QStringLiteral("生体認証によるロック解除をオフにしました。");
    if (language == QLatin1String("pt"))
        return QStringLiteral("Desbloqueio biométrico desativado.");
    return QStringLiteral("Biometric unlock disabled.");
}

bool BiometricSwitchRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _row && event->type() == QEvent::LanguageChange)
        _retranslate();
    return QObject::eventFilter(watched, event);
}

void BiometricSwitchRow::_retranslate()
{
    const AppLocalizations &l10n = AppLocalizations::of(_row);
    _row->setTitle(l10n.settingsBiometricUnlock());
    _row->setSubtitle(l10n.settingsBiometricUnlockSubtitle());
    _switch->setAccessibleName(l10n.settingsBiometricUnlock());
}

void BiometricSwitchRow::_rebuild()
{
    // The divider is hidden and shown together with the row, so a hidden row leaves no stray line
    // in the list.
    _row->setVisible(_biometricsAvailable);
    if (_divider)
        _divider->setVisible(_biometricsAvailable);
    _switch->setChecked(_biometricsEnabled);
}

QCoro::Task<> BiometricSwitchRow::_checkBiometrics()
{
    // Copies of the service keep both handles alive across the awaits even if the row is
    // destroyed.
    QPointer<BiometricSwitchRow> self(this);
    const BiometricService biometric = _biometricService;
    bool supported = false;
    bool enabled = false;
    try {
        supported = co_await biometric.isSupported();
        // If this await throws, a support answer already received is kept, but enabled stays
        // false.
        enabled = co_await biometric.isBiometricEnabled();
    } catch (const std::exception &error) {
        // An unreadable preference store leaves the switch off; nothing to show here.
        qDebug().noquote() << QStringLiteral("Error al comprobar la biometría: ") + errorText(error);
    }
    // Nothing is touched once the row or the screen is gone; checkFinished is not emitted in that
    // case.
    if (!self || !_screen)
        co_return;
    _biometricsAvailable = supported;
    _biometricsEnabled = enabled;
    // The check counts as done even after an error.
    _checked = true;
    _rebuild();
    Q_EMIT checkFinished();
}

QCoro::Task<> BiometricSwitchRow::_handleBiometricSwitch(bool value)
{
    QPointer<BiometricSwitchRow> self(this);
    const BiometricService biometric = _biometricService;
    if (value) {
        const QString reason = AppLocalizations::of(_row).dialogAuthForBiometrics();
        // The stored state is not changed here; only a successful _runEnablingCheck sets
        // _biometricsEnabled to true.
        const bool verified = co_await biometric.authenticate(reason);
        // switchHandled is emitted as soon as the dialog is open, not when enabling has finished.
        if (verified && self && _screen)
            _promptForMasterPasswordAndEnable();
    } else {
        try {
            co_await biometric.disableBiometrics();
        } catch (const std::exception &error) {
            // The switch keeps its position; the failure is only logged.
            qDebug().noquote() << QStringLiteral("Error al desactivar la biometría: ") + errorText(error);
            if (self)
                Q_EMIT switchHandled();
            // Returns early, so the snack bar is not shown and _biometricsEnabled stays true.
            co_return;
        }
        if (self && _screen) {
            _biometricsEnabled = false;
            _rebuild();
            // The confirmation text comes from disabledMessage, chosen by the screen's catalogue
            // locale.
            SnackBar::show(_screen, disabledMessage(AppLocalizations::of(_screen).localeName()));
        }
    }
    if (self)
        Q_EMIT switchHandled();
}

void BiometricSwitchRow::_promptForMasterPasswordAndEnable()
{
    // With WA_DeleteOnClose the dialog deletes itself when closed; the row keeps no owning pointer
    // to it.
    auto *dialog = new BiometricEnableDialog(_screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<BiometricEnableDialog> guard(dialog);
    connect(dialog, &BiometricEnableDialog::enableRequested, this,
            [this, guard] { _runEnablingCheck(guard); });
    dialog->open();
}

QCoro::Task<> BiometricSwitchRow::_runEnablingCheck(QPointer<BiometricEnableDialog> dialog)
{
    // The busy flag makes repeated requests while a check runs do nothing.
    if (!dialog || dialog->isBusy())
        co_return;
    QPointer<BiometricSwitchRow> self(this);
    // The host window is captured before any await, so success or error messages can still be
    // shown after the dialog has closed.
    QPointer<QWidget> messenger = _screen ? SnackBar::hostWindow(_screen) : nullptr;
    const BiometricService biometric = _biometricService;
    const CryptoService crypto = _cryptoService;
    // Busy is set before the first await; it is cleared at the end only if the dialog still
    // exists.
    dialog->setBusy(true);
    const QString password = dialog->password();

    QString failure;
    try {
        // An empty password is rejected before any store or key work.
        if (password.isEmpty())
            throw AppException(AppLocalizations::of(textContext(dialog, messenger)).errorEmptyPassword());
        PreferenceStore *preferences = co_await PreferenceStore::instance();
        const std::optional<QString> storedSalt = preferences->getString(PreferenceKeys::masterSalt);
        const std::optional<QString> storedHash = preferences->getString(PreferenceKeys::masterHash);
        if (!storedSalt || !storedHash)
            throw AppException(QStringLiteral("No se encontraron datos de configuración locales."));
        const auto salt =
            QByteArray::fromBase64Encoding(storedSalt->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const auto expected =
            QByteArray::fromBase64Encoding(storedHash->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Decoding with AbortOnBase64DecodingErrors yields a falsy result on any invalid character
        // instead of a partly decoded value.
        if (!salt || !expected)
            throw AppException(
                QStringLiteral("The stored master salt or verification hash is not valid Base64."));

        const VaultKey key = co_await crypto.deriveKeyFromPassword(password, *salt);
        const QByteArray hash = co_await crypto.hashKeyForVerification(key);
        // A wrong password throws the localized error and leaves the dialog open so the user can
        // retry.
        if (!CryptoService::constantTimeEquals(hash, *expected))
            throw AppException(
                AppLocalizations::of(textContext(dialog, messenger)).errorIncorrectMasterPassword());

        // Stored only after the password matched the stored verification hash.
        co_await biometric.enableBiometrics(password);
        if (self && _screen) {
            _biometricsEnabled = true;
            _rebuild();
        }
        if (dialog)
            dialog->accept();
        if (messenger)
            SnackBar::show(messenger, AppLocalizations::of(messenger).biometricsEnabledMessage(),
                           SnackBarStyle::Success);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // failure stays a null QString unless an exception was caught, so the error snack bar appears
    // only on failure.
    if (!failure.isNull() && messenger)
        SnackBar::show(messenger, AppLocalizations::of(messenger).errorGeneric(failure),
                       SnackBarStyle::Error);
    if (dialog)
        dialog->setBusy(false);
    // Emitted on every path past the early return, success or failure, as long as the row still
    // exists.
    if (self)
        Q_EMIT enablingCheckFinished();
}
