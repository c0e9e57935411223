// The settings screen's biometric switch over the fprintd backend: the row only where a
// finger can be verified; switching on takes a verified finger, then the master
// password (empty, wrong, with a stray space, right); switching off removes the stored
// copy. The protected store is the real one in a private keyring.

#include "biometric/biometric_widget_support.h"

#include "biometric_enable_dialog.h"
#include "biometric_service.h"
#include "biometric_switch_row.h"
#include "settings_row.h"
#include "settings_screen.h"
#include "toggle_switch.h"
#include "ui/busy_button.h"
#include "ui/text_field.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>

using namespace VaultTest;
using namespace BiometricTest;

namespace {
// Also written by MasterRecord in initTestCase, so the right password in the tests is exactly this
// text.
const QString kPassword = QStringLiteral("correct horse battery");
// One Argon2id derivation per check; generous for sanitizer builds.
constexpr int kCheckTimeout = 60000;
} // namespace

class BiometricSwitchTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FprintdMockControl> _mock;
    MasterRecord _master;
    std::unique_ptr<Window> _window;

    struct Opened
    {
        SettingsScreen *settings;
        BiometricSwitchRow *biometric;
    };

    // Waits up to about 10 seconds (1000 polls of 10 ms) for the availability check, then aborts
    // the whole run rather than test a screen whose row state is still unsettled.
    Opened openSettings()
    {
        auto *settings = new SettingsScreen(randomKey());
        auto *biometric = settings->findChild<BiometricSwitchRow *>();
        if (!biometric)
            qFatal("the settings screen has no biometric switch");
        _window->navigator->push(settings);
        for (int i = 0; i < 1000 && !biometric->biometricsChecked(); ++i)
            QTest::qWait(10);
        if (!biometric->biometricsChecked())
            qFatal("the biometric check did not finish");
        return {settings, biometric};
    }

    // Takes the row's parent layout to be a box layout and the item just before the row to be its
    // divider.
    static QWidget *dividerBefore(QWidget *row)
    {
        auto *layout = qobject_cast<QBoxLayout *>(row->parentWidget()->layout());
        return layout->itemAt(layout->indexOf(row) - 1)->widget();
    }

    // Each call builds a fresh BiometricService and waits for its answer, so it reads what is
    // stored, not a cached value.
    static bool storedFlag() { return kelmora_test::awaitTask(BiometricService().isBiometricEnabled()); }
    static std::optional<QString> storedPassword()
    {
        return kelmora_test::awaitTask(BiometricService().getStoredMasterPassword());
    }

    // Types text into the enabling dialog, presses the enable button and waits for the check.
    static void submit(BiometricSwitchRow *biometric, BiometricEnableDialog *dialog, const QString &text)
    {
        // Cleared first so one attempt's text does not add to the next.
        dialog->passwordField()->edit()->clear();
        QTest::keyClicks(dialog->passwordField()->edit(), text);
        // The spy is created before the click so a quick finish is still counted.
        QSignalSpy finished(biometric, &BiometricSwitchRow::enablingCheckFinished);
        QTest::mouseClick(dialog->enableButton(), Qt::LeftButton);
        // An empty password is refused without a derivation, so the busy state is only checked for
        // non-empty text.
        if (!text.isEmpty()) {
            // The derivation runs: neither action can be used, Escape does not close.
            QVERIFY(dialog->isBusy());
            QVERIFY(!dialog->enableButton()->isEnabled());
            QVERIFY(!dialog->cancelButton()->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
        }
        // QVERIFY failures above only leave this helper, so callers check QTest::currentTestFailed
        // afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kCheckTimeout);
    }

private Q_SLOTS:
    void initTestCase()
    {
        _mock = std::make_unique<FprintdMockControl>();
        // Derived once for the whole run because each derivation is slow; init stores the same
        // record before every test.
        _master = MasterRecord::forPassword(kPassword);
    }

    void init()
    {
        resetVault();
        _master.store();
        // If the flag is stored, biometrics are disabled and the comma makes the expression true,
        // so each test starts switched off.
        QVERIFY(!storedFlag() || (kelmora_test::awaitTask(BiometricService().disableBiometrics()), true));
        // Reset after the vault setup so the mock's call log holds only this test's device calls.
        _mock->reset();
        _window = std::make_unique<Window>();
        _window->navigator->push(new QWidget); // the main screen's place
    }

    void cleanup()
    {
        _window.reset();
        // Flushes deleteLater calls so widgets from one test are gone before the next begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void rowOnlyWhereAFingerCanBeVerified_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<QStringList>("fingers");
        QTest::addColumn<bool>("shown");
        QTest::newRow("device with a finger")
            << true << QStringList{QStringLiteral("right-index-finger")} << true;
        QTest::newRow("no enrolled finger") << true << QStringList{} << false;
        QTest::newRow("no device") << false << QStringList{QStringLiteral("right-index-finger")} << false;
    }

    // The divider before the row is shown or hidden together with it, and isVisibleTo measures
    // visibility relative to the settings screen.
    void rowOnlyWhereAFingerCanBeVerified()
    {
        QFETCH(bool, device);
        QFETCH(QStringList, fingers);
        QFETCH(bool, shown);
        _mock->setDevicePresent(device);
        _mock->setEnrolledFingers(fingers);
        const Opened opened = openSettings();
        SettingsRow *row = opened.biometric->row();
        QCOMPARE(row->isVisibleTo(opened.settings), shown);
        QCOMPARE(dividerBefore(row)->isVisibleTo(opened.settings), shown);
        QCOMPARE(opened.biometric->biometricsAvailable(), shown);
        QVERIFY(!opened.biometric->toggle()->isChecked());
        if (shown) {
            QCOMPARE(row->title(), l10n().settingsBiometricUnlock());
            QCOMPARE(row->subtitle(), l10n().settingsBiometricUnlockSubtitle());
        }
    }

    void switchingOnTakesAFingerThenTheRightPassword()
    {
        const Opened opened = openSettings();
        QTest::mouseClick(opened.biometric->toggle(), Qt::LeftButton);
        BiometricEnableDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<BiometricEnableDialog>()) != nullptr);
        // Verification claims the device and releases it again before the password dialog appears,
        // and the prompt is already closed.
        QCOMPARE(_mock->deviceCalls(),
                 (QStringList{"ListEnrolledFingers", "Claim", "VerifyStart", "VerifyStop", "Release"}));
        QVERIFY(!prompt());
        QCOMPARE(dialog->titleLabel()->text(), l10n().confirmMasterPassword());
        QCOMPARE(dialog->passwordField()->edit()->echoMode(), QLineEdit::Password);
        // Still off: only a stored password turns it on.
        QVERIFY(!opened.biometric->toggle()->isChecked());

        struct Attempt
        {
            QString typed;
            QString message;
        };
        // The last attempt shows the password is compared exactly: a trailing space is refused,
        // not trimmed.
        const Attempt refused[] = {
            {QString(), l10n().errorGeneric(QStringLiteral("Exception: ") + l10n().errorEmptyPassword())},
            {QStringLiteral("wrong password"),
             l10n().errorGeneric(QStringLiteral("Exception: ") + l10n().errorIncorrectMasterPassword())},
            {kPassword + QLatin1Char(' '),
             l10n().errorGeneric(QStringLiteral("Exception: ") + l10n().errorIncorrectMasterPassword())},
        };
        for (const Attempt &attempt : refused) {
            submit(opened.biometric, dialog, attempt.typed);
            // submit's failed checks only return from submit itself, so the test must stop here.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(snackText(opened.settings), attempt.message);
            QCOMPARE(SnackBar::current(opened.settings)->snackStyle(), SnackBarStyle::Error);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->password(), attempt.typed);
            QVERIFY(!dialog->isBusy());
            QVERIFY(dialog->enableButton()->isEnabled());
            QVERIFY(!storedFlag());
            QVERIFY(!storedPassword());
        }
        // The catalogue's wording for the last refusal, checked as one full literal string.
        QCOMPARE(snackText(opened.settings),
                 QString("Error: ❌ Exception: The master password is incorrect. ❌"));

        // The dialog may be deleted after success, and the QPointer then reads as null instead of
        // dangling.
        QPointer<BiometricEnableDialog> guard(dialog);
        submit(opened.biometric, dialog, kPassword);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(snackText(opened.settings), l10n().biometricsEnabledMessage());
        QCOMPARE(SnackBar::current(opened.settings)->snackStyle(), SnackBarStyle::Success);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QVERIFY(opened.biometric->toggle()->isChecked());
        QVERIFY(storedFlag());
        QCOMPARE(storedPassword(), std::optional<QString>(kPassword));
    }

    void enterInThePasswordFieldStartsNoCheck()
    {
        const Opened opened = openSettings();
        // Called directly so the dialog opens without a fingerprint verification first.
        opened.biometric->_promptForMasterPasswordAndEnable();
        BiometricEnableDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<BiometricEnableDialog>()) != nullptr);
        QTest::keyClicks(dialog->passwordField()->edit(), kPassword);
        QTest::keyClick(dialog->passwordField()->edit(), Qt::Key_Return);
        // Gives a check started by Return the time to show as busy or stored.
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isBusy());
        QVERIFY(!storedFlag());
        // Cancel closes it and changes nothing.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Polled because the dialog may close or be deleted after the click.
        QTRY_VERIFY(!openDialog<BiometricEnableDialog>());
        QVERIFY(!opened.biometric->toggle()->isChecked());
    }

    void switchingOnWithoutAVerifiedFingerOpensNoDialog_data()
    {
        QTest::addColumn<QString>("verifyResult");
        QTest::addColumn<bool>("cancelInPrompt");
        QTest::newRow("finger not recognised") << QStringLiteral("verify-no-match") << false;
        QTest::newRow("prompt cancelled") << QString() << true;
        // This row's text is not a verify result; it makes the test set a claim error instead.
        QTest::newRow("device in use") << QStringLiteral("claim-error") << false;
    }

    void switchingOnWithoutAVerifiedFingerOpensNoDialog()
    {
        QFETCH(QString, verifyResult);
        QFETCH(bool, cancelInPrompt);
        if (verifyResult == QLatin1String("claim-error"))
            _mock->setClaimError(QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse"));
        else
            _mock->setVerifyResult(verifyResult);
        const Opened opened = openSettings();
        // switchHandled is the end marker for every outcome here, as no dialog or snack bar
        // appears to wait for.
        QSignalSpy handled(opened.biometric, &BiometricSwitchRow::switchHandled);
        QTest::mouseClick(opened.biometric->toggle(), Qt::LeftButton);
        if (cancelInPrompt) {
            FingerprintPromptDialog *shown = nullptr;
            QTRY_VERIFY((shown = prompt()) != nullptr);
            QCOMPARE(promptReason(shown), l10n().dialogAuthForBiometrics());
            QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        }
        // A failed attempt must end quietly: no dialog, no prompt, no snack bar and nothing
        // stored.
        QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 10000);
        QVERIFY(!openDialog<BiometricEnableDialog>());
        QVERIFY(!prompt());
        QVERIFY(!opened.biometric->toggle()->isChecked());
        QVERIFY(!SnackBar::current(opened.settings));
        QCOMPARE(_mock->deviceState(), std::make_pair(false, false));
        QVERIFY(!storedFlag());
    }

    void switchingOffRemovesTheStoredCopy()
    {
        // Enabled before the screen opens, so the switch must start checked from stored state.
        kelmora_test::awaitTask(BiometricService().enableBiometrics(kPassword));
        const Opened opened = openSettings();
        QVERIFY(opened.biometric->toggle()->isChecked());
        QSignalSpy handled(opened.biometric, &BiometricSwitchRow::switchHandled);
        QTest::mouseClick(opened.biometric->toggle(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 10000);
        QVERIFY(!opened.biometric->toggle()->isChecked());
        QVERIFY(!storedFlag());
        QVERIFY(!storedPassword());
        QCOMPARE(snackText(opened.settings), QStringLiteral("Biometric unlock disabled."));
        // Disabling reports with the default style, not the success style used when enabling.
        QCOMPARE(SnackBar::current(opened.settings)->snackStyle(), SnackBarStyle::Default);
        // No verification is asked to switch off.
        QVERIFY(!_mock->deviceCalls().contains(QStringLiteral("Claim")));
    }
};

// Expands to main() with isolated home, theme, catalogue and the real prompt; the moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
BIOMETRIC_TEST_MAIN(BiometricSwitchTest)
#include "biometric_switch_test.moc"
