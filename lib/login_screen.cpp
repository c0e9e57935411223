/*
 * Builds the unlock page and checks a master password against the stored verification data. The
 * page holds a password field with a fingerprint action and an action area that swaps the unlock
 * button for a spinner while work runs. A button click, Return or the biometric path all lead to
 * _login. _login reads the salt and hash from the preference store, derives the key, hashes it and
 * compares the result with the stored hash. A match resets the auto-lock timer and hands the key
 * to a new home page. Each coroutine holds a QPointer and checks it after every await, because the
 * page can be destroyed while suspended.
 */
#include "login_screen.h"

#include "app_exception.h"
#include "auto_lock_service.h"
#include "home_page.h"
#include "l10n/app_localizations.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAction>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The child widgets are created without a parent and become children when they are added to
// layouts below. _biometric stays null until the field's trailing action exists.
LoginScreen::LoginScreen(QWidget *parent)
    : Page(parent)
    , _password(new TextField(QString()))
    , _biometric(nullptr)
    , _actionArea(new QStackedWidget)
    , _unlock(new QPushButton)
    , _spinner(new ProgressSpinner)
{
    setObjectName(QStringLiteral("loginScreen"));
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setTitle(l10n.loginScreenTitle());
    setBackButton(BackButton::Hidden);

    // The unlock screen never locks itself away underneath the user.
    AutoLockService::instance().stopTimer();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(0);

    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(Icons::Lock, 56, Theme::colors().primary, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(l10n.masterPasswordHint());
    hint->setObjectName(QStringLiteral("masterPasswordHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    Theme::setTextRole(hint, TextRole::Body);

    _password->setObjectName(QStringLiteral("masterPasswordField"));
    _password->setLabel(l10n.masterPasswordLabel());
    _password->setObscured(true);
    // The returned QAction is kept so that its trigger can be connected below and exposed through
    // biometricAction().
    _biometric = _password->addTrailingAction(Icons::Fingerprint, l10n.biometricUnlockTooltip());
    _biometric->setObjectName(QStringLiteral("biometricUnlockAction"));

    _unlock->setObjectName(QStringLiteral("unlockButton"));
    _unlock->setText(l10n.unlockButton());
    _unlock->setAccessibleName(l10n.unlockButton());
    Theme::setButtonVariant(_unlock, ButtonVariant::Filled);
    _spinner->setDiameter(32);
    auto *spinnerHolder = new QWidget;
    auto *spinnerLayout = new QHBoxLayout(spinnerHolder);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    _actionArea->addWidget(_unlock);
    _actionArea->addWidget(spinnerHolder);
    // The fixed height keeps the layout from jumping when the 32-pixel spinner replaces the
    // button. For example, a button hint of 36 gives a height of 40.
    _actionArea->setFixedHeight(std::max(_unlock->sizeHint().height(), 40));

    column->addWidget(icon);
    column->addSpacing(16);
    column->addWidget(hint);
    column->addSpacing(28);
    column->addWidget(_password);
    column->addSpacing(28);
    column->addWidget(_actionArea);

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Page::centred(content, 400));

    connect(_unlock, &QPushButton::clicked, this, &LoginScreen::loginFromUser);
    connect(_password->edit(), &QLineEdit::returnPressed, this, &LoginScreen::loginFromUser);
    connect(_biometric, &QAction::triggered, this,
            [this] { _tryBiometricLogin(AppLocalizations::of(this).biometricPrompt()); });
    // Focusing the page puts the cursor in the password field.
    setFocusProxy(_password);
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The flag allows only the first show to start the automatic biometric attempt. Later shows do
    // not prompt again.
    if (!_automaticAttemptStarted) {
        _automaticAttemptStarted = true;
        _tryBiometricLogin(AppLocalizations::of(this).biometricPrompt());
    }
}

void LoginScreen::loginFromUser()
{
    // Passing all three localized texts here keeps typed logins off the English defaults that
    // _login uses when it gets no texts, as it does from the biometric path.
    const AppLocalizations &l10n = AppLocalizations::of(this);
    // The failure template keeps its "{error}" placeholder, filled in by _login.
    _login(l10n.errorLoginConfigNotFound(), l10n.errorIncorrectMasterPassword(),
           l10n.errorLoginFailed(QStringLiteral("{error}")));
}

void LoginScreen::setBusy(bool busy)
{
    _busy = busy;
    // Index 0 is the unlock button and 1 is the spinner holder, in the order they were added to
    // _actionArea.
    _actionArea->setCurrentIndex(busy ? 1 : 0);
}

bool LoginScreen::_areListsEqual(const QByteArray &a, const QByteArray &b)
{
    return CryptoService::constantTimeEquals(a, b);
}

QCoro::Task<> LoginScreen::_tryBiometricLogin(QString reason)
{
    QPointer<LoginScreen> self(this);
    // The service is copied into the coroutine frame, so the awaited calls do not read a member of
    // a page that may already be gone.
    const BiometricService biometric = _biometricService;
    try {
        const bool enabled = co_await biometric.isBiometricEnabled();
        if (!enabled || !self)
            co_return;
        const bool verified = co_await biometric.authenticate(reason);
        if (!verified || !self)
            co_return;
        const std::optional<QString> stored = co_await biometric.getStoredMasterPassword();
        // A missing or empty stored password ends the attempt quietly, and the field stays as it
        // was.
        if (!stored || stored->isEmpty() || !self)
            co_return;
        // Filling the field lets _login read the password in the same way as a typed one.
        _password->setText(*stored);
    } catch (const std::exception &e) {
        // A store that cannot be read simply means no automatic unlock.
        qDebug().noquote() << QStringLiteral("Error en el desbloqueo biométrico: ") +
                                  QString::fromUtf8(e.what());
        // Only failures of the three biometric calls land here. The _login call below is outside
        // the try and reports its own errors.
        co_return;
    }
    // No message texts are passed, so each outcome uses _login's built-in default.
    co_await _login();
}

QCoro::Task<> LoginScreen::_login(std::optional<QString> configNotFoundMsg,
                                  std::optional<QString> incorrectPasswordMsg,
                                  std::optional<QString> loginFailedMsg)
{
    const QString password = _password->text();
    // An empty field returns before the busy state changes, so nothing visible happens.
    if (password.isEmpty())
        co_return;
    QPointer<LoginScreen> self(this);
    // The spinner appears before the first suspension.
    setBusy(true);
    const CryptoService crypto = _cryptoService;
    try {
        PreferenceStore *prefs = co_await PreferenceStore::instance();
        const std::optional<QString> storedSalt = prefs->getString(PreferenceKeys::masterSalt);
        const std::optional<QString> storedHash = prefs->getString(PreferenceKeys::masterHash);
        // If either value is missing, an AppException is thrown and reported through the failure
        // template in the catch below.
        if (!storedSalt || !storedHash)
            throw AppException(configNotFoundMsg.value_or(QStringLiteral("Configuration data not found.")));
        // With AbortOnBase64DecodingErrors, invalid input gives a failed result instead of partly
        // decoded bytes.
        const auto salt =
            QByteArray::fromBase64Encoding(storedSalt->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        const auto hash =
            QByteArray::fromBase64Encoding(storedHash->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!salt || !hash)
            throw AppException(
                QStringLiteral("The stored master salt or verification hash is not valid Base64."));

        // Only a hash of the derived key is compared with the stored hash. The key itself is never
        // stored.
        VaultKey key = co_await crypto.deriveKeyFromPassword(password, *salt);
        const QByteArray computed = co_await crypto.hashKeyForVerification(key);
        if (!self)
            co_return;

        if (_areListsEqual(computed, *hash)) {
            // This restarts the auto-lock timer that the constructor stopped.
            AutoLockService::instance().resetTimer();
            // The main screen becomes the only holder of the key.
            if (Navigator *nav = Navigator::of(this))
                nav->replaceAll(new MyHomePage(std::move(key)));
            co_return;
        }
        // On a mismatch, control falls through to setBusy(false), so the user can try again.
        SnackBar::show(
            this, incorrectPasswordMsg.value_or(AppLocalizations::of(this).dialogIncorrectMasterPassword()));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        const QString text = errorText(e);
        QString message;
        // For example, the template "Could not unlock: {error}" with the text "Configuration data
        // not found." gives "Could not unlock: Configuration data not found.".
        if (loginFailedMsg)
            message = QString(*loginFailedMsg).replace(QStringLiteral("{error}"), text);
        else
            message = QStringLiteral("Login failed: ") + text;
        SnackBar::show(this, message);
    }
    // This is reached after a mismatch or a caught error. It restores the unlock button only if
    // the page still exists.
    if (self)
        setBusy(false);
}
