// The settings page: the auto-lock row and dialog (subtitle, stored period, restarted
// timer, dismissal), the close-vault dialog (cancel keeps everything, confirm wipes and
// leaves the welcome screen alone), the lock row and the version row.

#include "vault_test_support.h"

#include "auto_lock_dialog.h"
#include "auto_lock_service.h"
#include "close_vault_dialog.h"
#include "login_screen.h"
#include "manage_categories_screen.h"
#include "preference_keys.h"
#include "settings_row.h"
#include "settings_screen.h"
#include "welcome_screen.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>

using namespace VaultTest;

// Exercises the settings screen against the real database and preference store inside the isolated
// home. init wipes the vault and the preferences, makes a new random key and window, and pushes a
// plain widget as the main screen, so the settings screen always sits one level above it.
// openSettings pushes the screen and waits until its auto-lock period has been read, which must
// happen before row subtitles are checked. The tests then click rows, drive the dialogs those rows
// open, and check the navigator stack, the stored preferences, the database file and the auto-lock
// service's timer.
class SettingsScreenTest : public QObject
{
    Q_OBJECT

private:
    // Fresh random vault key from init, used to open the screen and to seed and read entries.
    VaultKey _key;
    std::unique_ptr<Window> _window;

    SettingsScreen *openSettings()
    {
        auto *settings = new SettingsScreen(_key);
        _window->navigator->push(settings);
        // The stored period may be read at once (store already open) or a little later.
        for (int i = 0; i < 500 && !settings->isAutoLockSettingLoaded(); ++i)
            QTest::qWait(10);
        // Polling stops after 500 waits of 10 ms, about five seconds; qFatal then aborts the whole
        // test process instead of failing a single test.
        if (!settings->isAutoLockSettingLoaded())
            qFatal("settings did not load");
        return settings;
    }

    // Looks a row up by its object name among the screen's children.
    static SettingsRow *row(SettingsScreen *settings, const char *name)
    {
        return settings->findChild<SettingsRow *>(name);
    }

    // Reads the auto-lock preference straight from the store; std::nullopt means no value has been
    // saved.
    static std::optional<int> storedMinutes()
    {
        return QCoro::waitFor(PreferenceStore::instance())->getInt(PreferenceKeys::autoLockMinutes);
    }

private Q_SLOTS:
    void init()
    {
        resetVault();
        _key = randomKey();
        _window = std::make_unique<Window>();
        _window->navigator->push(new QWidget); // the main screen's place
    }

    void cleanup()
    {
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void rowsInOrderWithVersion()
    {
        SettingsScreen *settings = openSettings();
        QCOMPARE(settings->title(), l10n().settingsButtonTooltip());
        QCOMPARE(row(settings, "lockRow")->title(), l10n().settingsLockApp());
        QCOMPARE(row(settings, "categoriesRow")->subtitle(), l10n().settingsManageCategoriesSubtitle());
        QCOMPARE(row(settings, "closeVaultRow")->title(), l10n().settingsCloseAndResetVault());
        // The version subtitle is built at compile time by pasting the version and build-number
        // macros into the string literal.
        QCOMPARE(row(settings, "versionRow")->title(), QString("Kelmora"));
        QCOMPARE(row(settings, "versionRow")->subtitle(),
                 QString("Versión " KELMORA_VERSION " (Build " KELMORA_BUILD_NUMBER ")"));
        // The rows must appear top to bottom as lock, categories, auto-lock and close vault,
        // compared by their y positions.
        QVERIFY(row(settings, "lockRow")->y() < row(settings, "categoriesRow")->y());
        QVERIFY(row(settings, "categoriesRow")->y() < row(settings, "autoLockRow")->y());
        QVERIFY(row(settings, "autoLockRow")->y() < row(settings, "closeVaultRow")->y());

        // Clicking the categories row pushes the category management screen.
        row(settings, "categoriesRow")->clicked();
        QTRY_VERIFY(qobject_cast<ManageCategoriesScreen *>(_window->navigator->currentScreen()));
    }

    void autoLockSubtitleAndDialog()
    {
        AutoLockService &autoLock = AutoLockService::instance();
        // One minute lasts 60000 ms here, so the one-minute option must start a timer of exactly
        // 60000 ms.
        autoLock.setMinuteLength(std::chrono::milliseconds(60000));
        SettingsScreen *settings = openSettings();
        SettingsRow *autoLockRow = row(settings, "autoLockRow");
        // Nothing stored: five minutes.
        QCOMPARE(autoLockRow->subtitle(), l10n().settingsAutoLockSubtitleAfter(5));
        QCOMPARE(autoLockRow->subtitle(), QString("After 5 minutes ⏱️"));

        // Dismissed: nothing changes, no timer is started.
        autoLock.stopTimer();
        // The timer was stopped just before this, so any timer pending after the dismissal could
        // only come from the dialog.
        autoLockRow->clicked();
        AutoLockDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<AutoLockDialog>()));
        dialog->reject();
        QTest::qWait(100);
        // reject leaves the preference unset, so the default of five minutes still applies.
        QCOMPARE(storedMinutes(), std::nullopt);
        QVERIFY(!autoLock.hasPendingTimer());

