// The export procedure of the settings screen's export row, driven like a user would:
// identity check (Windows Hello, else the master password), the warning, the save
// dialog, the messages, the row's busy state; and the master-password dialog's
// double press.
#include "crypto_service.h"
#include "csv/fake_file_dialogs.h"
#include "csv_settings_rows.h"
#include "database_helper.h"
#include "l10n/app_localizations.h"
#include "master_password_dialog.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "settings_row.h"
#include "support/fake_local_authenticator.h"
#include "ui/page.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "ui/text_field.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

namespace {
const QString kMasterPassword = QStringLiteral("correct horse");

// Returns only the permission bits of the file (st_mode masked with 0777), or 0 when stat fails,
// so comparing against 0600 checks owner read and write only, and a missing file can never pass.
unsigned posixMode(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Returns the first child with this type and object name that is visible, or null when none is.
// Hidden children with the same name are skipped, so a dialog that was closed but not yet deleted
// does not count as open. Callers use the result both to wait for a dialog and to assert that it
// is absent.
template <typename T> T *openDialog(QWidget *parent, const char *name)
{
    for (T *dialog : parent->findChildren<T *>(QString::fromLatin1(name)))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace

// Qt Test case for the export row. Each test builds its own screen over the database that init
// makes fresh, while the key, the temporary folder and the round counter are kept for the whole
// run.
class ExportProcedureTest : public QObject
{
    Q_OBJECT

private:
    // Holds every database and export file the tests create; it is removed with the test object.
    QTemporaryDir _dir;
    std::unique_ptr<DatabaseHelper> _database;
    VaultKey _key;
    // Incremented in init so each test gets its own database folder and export file name, e.g. the
    // third test uses db3/passwords.db and export3.csv.
    int _round = 0;

    // The settings page stand-in: a page whose list receives the two rows.
    struct Screen
    {
        std::unique_ptr<Page> page;
        CsvSettingsRows *rows = nullptr;
        // The fake save dialog. Tests set saveAnswer (left unset, it means the user cancelled) and
        // read asked afterwards.
        std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
        // Shared with the fake authenticator created in makeScreen, so a test can set its answers
        // before the click and read the recorded reasons after it.
        std::shared_ptr<FakeLocalAuthenticator::State> hello =
            std::make_shared<FakeLocalAuthenticator::State>();
    };

    // Builds and shows a page holding the two rows. helloConfirms sets both whether the fake
    // authenticator is supported and what it answers; with false the rows must fall back to the
    // master-password dialog.
    std::unique_ptr<Screen> makeScreen(bool helloConfirms)
    {
        auto screen = std::make_unique<Screen>();
        screen->hello->supported = helloConfirms;
        screen->hello->defaultAnswer = helloConfirms;
        screen->page = std::make_unique<Page>();
        // The layout is parented to the page body, so the page owns it along with the rows added
        // to it.
        auto *list = new QVBoxLayout(screen->page->body());
        Page *page = screen->page.get();
        CsvSettingsServices services;
        services.database = _database.get();
        services.dialogs = screen->dialogs;
        services.authenticator = std::make_shared<FakeLocalAuthenticator>(screen->hello);
        // The row factory captures the list and page as raw pointers and makes each row a child of
        // the page with the given object name, so tests can find rows by name and the rows die
        // with the page.
        screen->rows = new CsvSettingsRows(
            page, _key,
            [list, page](Icons::Name icon, const QString &name) {
                auto *row = new SettingsRow(icon, page);
                row->setObjectName(name);
                list->addWidget(row);
                return row;
            },
            services);
        // The page must be shown before the clicks and focus checks; dialogs opened over it are
        // then found among its children.
        page->resize(480, 640);
        page->show();
        return screen;
    }

    // Waits for the password dialog to be visible, then for its field to take focus (up to one
    // second), and only then types and presses Return, so the keystroke reaches the field that
    // submits.
    static void answerPassword(QWidget *page, const QString &password)
    {
        MasterPasswordDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<MasterPasswordDialog>(page, "masterPasswordDialog")));
        QLineEdit *edit = dialog->passwordField()->edit();
        QVERIFY(edit->hasFocus() || QTest::qWaitFor([edit] { return edit->hasFocus(); }, 1000));
        edit->setText(password);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // button is the object name of a push button in the warning dialog: "understoodButton" to go
    // on, "cancelButton" to stop.
    static void answerWarning(QWidget *page, const char *button)
    {
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<QDialog>(page, "exportWarningDialog")));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Text of the snack bar currently on the page, or an empty string when none shows; tests
    // compare with the empty string to assert that no message appeared.
    static QString snack(QWidget *page)
    {
        SnackBar *bar = SnackBar::current(page);
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    // Runs once. Test-mode standard paths keep preferences apart from the user's own, English
    // texts are installed for the string comparisons, and the store gets a salt plus the hash of
    // the key derived from the master password, which is what the password check compares against.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppLocalizations::install(nullptr, lookupAppLocalizations(QStringLiteral("en")));
        // A fixed 32-byte vault key, bytes 9 to 40, used for every database in the run.
        auto key = std::make_shared<SecureBuffer>(32);
        for (std::size_t i = 0; i < key->size(); ++i)
            key->data()[i] = static_cast<std::uint8_t>(i + 9);
        _key = key;

        PreferenceStore::resetForTests();
        PreferenceStore *store = QCoro::waitFor(PreferenceStore::instance());
        // Cleared before writing, so values left by an earlier run cannot change the outcome of
        // the check.
        QCoro::waitFor(store->clear());
        const QByteArray salt = CryptoService().generateSalt();
        const SecureBuffer derived = CryptoService::deriveKeySync(kMasterPassword, salt);
        QCoro::waitFor(store->setString(PreferenceKeys::masterSalt, QString::fromLatin1(salt.toBase64())));
        QCoro::waitFor(store->setString(PreferenceKeys::masterHash,
                                        QString::fromLatin1(CryptoService::hashKeySync(derived).toBase64())));
    }

    void cleanupTestCase()
    {
        PreferenceStore *store = QCoro::waitFor(PreferenceStore::instance());
        QCoro::waitFor(store->clear());
    }

    // Runs before each test: a new database file with one entry whose password holds a comma,
    // quotes and a newline, so the exported file has to quote that field and double its quotes.
    void init()
    {
        _database = std::make_unique<DatabaseHelper>(
            _dir.filePath(QStringLiteral("db%1/passwords.db").arg(++_round)));
        QVariantMap entry{{"site", "Bank"}, {"username", "me"}, {"password", "p,\"w\"\nd"}};
        (void)QCoro::waitFor(_database->addPassword(entry, _key));
    }

    void rowsShowTheirTexts()
    {
        auto screen = makeScreen(true);
        QCOMPARE(screen->rows->importRow()->title(), QStringLiteral("Import from CSV 📥"));
        QCOMPARE(screen->rows->importRow()->subtitle(), QStringLiteral("Add passwords from a .csv file"));
        QCOMPARE(screen->rows->exportRow()->title(), QStringLiteral("Export Vault to CSV 📤"));
        QCOMPARE(screen->rows->exportRow()->subtitle(), QStringLiteral("Create an unencrypted backup"));
    }

    // With the authenticator confirming, no password dialog may appear; the save hook records the
    // busy state at the moment the path is chosen.
    void windowsHelloThenWarningThenSave()
    {
        auto screen = makeScreen(true);
        const QString target = _dir.filePath(QStringLiteral("export%1.csv").arg(_round));
        screen->dialogs->saveAnswer = target;
        bool busyWhileSaving = false;
        // Captures by reference and runs synchronously inside the fake's saveFile, while the
        // export is still in progress.
        screen->dialogs->onSave = [&] {
            busyWhileSaving =
                screen->rows->isExporting() && !screen->rows->exportRow()->isEnabled() &&
                screen->rows->exportRow()->findChild<ProgressSpinner *>()->isVisibleTo(screen->page.get());
        };
        // The spy is created before the click, so the finished signal cannot be missed.
        QSignalSpy finished(screen->rows, &CsvSettingsRows::exportFinished);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        answerWarning(screen->page.get(), "understoodButton");
        QTRY_COMPARE(finished.count(), 1);

        // Exactly one identity check was made, with this reason text.
        QCOMPARE(screen->hello->reasons, QStringList{QStringLiteral("Confirm your identity to export")});
        QVERIFY(!openDialog<MasterPasswordDialog>(screen->page.get(), "masterPasswordDialog"));
        QVERIFY(busyWhileSaving);
        QVERIFY(!screen->rows->isExporting());
        QVERIFY(screen->rows->exportRow()->isEnabled());
        QCOMPARE(snack(screen->page.get()), QStringLiteral("Vault exported successfully. ✅"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The header and one row are joined by CRLF with no line break at the end; the password is
        // quoted with its quotes doubled, and the empty url, notes and category stay empty fields.
        QCOMPARE(file.readAll(),
                 QByteArray("site,url,username,password,notes,category\r\nBank,,me,\"p,\"\"w\"\"\nd\",,"));
        QCOMPARE(posixMode(target), 0600u);
    }

    // Without the authenticator the order is password dialog, then warning, then save dialog.
    void withoutWindowsHelloTheRightPasswordAndEnterExport()
    {
        auto screen = makeScreen(false);
        screen->dialogs->saveAnswer = _dir.filePath(QStringLiteral("export%1.csv").arg(_round));
        QSignalSpy finished(screen->rows, &CsvSettingsRows::exportFinished);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        answerPassword(screen->page.get(), kMasterPassword);
        answerWarning(screen->page.get(), "understoodButton");
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(snack(screen->page.get()), QStringLiteral("Vault exported successfully. ✅"));
        QVERIFY(QFile::exists(*screen->dialogs->saveAnswer));
    }

    // The right password with a trailing space has to fail, because the check uses the text
    // exactly as typed.
    void wrongPasswordShowsTheRedMessageAndNoWarning()
    {
        auto screen = makeScreen(false);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        answerPassword(screen->page.get(), kMasterPassword + QStringLiteral(" "));
        QTRY_COMPARE(snack(screen->page.get()), QStringLiteral("Incorrect master password. ❌"));
        QCOMPARE(SnackBar::current(screen->page.get())->snackStyle(), SnackBarStyle::Error);
        // After a wrong password the warning never opens and the save dialog is never asked.
        QVERIFY(!openDialog<QDialog>(screen->page.get(), "exportWarningDialog"));
        QVERIFY(screen->dialogs->asked.isEmpty());
    }

    // Pressing cancel in the password dialog leads to the same error message as a wrong password.
    void cancellingThePasswordDialogCountsAsWrong()
    {
        auto screen = makeScreen(false);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        MasterPasswordDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<MasterPasswordDialog>(screen->page.get(), "masterPasswordDialog")));
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE(snack(screen->page.get()), QStringLiteral("Incorrect master password. ❌"));
    }

    // Two rounds on one screen: first cancel at the warning, then accept the warning while
    // saveAnswer is left unset, so the save dialog answers with no path.
    void cancellingTheWarningOrTheSaveDialogShowsNothing()
    {
        auto screen = makeScreen(true);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        answerWarning(screen->page.get(), "cancelButton");
        // A short wait gives the procedure a chance to go on, since in this round nothing is
        // expected to appear that could be waited for.
        QTest::qWait(50);
        QVERIFY(screen->dialogs->asked.isEmpty());
        QCOMPARE(snack(screen->page.get()), QString());

        QSignalSpy finished(screen->rows, &CsvSettingsRows::exportFinished);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        answerWarning(screen->page.get(), "understoodButton");
        QTRY_COMPARE(finished.count(), 1);
        // The save dialog was asked once, in the second round only; a cancelled save still emits
        // exportFinished, shows no message and leaves the row enabled again.
        QCOMPARE(screen->dialogs->asked.size(), 1);
        QCOMPARE(snack(screen->page.get()), QString());
        QVERIFY(screen->rows->exportRow()->isEnabled());
    }

    // The chosen path lies in folders that do not exist, so the write fails; the row reports it in
    // an error-styled snack bar whose text begins with "Exception: ".
    void unwritableFileShowsTheFailure()
    {
        auto screen = makeScreen(true);
        screen->dialogs->saveAnswer = _dir.filePath(QStringLiteral("no/such/folder/export.csv"));
        QSignalSpy finished(screen->rows, &CsvSettingsRows::exportFinished);
        QTest::mouseClick(screen->rows->exportRow(), Qt::LeftButton);
        answerWarning(screen->page.get(), "understoodButton");
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(snack(screen->page.get()).startsWith(QStringLiteral("Exception: ")));
        QCOMPARE(SnackBar::current(screen->page.get())->snackStyle(), SnackBarStyle::Error);
    }

    // Tests the password dialog on its own. The check takes 100 ms, and a button click and a
    // second Return pressed during it must neither start another check nor close the dialog a
    // second time.
    void secondPressWhileCheckingClosesTheDialogOnce()
    {
        Page page;
        int checks = 0;
        // The check coroutine counts its calls, waits on a single-shot timer, and accepts only the
        // text "pw".
        auto *dialog = new MasterPasswordDialog(&page, [&checks](QString typed) -> QCoro::Task<bool> {
            ++checks;
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(100);
            co_await timer;
            co_return typed == QStringLiteral("pw");
        });
        QSignalSpy finished(dialog, &QDialog::finished);
        dialog->open();
        dialog->passwordField()->edit()->setText(QStringLiteral("pw"));
        QTest::keyClick(dialog->passwordField()->edit(), Qt::Key_Return);
        // The first Return has started the check, which is still awaiting its timer.
        QVERIFY(dialog->isChecking());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTest::keyClick(dialog->passwordField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        // Waiting past the check's 100 ms shows that no late second close follows.
        QTest::qWait(150);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(checks, 1);
    }
};

QTEST_MAIN(ExportProcedureTest)
#include "export_procedure_test.moc"
