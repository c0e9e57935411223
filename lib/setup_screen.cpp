/*
 * Builds the first-run page that creates the master password: two obscured fields, a strength bar
 * updated on every keystroke, a save button with a busy state and a cancel button that pops the
 * page. Saving checks the fields, derives the vault key from a fresh salt, and stores the salt,
 * the verification hash, the setup flag and the device identifier in that order. It then offers
 * biometric unlock when the platform supports it. Finally it replaces the navigation stack with
 * the home page holding the derived key.
 */
#include "setup_screen.h"

#include "app_exception.h"
#include "device_info_service.h"
#include "home_page.h"
#include "l10n/app_localizations.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "ui/busy_button.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"
#include "ui/strength_bar.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "utils/password_utils.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

SetupScreen::SetupScreen(QWidget *parent)
    : Page(parent)
    , _password(new TextField(QString()))
    , _strength(new StrengthBar)
    , _confirm(new TextField(QString()))
    , _save(new BusyButton(QString()))
    , _cancel(new QPushButton)
{
    setObjectName(QStringLiteral("setupScreen"));
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setTitle(l10n.setupScreenTitle());
    // There is no back arrow; the page is left through the cancel button or Escape.
    setBackButton(BackButton::Hidden);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);

    auto *description = new QLabel(l10n.setupScreenDescription());
    description->setObjectName(QStringLiteral("setupDescription"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    Theme::setTextRole(description, TextRole::Body);

    _password->setObjectName(QStringLiteral("masterPasswordField"));
    _password->setLabel(l10n.masterPasswordLabel());
    _password->setObscured(true);
    _confirm->setObjectName(QStringLiteral("confirmPasswordField"));
    _confirm->setLabel(l10n.confirmPasswordLabel());
    _confirm->setObscured(true);

    _save->setObjectName(QStringLiteral("saveAndContinueButton"));
    _save->setIdleText(l10n.saveAndContinueButton());
    Theme::setButtonVariant(_save, ButtonVariant::Filled);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setText(l10n.cancelButton());
    _cancel->setAccessibleName(l10n.cancelButton());
    Theme::setButtonVariant(_cancel, ButtonVariant::Text);

    column->addWidget(description);
    column->addSpacing(32);
    column->addWidget(_password);
    column->addSpacing(4);
    column->addWidget(_strength);
    column->addSpacing(16);
    column->addWidget(_confirm);
    column->addSpacing(32);
    column->addWidget(_save);
    column->addSpacing(8);
    column->addWidget(_cancel);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Page::centred(content, 420));

    connect(_password->edit(), &QLineEdit::textChanged, this, &SetupScreen::_checkPasswordStrength);
    connect(_save, &QPushButton::clicked, this, [this] { _createMasterPassword(); });
    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    // Escape leaves the set-up as its cancel button does (not while busy).
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limited to this page and its children, so Escape pressed elsewhere does not trigger it.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // Goes through the button, so Escape follows the same enabled check that setBusy controls.
        if (_cancel->isEnabled())
            _cancel->click();
    });
    // Focus given to the page goes to the password field.
    setFocusProxy(_password);
}

SetupScreen::~SetupScreen() = default;

void SetupScreen::_checkPasswordStrength()
{
    const QString password = _password->text();
    if (password.isEmpty()) {
        // Same height either way, so the fields below do not move.
        _strength->clear();
        return;
    }
    const AppLocalizations &l10n = AppLocalizations::of(this);
    // The four level labels are passed in already localized, so the analysis carries the text the
    // bar displays.
    const PasswordAnalysis analysis = PasswordUtils::checkPasswordStrength(
        password, l10n.strengthVeryWeak(), l10n.strengthWeak(), l10n.strengthGood(), l10n.strengthStrong());
    _strength->setAnalysis(analysis);
}

void SetupScreen::setBusy(bool busy)
{
    // While busy, save shows its busy form and cancel is disabled, which also stops Escape.
    _busy = busy;
    _save->setBusy(busy);
    _cancel->setEnabled(!busy);
}