        // Never: the title's text as subtitle, 0 stored, no timer.
        QSignalSpy changed(settings, &SettingsScreen::autoLockSettingChanged);
        autoLockRow->clicked();
        QTRY_VERIFY((dialog = openDialog<AutoLockDialog>()));
        dialog->findChild<QPushButton *>("autoLockOption0")->click();
        // autoLockSettingChanged may already have fired during the click, so the test waits only
        // while the spy is still empty.
        QVERIFY((changed.isEmpty() ? changed.wait(5000) : true));
        QCOMPARE(autoLockRow->subtitle(), l10n().settingsAutoLock());
        QCOMPARE(storedMinutes(), std::optional<int>(0));
        // The pause gives a wrongly started timer time to appear before the test checks that there
        // is none.
        QTest::qWait(100);
        QVERIFY(!autoLock.hasPendingTimer());

        // One minute: the timer restarts with the new period.
        changed.clear();
        autoLockRow->clicked();
        QTRY_VERIFY((dialog = openDialog<AutoLockDialog>()));
        dialog->findChild<QPushButton *>("autoLockOption1")->click();
        QVERIFY((changed.isEmpty() ? changed.wait(5000) : true));
        QCOMPARE(autoLockRow->subtitle(), l10n().settingsAutoLockSubtitleAfter(1));
        QCOMPARE(storedMinutes(), std::optional<int>(1));
        QTRY_VERIFY(autoLock.hasPendingTimer());
        // The interval is one stored minute times the 60000 ms minute length.
        QCOMPARE(autoLock.pendingInterval(), std::chrono::milliseconds(60000));
        // Stops the shared service's timer so it cannot fire during later tests.
        autoLock.stopTimer();
    }

    void closeVaultCancelKeepsData()
    {
        // One entry is seeded so the cancel path can be shown to keep data.
        addEntry(_key, "kept", "u");
        SettingsScreen *settings = openSettings();
        row(settings, "closeVaultRow")->clicked();
        CloseVaultDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<CloseVaultDialog>()));
        dialog->findChild<QPushButton *>("cancelButton")->click();
        // The pause gives any wipe time to run before the entries are counted.
        QTest::qWait(100);
        QCOMPARE(liveEntries(_key).size(), 1);
        QCOMPARE(_window->navigator->currentScreen(), settings);
    }

    void closeVaultWipesAndLeavesOnlyTheWelcomeScreen()
    {
        addEntry(_key, "gone", "u");
        PreferenceStore *preferences = QCoro::waitFor(PreferenceStore::instance());
        // The setup flag is set so the wipe can be seen removing it.
        QCoro::waitFor(preferences->setBool(PreferenceKeys::isSetupComplete, true));
        const QString databasePath = DatabaseHelper::instance().databasePath();
        QVERIFY(QFileInfo::exists(databasePath));
        SettingsScreen *settings = openSettings();
        row(settings, "closeVaultRow")->clicked();
        CloseVaultDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<CloseVaultDialog>()));
        dialog->findChild<QPushButton *>("wipeButton")->click();
        QTRY_VERIFY(qobject_cast<WelcomeScreen *>(_window->navigator->currentScreen()));
        // Depth 1 means both the placeholder main screen and the settings screen were removed,
        // leaving only the welcome screen.
        QCOMPARE(_window->navigator->depth(), 1);
        QVERIFY(!QFileInfo::exists(databasePath));
        // The flag is gone entirely and reads back as nullopt rather than false.
        QCOMPARE(preferences->getBool(PreferenceKeys::isSetupComplete), std::nullopt);
    }

    void lockRowLeavesOnlyTheUnlockScreen()
    {
        SettingsScreen *settings = openSettings();
        row(settings, "lockRow")->clicked();
        QTRY_VERIFY(qobject_cast<LoginScreen *>(_window->navigator->currentScreen()));
        // The lock row replaces the whole stack with the login screen.
        QCOMPARE(_window->navigator->depth(), 1);
    }
};

VAULT_TEST_MAIN(SettingsScreenTest)
#include "settings_screen_test.moc"
