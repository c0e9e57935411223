// Unlocking with a fingerprint over the fprintd backend: the unlock screen's automatic
// attempt and its fingerprint button release the stored password into the field and
// unlock; a cancelled or unrecognised finger leaves the screen idle and silent. Ends
// with the whole path: switch on in the settings, lock, unlock with a finger.

#include "biometric/biometric_widget_support.h"

#include "biometric_enable_dialog.h"
#include "biometric_service.h"
#include "biometric_switch_row.h"
#include "home_page.h"
#include "login_screen.h"
#include "settings_row.h"
#include "settings_screen.h"
#include "toggle_switch.h"
#include "ui/busy_button.h"
#include "ui/text_field.h"

#include <QAction>
#include <QLineEdit>

using namespace VaultTest;
using namespace BiometricTest;

namespace {
// The leading and trailing spaces show the stored password comes back into the field exactly, with
// nothing trimmed.
const QString kPassword = QStringLiteral(" spaced master password ");
constexpr int kUnlockTimeout = 60000;
} // namespace

class BiometricUnlockTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FprintdMockControl> _mock;
    MasterRecord _master;
    std::unique_ptr<Window> _window;

    LoginScreen *openLogin()
    {
        auto *login = new LoginScreen;
        // replaceAll makes the login screen the only one, so a depth of 1 after unlocking means
        // the home page replaced it.
        _window->navigator->replaceAll(login);
        return login;
    }

    bool unlocked() const
    {
        return qobject_cast<MyHomePage *>(_window->navigator->currentScreen()) != nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _mock = std::make_unique<FprintdMockControl>();
        _master = MasterRecord::forPassword(kPassword);
    }

    void init()
    {
        resetVault();
        _master.store();
        // Every test starts with biometrics on; the mock is reset after this so its log holds only
        // the test's own calls.
        kelmora_test::awaitTask(BiometricService().enableBiometrics(kPassword));
        _mock->reset();
        _window = std::make_unique<Window>();
    }

    void cleanup()
    {
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void automaticAttemptUnlocksWithTheStoredPassword()
    {
        // No click is needed: the screen starts a fingerprint attempt when it opens.
        openLogin();
        QTRY_VERIFY_WITH_TIMEOUT(unlocked(), kUnlockTimeout);
        QCOMPARE(_mock->deviceCalls(), (QStringList{"Claim", "VerifyStart", "VerifyStop", "Release"}));
        QCOMPARE(_window->navigator->depth(), 1);
    }

    void unverifiedFingerLeavesTheScreenIdleAndTheButtonAsksAgain_data()
    {
        QTest::addColumn<QString>("verifyResult");
        QTest::newRow("prompt cancelled") << QString();
        QTest::newRow("finger not recognised") << QStringLiteral("verify-no-match");
    }

    void unverifiedFingerLeavesTheScreenIdleAndTheButtonAsksAgain()
    {
        QFETCH(QString, verifyResult);
        _mock->setVerifyResult(verifyResult);
        LoginScreen *login = openLogin();
        if (verifyResult.isEmpty()) {
            FingerprintPromptDialog *shown = nullptr;
            QTRY_VERIFY((shown = prompt()) != nullptr);
            QCOMPARE(promptReason(shown), l10n().biometricPrompt());
            // Cancel once the device is verifying; a cancel before that ends with Claim and
            // Release only (a slow sanitizer build got there first).
            QTRY_COMPARE(_mock->deviceCalls(), (QStringList{"Claim", "VerifyStart"}));
            QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        }
        // Claim, VerifyStart, VerifyStop and Release: the device is released in both cases before
        // the checks below.
        QTRY_COMPARE(_mock->deviceCalls().size(), 4);
        QTRY_VERIFY(!prompt());
        // Gives a late unlock or snack bar time to appear before checking that neither did.
        QTest::qWait(100);
        QVERIFY(!unlocked());
        QVERIFY(login->passwordField()->text().isEmpty());
        QVERIFY(!login->isBusy());
        QVERIFY(!SnackBar::current(login));

        // The fingerprint button starts another attempt.
        _mock->setVerifyResult(QStringLiteral("verify-match"));
        // The action starts a new attempt with a matching finger, which must now unlock.
        login->biometricAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(unlocked(), kUnlockTimeout);
    }

    void switchOnInSettingsLockAndUnlockWithAFinger()
    {
        // Disabled so the switch starts off and is turned on through the settings screen.
        kelmora_test::awaitTask(BiometricService().disableBiometrics());
        _window->navigator->push(new QWidget); // the main screen's place
        auto *settings = new SettingsScreen(randomKey());
        auto *biometric = settings->findChild<BiometricSwitchRow *>();
        QVERIFY(biometric);
        _window->navigator->push(settings);
        QTRY_VERIFY(biometric->biometricsChecked());
        QVERIFY(biometric->row()->isVisibleTo(settings));

        QTest::mouseClick(biometric->toggle(), Qt::LeftButton);
        BiometricEnableDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<BiometricEnableDialog>()) != nullptr);
        QTest::keyClicks(dialog->passwordField()->edit(), kPassword);
        QTest::mouseClick(dialog->enableButton(), Qt::LeftButton);
        // A checked switch means the password was verified and stored.
        QTRY_VERIFY_WITH_TIMEOUT(biometric->toggle()->isChecked(), kUnlockTimeout);

        // Emits the row's signal directly, as a click on the lock row would.
        settings->findChild<SettingsRow *>(QStringLiteral("lockRow"))->clicked();
        QTRY_VERIFY(qobject_cast<LoginScreen *>(_window->navigator->currentScreen()));
        // The login screen then makes its own fingerprint attempt with the password stored above.
        QTRY_VERIFY_WITH_TIMEOUT(unlocked(), kUnlockTimeout);
        QCOMPARE(_window->navigator->depth(), 1);
    }
};

BIOMETRIC_TEST_MAIN(BiometricUnlockTest)
#include "biometric_unlock_test.moc"