QCoro::Task<> SetupScreen::_createMasterPassword()
{
    QPointer<SetupScreen> self(this);
    const QString password = _password->text();
    // The checks run before busy is set, so a rejected attempt leaves the controls as they were.
    if (password.isEmpty()) {
        SnackBar::show(this, AppLocalizations::of(this).errorEmptyPassword());
        co_return;
    }
    if (_confirm->text() != password) {
        SnackBar::show(this, AppLocalizations::of(this).passwordsDoNotMatchError());
        co_return;
    }
    setBusy(true);

    // Copies: the coroutine must not reach into the screen while it waits.
    const CryptoService crypto = _cryptoService;
    const BiometricService biometric = _biometricService;
    VaultKey key;
    try {
        // A fresh salt is made for each setup, so the same password gives a different key and hash
        // each time.
        const QByteArray salt = crypto.generateSalt();
        key = co_await crypto.deriveKeyFromPassword(password, salt);
        const QByteArray hash = co_await crypto.hashKeyForVerification(key);
        const DeviceInfoService deviceInfo;
        const QString deviceId = co_await deviceInfo.getDeviceIdentifier();
        PreferenceStore *prefs = co_await PreferenceStore::instance();
        // Salt and hash are stored as Base64 text. isSetupComplete is written after both, so a
        // failure in either of those writes leaves the flag unset.
        co_await prefs->setString(PreferenceKeys::masterSalt, QString::fromLatin1(salt.toBase64()));
        co_await prefs->setString(PreferenceKeys::masterHash, QString::fromLatin1(hash.toBase64()));
        co_await prefs->setBool(PreferenceKeys::isSetupComplete, true);
        co_await prefs->setString(PreferenceKeys::deviceId, deviceId);
    } catch (const std::exception &e) {
        // If the page is still alive, a failure keeps the user here with the controls enabled
        // again, so they can retry.
        if (!self)
            co_return;
        SnackBar::show(this, AppLocalizations::of(this).vaultCreationError(errorText(e)),
                       SnackBarStyle::Error);
        setBusy(false);
        co_return;
    }
    if (!self)
        co_return;

    // The vault is stored from this point on. Declining, a failed authentication or a failed
    // enable each still continue to the home page.
    const bool supported = co_await biometric.isSupported();
    if (supported && self) {
        const bool enable = co_await _showEnableBiometricsDialog();
        if (!self)
            co_return;
        if (enable) {
            const QString reason = AppLocalizations::of(this).dialogAuthForBiometrics();
            // The password reaches enableBiometrics only after authentication succeeds. A false
            // result skips enabling without a message.
            const bool verified = co_await biometric.authenticate(reason);
            if (verified) {
                try {
                    co_await biometric.enableBiometrics(password);
                    if (self)
                        SnackBar::show(this, AppLocalizations::of(this).biometricsEnabledMessage(),
                                       SnackBarStyle::Success);
                } catch (const std::exception &e) {
                    // The vault exists already: say why Windows Hello stays off, and go on.
                    if (self)
                        SnackBar::show(this, AppLocalizations::of(this).errorGeneric(errorText(e)),
                                       SnackBarStyle::Error);
                }
            }
        }
    }
    // The derived key is handed over to the home page that replaces the navigation stack.
    if (self)
        _navigateToHome(std::move(key));
}

QCoro::Task<bool> SetupScreen::_showEnableBiometricsDialog()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    auto *dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("enableBiometricsDialog"));
    dialog->setTitle(l10n.enableBiometricsDialogTitle());
    dialog->setMessage(l10n.enableBiometricsDialogContent());
    dialog->addAction(l10n.enableBiometricsDialogNotNow(), ButtonVariant::Text, QDialog::Rejected)
        ->setObjectName(QStringLiteral("notNowButton"));
    dialog->addAction(l10n.enableBiometricsDialogYesEnable(), ButtonVariant::Filled, QDialog::Accepted)
        ->setObjectName(QStringLiteral("yesEnableButton"));
    const int result = co_await Dialogs::show(dialog);
    // Any result other than Accepted counts as declining.
    co_return result == QDialog::Accepted;
}

void SetupScreen::_navigateToHome(VaultKey key)
{
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new MyHomePage(std::move(key)));
}
