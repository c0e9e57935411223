// The shell's screens driven as a user would: first-run set-up, unlock, the Windows
// Hello paths (through FakeLocalAuthenticator: no verification service runs here),
// the automatic lock with a shortened minute, and the privacy layer. Runs inside a
// private D-Bus session with a real Secret Service (tests/support/with-keyring).
#include "auto_lock_service.h"
#include "crypto_service.h"
#include "home_page.h"
#include "l10n/app_localizations.h"
#include "login_screen.h"
#include "my_app.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "protected_store.h"
#include "setup_screen.h"
#include "support/fake_local_authenticator.h"
#include "support/qt_widget_test_main.h"
#include "ui/busy_button.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/page.h"
#include "ui/snack_bar.h"
#include "ui/strength_bar.h"
#include "ui/text_field.h"
#include "welcome_screen.h"

#include <QAction>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Loads the English catalogue on first use and keeps it for the whole run. The expected texts then
// match what screens show under the catalogue initTestCase installs.
const AppLocalizations &en()
{
    static const std::unique_ptr<AppLocalizations> catalogue =
        AppLocalizations::delegate().load(QStringLiteral("en"));
    return *catalogue;
}

PreferenceStore &prefs()
{
    // Awaits PreferenceStore::instance() synchronously; every test and the screens use this one
    // store.
    return *QCoro::waitFor(PreferenceStore::instance());
}

// A window with the root navigator, for screens tested on their own.
struct Host
{
    std::shared_ptr<NavigatorKey> key = std::make_shared<NavigatorKey>();
    QWidget window;
    // Owned by window as its Qt parent.
    Navigator *navigator;

    // Places the navigator edge to edge in a 600×700 window, pushes the screen under test as its
    // first entry, and shows the window.
    explicit Host(QWidget *first)
        : navigator(new Navigator(key, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        window.resize(600, 700);
        navigator->push(first);
        window.show();
    }
};

QString snackText(QWidget *context)
{
    // Returns an empty string when no snack bar is showing, so a QCOMPARE with the expected
    // message fails clearly.
    SnackBar *bar = SnackBar::current(context);
    return bar ? bar->text() : QString();
}

void typeInto(TextField *field, const QString &text)
{
    // Focus comes first so the event lands where a user's typing would. The whole text then
    // arrives as one key event carrying Key_unknown.
    field->edit()->setFocus();
    // keyClicks aborts on non-ASCII text in Qt 6.4; this path takes any text.
    QTest::sendKeyEvent(QTest::Click, field->edit(), Qt::Key_unknown, text, Qt::NoModifier);
}

// A vault as set-up leaves it, made with the synchronous forms (no UI involved).
VaultKey storeVault(const QString &password, std::optional<QByteArray> hashOverride = std::nullopt)
{
    // Writes salt, hash and the set-up flag as Base64 strings, as set-up does. hashOverride lets a
    // test store a hash that does not match the key. The derived key is returned for comparison
    // with the main screen's.
    const QByteArray salt = CryptoService().generateSalt();
    auto key = std::make_shared<const SecureBuffer>(CryptoService::deriveKeySync(password, salt));
    const QByteArray hash = hashOverride.value_or(CryptoService::hashKeySync(*key));
    QCoro::waitFor(prefs().setString(PreferenceKeys::masterSalt, QString::fromLatin1(salt.toBase64())));
    QCoro::waitFor(prefs().setString(PreferenceKeys::masterHash, QString::fromLatin1(hash.toBase64())));
    QCoro::waitFor(prefs().setBool(PreferenceKeys::isSetupComplete, true));
    return key;
}

// Returns the main screen only when it is the navigator's single screen, so a non-null result also
// shows that everything below it was replaced.
MyHomePage *homeOf(const Navigator *navigator)
{
    const QList<QWidget *> screens = navigator->screens();
    return screens.size() == 1 ? qobject_cast<MyHomePage *>(screens.first()) : nullptr;
}

} // namespace

class ShellScreensTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeLocalAuthenticator::State> _hello;

private Q_SLOTS:
    void initTestCase()
    {
        // Installs the English catalogue for every screen, so on-screen texts match en().
        AppLocalizations::install(nullptr, AppLocalizations::delegate().load(QStringLiteral("en")));
    }

    // Each test starts with empty preferences, no stored password, a new fake authenticator that
    // reports no support, a real 60 s minute, no lock-screen factory and no running timer. Tests
    // that need biometrics set supported and answers themselves.
    void init()
    {
        QCoro::waitFor(prefs().clear());
        QCoro::waitFor(ProtectedStore().remove(PreferenceKeys::masterPasswordForBiometric));
        _hello = FakeLocalAuthenticator::install();
        _hello->supported = false;
        AutoLockService::instance().setMinuteLength(60s);
        AutoLockService::instance().setLockScreenFactory({});
        AutoLockService::instance().stopTimer();
    }

    void cleanup()
    {
        // Removes the fake authenticator and stops any pending lock, so nothing from this test
        // fires during the next.
        FakeLocalAuthenticator::uninstall();
        AutoLockService::instance().stopTimer();
        QTest::qWait(20); // let removed screens go
    }

    // --- First-run set-up -------------------------------------------------------------

    void setupRefusesBeforeWritingAnything_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        // Both rows fail before saving: empty input, and a confirmation that differs only by a
        // trailing space, which shows that spaces are not trimmed before comparing.
        QTest::newRow("empty") << ""
                               << "" << en().errorEmptyPassword();
        QTest::newRow("trailing space") << "correct horse "
                                        << "correct horse" << en().passwordsDoNotMatchError();
    }

    // The message appears right after the click, the screen is not busy, and neither the salt nor
    // the set-up flag exists in preferences.
    void setupRefusesBeforeWritingAnything()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        auto *setup = new SetupScreen;
        Host host(setup);
        typeInto(setup->passwordField(), password);
        typeInto(setup->confirmField(), confirmation);
        QTest::mouseClick(setup->saveButton(), Qt::LeftButton);
        QCOMPARE(snackText(setup), message);
        QVERIFY(!setup->isBusy());
        QVERIFY(!prefs().getString(PreferenceKeys::masterSalt));
        QVERIFY(!prefs().getBool(PreferenceKeys::isSetupComplete));
    }

    void setupAcceptsAOneCharacterPasswordAndOpensTheVault()
    {
        auto *welcome = new WelcomeScreen;
        Host host(welcome);
        // The welcome button pushes set-up, and the password field must hold focus once the window
        // is active.
        QTest::mouseClick(welcome->createButton(), Qt::LeftButton);
        auto *setup = qobject_cast<SetupScreen *>(host.navigator->currentScreen());
        QVERIFY(setup);
        QVERIFY(QTest::qWaitForWindowActive(&host.window));
        QTRY_COMPARE(QApplication::focusWidget(), setup->passwordField()->edit()); // ready to type

        StrengthBar *bar = setup->strengthBar();
        const int heightBefore = bar->sizeHint().height();
        QVERIFY(!bar->isShown());
        // A single character is accepted for saving, though the bar rates it very weak and paints
        // it red.
        typeInto(setup->passwordField(), QStringLiteral("a"));
        QVERIFY(bar->isShown());
        QCOMPARE(bar->label(), en().strengthVeryWeak());
        QCOMPARE(bar->color(), StrengthBar::colorOf(PasswordStrengthColor::Red));
        QCOMPARE(bar->sizeHint().height(), heightBefore); // the fields below do not move
        QCOMPARE(setup->passwordField()->edit()->echoMode(), QLineEdit::Password);

        typeInto(setup->confirmField(), QStringLiteral("a"));
        QTest::mouseClick(setup->saveButton(), Qt::LeftButton);
        // Right after the click the screen is busy: the save button shows progress and cancel is
        // disabled until the vault opens.
        QVERIFY(setup->isBusy());
        QVERIFY(setup->saveButton()->isBusy());
        QVERIFY(!setup->cancelButton()->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(homeOf(host.navigator), 15000);
        // Set-up and welcome are gone: going back leads nowhere.
        QVERIFY(!host.navigator->canPop());
        const auto salt =
            QByteArray::fromBase64(prefs().getString(PreferenceKeys::masterSalt).value().toLatin1());
        const auto hash =
            QByteArray::fromBase64(prefs().getString(PreferenceKeys::masterHash).value().toLatin1());
        // The stored salt is 16 bytes.
        QCOMPARE(salt.size(), 16);
        QCOMPARE(prefs().getBool(PreferenceKeys::isSetupComplete), std::optional<bool>(true));
        // Set-up also writes a non-empty device id.
        QVERIFY(!prefs().getString(PreferenceKeys::deviceId).value_or(QString()).isEmpty());
        // The stored hash proves the password, and the main screen holds that key.
        const SecureBuffer key = CryptoService::deriveKeySync(QStringLiteral("a"), salt);
        QCOMPARE(CryptoService::hashKeySync(key), hash);
        QVERIFY(homeOf(host.navigator)->vaultKey()->view() == key.view());
        QVERIFY(!prefs().getBool(PreferenceKeys::isBiometricEnabled)); // not offered: not supported
    }

    void setupOffersWindowsHello_data()
    {
        // Rows cover declining the offer, accepting with a failed verification, and accepting with
        // a passed one. Only the last turns biometrics on.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not now") << false << true << false;
        QTest::newRow("yes, verification cancelled") << true << false << false;
        QTest::newRow("yes, verified") << true << true << true;
    }

    // The password has spaces at both ends, to show that the copy kept for unlocking is the exact
    // text typed. Home opens in every row, so the offer never blocks the vault.
    void setupOffersWindowsHello()
    {
        QFETCH(bool, accept);
        QFETCH(bool, verified);
        QFETCH(bool, enabled);
        _hello->supported = true;
        _hello->defaultAnswer = verified;
        auto *setup = new SetupScreen;
        Host host(setup);
        const QString password = QStringLiteral(" spaced pass ");
        typeInto(setup->passwordField(), password);
        typeInto(setup->confirmField(), password);
        QTest::mouseClick(setup->saveButton(), Qt::LeftButton);

        AppDialog *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = setup->findChild<AppDialog *>("enableBiometricsDialog")) && dialog->isVisible(), 15000);
        QCOMPARE(dialog->titleLabel()->text(), en().enableBiometricsDialogTitle());
        QTest::mouseClick(dialog->findChild<QPushButton *>(accept ? "yesEnableButton" : "notNowButton"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(host.navigator), 10000);

        // The authenticator is asked only when the user accepts, and is given the dialog's reason
        // text.
        QCOMPARE(_hello->reasons, accept ? QStringList{en().dialogAuthForBiometrics()} : QStringList{});
        QCOMPARE(prefs().getBool(PreferenceKeys::isBiometricEnabled).value_or(false), enabled);
        const auto stored = QCoro::waitFor(ProtectedStore().read(PreferenceKeys::masterPasswordForBiometric));
        // The protected copy exists only when enabling succeeded.
        QCOMPARE(stored, enabled ? std::optional<QString>(password) : std::nullopt);
        if (enabled) {
            QCOMPARE(snackText(&host.window), en().biometricsEnabledMessage());
            QCOMPARE(SnackBar::current(&host.window)->snackStyle(), SnackBarStyle::Success);
        }
    }

    // --- Unlock -------------------------------------------------------------------------

    void unlockWithTheRightPasswordReplacesEverything()
    {
        // A password with a space and a non-ASCII sign, entered with Enter.
        const VaultKey expected = storeVault(QStringLiteral("hunter2 ✓"));
        auto *login = new LoginScreen;
        Host host(login);
        typeInto(login->passwordField(), QStringLiteral("hunter2 ✓"));
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return); // Enter does what the button does
        QVERIFY(login->isBusy());
        QVERIFY(!login->unlockButton()->isVisible()); // replaced by the progress indicator
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(host.navigator), 15000);
        QVERIFY(homeOf(host.navigator)->vaultKey()->view() == expected->view());
        QVERIFY(AutoLockService::instance().hasPendingTimer()); // a fresh period after unlocking
    }

    void unlockFailuresShowTheirMessage_data()
    {
        // The long-hash row stores the correct hash plus one extra byte and expects the
        // wrong-password message, so a hash of the wrong length counts as a mismatch. Missing
        // configuration and a non-Base64 salt are reported through errorLoginFailed with the
        // exception's text.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "wrong" << en().errorIncorrectMasterPassword();
        QTest::newRow("33-byte stored hash") << "long hash" << en().errorIncorrectMasterPassword();
        QTest::newRow("no configuration")
            << "none"
            << en().errorLoginFailed(QStringLiteral("Exception: ") + en().errorLoginConfigNotFound());
        QTest::newRow("salt not Base64")
            << "bad salt"
            << en().errorLoginFailed(QStringLiteral(
                   "Exception: The stored master salt or verification hash is not valid Base64."));
    }

    // setup picks how preferences are prepared, and "none" leaves them empty. Every row types
    // "right" except "wrong".
    void unlockFailuresShowTheirMessage()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (setup == "wrong") {
            storeVault(QStringLiteral("right"));
        } else if (setup == "long hash") {
            const QByteArray salt(16, 'x');
            const QByteArray hash =
                CryptoService::hashKeySync(CryptoService::deriveKeySync(QStringLiteral("right"), salt)) + 'x';
            QCoro::waitFor(
                prefs().setString(PreferenceKeys::masterSalt, QString::fromLatin1(salt.toBase64())));
            QCoro::waitFor(
                prefs().setString(PreferenceKeys::masterHash, QString::fromLatin1(hash.toBase64())));
        } else if (setup == "bad salt") {
            storeVault(QStringLiteral("right"));
            // Only the salt is replaced, with text that is not Base64, while the hash stays valid.
            QCoro::waitFor(prefs().setString(PreferenceKeys::masterSalt, QStringLiteral("not*base64")));
        }
        auto *login = new LoginScreen;
        Host host(login);
        typeInto(login->passwordField(),
                 setup == "wrong" ? QStringLiteral("wrong") : QStringLiteral("right"));
        QTest::mouseClick(login->unlockButton(), Qt::LeftButton);
        // Waits for the attempt to finish and not for the message, then checks that the screen
        // stays and the field keeps its text.
        QTRY_VERIFY_WITH_TIMEOUT(!login->isBusy(), 15000);
        QCOMPARE(snackText(login), message);
        QCOMPARE(host.navigator->currentScreen(), login);
        QVERIFY(!login->passwordField()->text().isEmpty()); // the field keeps its content
    }

    // With an empty field the click neither starts work nor shows a message.
    void unlockWithAnEmptyFieldDoesNothing()
    {
        storeVault(QStringLiteral("right"));
        auto *login = new LoginScreen;
        Host host(login);
        QTest::mouseClick(login->unlockButton(), Qt::LeftButton);
        QVERIFY(!login->isBusy());
        QVERIFY(!SnackBar::current(login));
    }

    void windowsHelloUnlock_data()
    {
        // A verified prompt unlocks only when the stored copy is the current password. A stale
        // copy shows the incorrect-password message, while an empty copy and a cancelled prompt
        // both fail with no message.
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("unlocks");
        QTest::addColumn<QString>("message");
        QTest::newRow("verified, right copy") << "right" << QList<bool>{true} << true << QString();
        QTest::newRow("cancelled") << "right" << QList<bool>{false} << false << QString();
        QTest::newRow("verified, stale copy")
            << "old password" << QList<bool>{true} << false << en().dialogIncorrectMasterPassword();
        QTest::newRow("verified, empty copy") << "" << QList<bool>{true} << false << QString();
    }

    void windowsHelloUnlock()
    {
        QFETCH(QString, storedPassword);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, unlocks);
        QFETCH(QString, message);
        storeVault(QStringLiteral("right"));
        // enableBiometrics stores storedPassword as given, so each row decides what the unlock
        // attempt finds.
        QCoro::waitFor(BiometricService().enableBiometrics(storedPassword));
        _hello->supported = true;
        _hello->answers = answers;
        _hello->defaultAnswer = false;

        auto *login = new LoginScreen;
        Host host(login); // showing the screen makes its one automatic attempt
        // Exactly one prompt, with the biometric reason, appears without any click.
        QTRY_COMPARE(_hello->reasons, QStringList{en().biometricPrompt()});
        if (unlocks) {
            QTRY_VERIFY_WITH_TIMEOUT(homeOf(host.navigator), 15000);
            return;
        }
        if (!message.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(snackText(login), message, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!login->isBusy(), 15000);
        // A snack bar shows exactly when the row names a message.
        QVERIFY(message.isEmpty() == !SnackBar::current(login));
        QCOMPARE(host.navigator->currentScreen(), login);
        // No second automatic attempt; the fingerprint button asks again.
        QTest::qWait(50);
        QCOMPARE(_hello->reasons.size(), 1);
        // Triggering the fingerprint action starts a second prompt.
        login->biometricAction()->trigger();
        QTRY_COMPARE(_hello->reasons.size(), 2);
    }

    // --- Root, auto-lock and privacy ------------------------------------------------------

    void rootChoosesTheFirstScreenAndStartsTheTimer_data()
    {
        QTest::addColumn<bool>("setupComplete");
        QTest::addColumn<QString>("screen");
        QTest::newRow("fresh machine") << false << "WelcomeScreen";
        QTest::newRow("vault exists") << true << "LoginScreen";
    }

    // MyApp takes the set-up flag and the system's locale list. On a fresh machine the lock timer
    // is pending even before the window is shown.
    void rootChoosesTheFirstScreenAndStartsTheTimer()
    {
        QFETCH(bool, setupComplete);
        QFETCH(QString, screen);
        MyApp app(setupComplete, {QStringLiteral("en-US")});
        QCOMPARE(app.windowTitle(), QStringLiteral("Kelmora"));
        QCOMPARE(QString::fromLatin1(app.navigator()->currentScreen()->metaObject()->className()), screen);
        QCOMPARE(app.navigatorKey()->currentNavigator(), app.navigator());
        if (!setupComplete)
            QTRY_VERIFY(AutoLockService::instance().hasPendingTimer()); // before anything was shown
    }

    void rootOffersEnglishAndSpanishOnly_data()
    {
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("language");
        // The first system locale whose language is English or Spanish wins, and region parts are
        // dropped. German and French fall back to English, and a Japanese first choice is passed
        // over for the Spanish second.
        QTest::newRow("Spanish") << QStringList{"es-MX", "en-US"} << "es";
        QTest::newRow("German falls back to English") << QStringList{"de-DE", "fr-FR"} << "en";
        QTest::newRow("Japanese then Spanish") << QStringList{"ja-JP", "es-ES"} << "es";
    }

    void rootOffersEnglishAndSpanishOnly()
    {
        QFETCH(QStringList, system);
        QFETCH(QString, language);
        MyApp app(false, system);
        QCOMPARE(app.language(), language);
        auto *welcome = qobject_cast<WelcomeScreen *>(app.navigator()->currentScreen());
        // The welcome button text comes from the chosen language's catalogue.
        QCOMPARE(welcome->createButton()->text(),
                 AppLocalizations::delegate().load(language)->createNewVaultButton());
    }

    // With a 1-minute setting and a 400 ms minute, five clicks 60 ms apart must give exactly one
    // lock, counted from the last click and not the first. Each click lands one pixel lower than
    // the one before.
    void aBurstOfClicksLocksOnceOnePeriodAfterTheLast()
    {
        QCoro::waitFor(prefs().setInt(PreferenceKeys::autoLockMinutes, 1));
        AutoLockService::instance().setMinuteLength(400ms);
        MyApp app(true, {QStringLiteral("en")});
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        app.navigator()->replaceAll(new Page); // stands for the unlocked vault
        int locks = 0;
        QElapsedTimer clock;
        qint64 lockedAt = -1;
        connect(&AutoLockService::instance(), &AutoLockService::locked, &app, [&] {
            ++locks;
            lockedAt = clock.elapsed();
        });
        clock.start();
        qint64 lastClick = 0;
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(app.navigator()->currentScreen(), Qt::LeftButton, {}, QPoint(50, 100 + i));
            lastClick = clock.elapsed();
            QTest::qWait(60);
        }
        QTRY_COMPARE_WITH_TIMEOUT(locks, 1, 3000);
        // Timers may fire up to 5 % early; a period counted from any earlier click would
        // have ended at least 60 ms before the last click plus 380 ms.
        QVERIFY2(lockedAt >= lastClick + 380, qPrintable(QString::number(lockedAt - lastClick)));
        QVERIFY(qobject_cast<LoginScreen *>(app.navigator()->currentScreen()));
        // After the lock the login screen is the only screen left.
        QCOMPARE(app.navigator()->depth(), 1);
        QTest::qWait(900);
        QCOMPARE(locks, 1); // the unlock screen stopped the timer; no click, no new period
    }

    // The click before the clock starts opens the period. Keys every 100 ms must not restart it,
    // so the lock comes before 900 ms. If each key restarted the 500 ms period, no lock could come
    // until typing stopped, about 1.2 s in.
    void typingDoesNotPostponeTheLock()
    {
        QCoro::waitFor(prefs().setInt(PreferenceKeys::autoLockMinutes, 1));
        AutoLockService::instance().setMinuteLength(500ms);
        MyApp app(true, {QStringLiteral("en")});
        app.show();
        auto *page = new Page;
        auto *edit = new QLineEdit(page->body());
        app.navigator()->replaceAll(page);
        QElapsedTimer clock;
        qint64 lockedAt = -1;
        connect(&AutoLockService::instance(), &AutoLockService::locked, &app,
                [&] { lockedAt = clock.elapsed(); });
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(10, 80));
        clock.start();
        edit->setFocus();
        // The loop stops typing once the lock has fired.
        for (int i = 0; i < 12 && lockedAt < 0; ++i) {
            QTest::keyClick(edit, Qt::Key_A);
            QTest::qWait(100);
        }
        QTRY_VERIFY(lockedAt >= 0);
        QVERIFY2(lockedAt < 900, qPrintable(QString::number(lockedAt)));
    }

    // Unlocks through the real login screen and opens a dialog awaited through Dialogs::show, then
    // lets the 800 ms lock fire. The lock must end the dialog with Rejected, delete it, and drop
    // the last reference to the vault key; the expired weak_ptr shows the key was dropped.
    void aLockClosesOpenDialogsAndReleasesTheVaultKey()
    {
        const QByteArray expected = storeVault(QStringLiteral("right"))->view().toByteArray();
        QCoro::waitFor(prefs().setInt(PreferenceKeys::autoLockMinutes, 1));
        AutoLockService::instance().setMinuteLength(800ms);
        MyApp app(true, {QStringLiteral("en")});
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto *login = qobject_cast<LoginScreen *>(app.navigator()->currentScreen());
        typeInto(login->passwordField(), QStringLiteral("right"));
        QTest::keyClick(login->passwordField()->edit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(homeOf(app.navigator()), 15000);
        MyHomePage *home = homeOf(app.navigator());
        QVERIFY(home->vaultKey()->view() == expected);
        // Only the main screen may hold the key: once it is gone, so is the key.
        const std::weak_ptr<const SecureBuffer> watch = home->vaultKey();

        auto *dialog = new AppDialog(home);
        dialog->addAction(QStringLiteral("OK"), ButtonVariant::Filled, QDialog::Accepted);
        QPointer<AppDialog> dialogGuard(dialog);
        std::optional<int> result;
        // The coroutine starts at once and suspends on the dialog, so the test goes on. result is
        // set only when the dialog ends.
        [](QDialog *d, std::optional<int> *out) -> QCoro::Task<> {
            *out = co_await Dialogs::show(d);
        }(dialog, &result);
        QVERIFY(dialog->isVisible());

        // Before the lock fires, the key is still held.
        QVERIFY(!watch.expired());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen *>(app.navigator()->currentScreen()), 5000);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, int(QDialog::Rejected));
        QTRY_VERIFY(dialogGuard.isNull());
        QTRY_VERIFY(watch.expired());
    }

    // With a 100 ms minute, 400 ms pass with set-up on top of welcome, yet no lock fires and the
    // set-up screen remains.
    void noLockWhileNoVaultIsOpen()
    {
        AutoLockService::instance().setMinuteLength(100ms);
        QCoro::waitFor(prefs().setInt(PreferenceKeys::autoLockMinutes, 1));
        MyApp app(false, {QStringLiteral("en")});
        app.show();
        auto *welcome = qobject_cast<WelcomeScreen *>(app.navigator()->currentScreen());
        QTest::mouseClick(welcome->createButton(), Qt::LeftButton); // set-up above welcome
        int locks = 0;
        connect(&AutoLockService::instance(), &AutoLockService::locked, &app, [&] { ++locks; });
        QTest::qWait(400);
        QCOMPARE(locks, 0);
        QVERIFY(qobject_cast<SetupScreen *>(app.navigator()->currentScreen()));
    }

    void privacyLayerCoversEveryWindowWhileMinimised()
    {
        MyApp app(false, {QStringLiteral("en")});
        app.resize(500, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto *dialog = new AppDialog(app.navigator()->currentScreen());
        dialog->setTitle(QStringLiteral("Secret things"));
        dialog->show();

        // Minimising covers every window with an overlay: one for the main window, filling its
        // rect, and one parented to the open dialog.
        app.showMinimized();
        QTRY_VERIFY(app.isContentHidden());
        const QList<PrivacyOverlay *> overlays = app.privacyLayer().overlays();
        QCOMPARE(overlays.size(), 2); // the window and the open dialog
        QCOMPARE(overlays[0]->geometry(), app.rect());
        QCOMPARE(overlays[1]->parentWidget(), dialog);
        // What is shown is the blurred, darkened picture, not the sharp content.
        const QImage sharp = app.grab().toImage();
        QVERIFY(overlays[0]->picture() != sharp);

        app._onStateChanged(AppLifecycleState::Inactive); // losing focus alone changes nothing
        QVERIFY(app.isContentHidden());
        app._onStateChanged(AppLifecycleState::Resumed);
        QVERIFY(!app.isContentHidden());
        QVERIFY(app.privacyLayer().overlays().isEmpty());
        // Inactive after Resumed leaves the content visible, so only Paused hides it and only
        // Resumed shows it again.
        app._onStateChanged(AppLifecycleState::Inactive);
        QVERIFY(!app.isContentHidden());
        app._onStateChanged(AppLifecycleState::Paused);
        QVERIFY(app.isContentHidden());
    }
};

KELMORA_WIDGET_TEST_MAIN(ShellScreensTest)
#include "shell_screens_test.moc"
