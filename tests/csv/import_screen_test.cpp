// ImportScreen driven like a user would: its three phases, the result view, cancelling
// the file dialog, importing another file, leaving the screen.
#include "csv/fake_file_dialogs.h"
#include "database_helper.h"
#include "import_screen.h"
#include "l10n/app_localizations.h"
#include "ui/navigator.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test case for the import screen. init makes a fresh database and fake dialogs for each test,
// and each screen reads the chosen path from the fake's openAnswer.
class ImportScreenTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _dir;
    std::unique_ptr<DatabaseHelper> _database;
    std::shared_ptr<FakeFileDialogs> _dialogs;
    VaultKey _key;
    // Counts both the database folders and the generated CSV names, so neither repeats within the
    // run.
    int _files = 0;

    // Writes the bytes to a new file in the temporary folder, named file<n>.csv unless a name is
    // given, and returns its path; the file is closed when the QFile goes out of scope.
    QString csvFile(const QByteArray &bytes, const QString &name = {})
    {
        const QString path =
            _dir.filePath(name.isEmpty() ? QStringLiteral("file%1.csv").arg(++_files) : name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // The screen has no parent, so tests either own it through unique_ptr or hand it to a
    // navigator.
    ImportScreen *makeScreen() { return new ImportScreen(_key, nullptr, _database.get(), _dialogs); }

    // Returns the label's text only if the label exists and is visible within the screen,
    // otherwise "<absent>", so a hidden or missing label never compares equal to an empty one.
    static QString labelText(QWidget *screen, const char *name)
    {
        auto *label = screen->findChild<QLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(screen) ? label->text() : QStringLiteral("<absent>");
    }

    // Fails the test with the button's name when no such button exists, instead of clicking a null
    // pointer.
    static void click(QWidget *screen, const char *name)
    {
        auto *button = screen->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Lines of the message list, or an empty list when the screen has no such list.
    static QStringList messages(QWidget *screen)
    {
        QStringList lines;
        if (auto *list = screen->findChild<QListWidget *>(QStringLiteral("messageList")))
            for (int i = 0; i < list->count(); ++i)
                lines.append(list->item(i)->text());
        return lines;
    }

    // KELMORA_SCREENSHOTS=<folder> keeps a picture of the screen for a look by eye.
    static void keepPicture(QWidget *screen, const QString &name)
    {
        // With the variable unset or empty nothing is saved; otherwise the screen is resized and
        // grabbed into <folder>/<name>.png.
        const QString folder = qEnvironmentVariable("KELMORA_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        screen->resize(480, 640);
        screen->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Counts stored entries by waiting on the database synchronously.
    qsizetype storedEntries() { return QCoro::waitFor(_database->getAllPasswords()).size(); }

private Q_SLOTS:
    // English texts for the compared strings, and a fixed 32-byte key with bytes 0 to 31.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AppLocalizations::install(nullptr, lookupAppLocalizations(QStringLiteral("en")));
        auto key = std::make_shared<SecureBuffer>(32);
        for (std::size_t i = 0; i < key->size(); ++i)
            key->data()[i] = static_cast<std::uint8_t>(i);
        _key = key;
    }

    void init()
    {
        _database = std::make_unique<DatabaseHelper>(
            _dir.filePath(QStringLiteral("db%1/passwords.db").arg(++_files)));
        _dialogs = std::make_shared<FakeFileDialogs>();
    }

    // Drops the database before the next init opens another one.
    void cleanup() { _database.reset(); }

    void idleViewExplainsTheFormat()
    {
        std::unique_ptr<ImportScreen> screen(makeScreen());
        QCOMPARE(screen->title(), QStringLiteral("Import Passwords 📥"));
        QCOMPARE(screen->importState(), ImportState::idle);
        QCOMPARE(labelText(screen.get(), "formatTitle"), QStringLiteral("CSV File Format 📄"));
        // The catalogue's separators are a backslash and "n", shown as they stand.
        QCOMPARE(labelText(screen.get(), "formatInstructions"),
                 AppLocalizations::of(screen.get()).importCsvFormatInstructions());
        QVERIFY(
            labelText(screen.get(), "formatInstructions").contains(QStringLiteral("\\n• site (required)")));
        auto *select = screen->findChild<QPushButton *>(QStringLiteral("selectCsvFileButton"));
        QVERIFY(select);
        QCOMPARE(select->text(), QStringLiteral("Select .csv file"));
        keepPicture(screen.get(), QStringLiteral("import-idle"));
    }

    // With openAnswer unset the fake reports a cancel: the single open request is recorded, the
    // screen stays idle and nothing is stored.
    void cancellingTheFileDialogChangesNothing()
    {
        std::unique_ptr<ImportScreen> screen(makeScreen());
        click(screen.get(), "selectCsvFileButton");
        // Lets the coroutine started by the click run on to its end.
        QCoreApplication::processEvents();
        QCOMPARE(_dialogs->asked, QStringList{QStringLiteral("open csv")});
        QCOMPARE(screen->importState(), ImportState::idle);
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("idleView")));
        QCOMPARE(storedEntries(), 0);
    }

    // Right after the click, before events run, the state is already importing. Once finished, a
    // check icon and no details card show that all 3 rows came in.
    void everyRowImportedShowsTheGreenCheck()
    {
        std::unique_ptr<ImportScreen> screen(makeScreen());
        _dialogs->openAnswer =
            csvFile("site,username,password\na,u,p\nb,u,p\nc,u,p\n", QStringLiteral("three.csv"));
        click(screen.get(), "selectCsvFileButton");
        // The import is under way: the progress view names the file.
        QCOMPARE(screen->importState(), ImportState::importing);
        QCOMPARE(labelText(screen.get(), "importingText"), QStringLiteral("Importing from \"three.csv\"..."));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("importProgress")));

        QTRY_COMPARE(screen->importState(), ImportState::finished);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("resultIcon"))->property("kind").toString(),
                 QStringLiteral("check"));
        QCOMPARE(labelText(screen.get(), "completedTitle"), QStringLiteral("Import Completed ✅"));
        QCOMPARE(labelText(screen.get(), "summary"),
                 QStringLiteral("3 of 3 passwords successfully imported. ✅"));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("detailsCard")));
        QCOMPARE(storedEntries(), 3);
    }

    // Of two data rows one is too short: 1 of 2 imported, a warning icon, and one message line
    // beginning with a bullet and "Row ".
    void skippedRowShowsTheWarningAndTheDetails()
    {
        std::unique_ptr<ImportScreen> screen(makeScreen());
        _dialogs->openAnswer = csvFile("site,username,password\na,u,p\nshort\n");
        click(screen.get(), "selectCsvFileButton");
        QTRY_COMPARE(screen->importState(), ImportState::finished);
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("resultIcon"))->property("kind").toString(),
                 QStringLiteral("warning"));
        QCOMPARE(labelText(screen.get(), "summary"),
                 QStringLiteral("1 of 2 passwords successfully imported. ✅"));
        QCOMPARE(labelText(screen.get(), "detailsHeading"), QStringLiteral("Details / Errors: ⚠️"));
        const QStringList lines = messages(screen.get());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith(QStringLiteral("• Row ")));
        keepPicture(screen.get(), QStringLiteral("import-result-warning"));
    }

    // An empty file still finishes, showing 0 of 0 with the warning icon and the emptiness message
    // as its only detail.
    void emptyFileShowsZeroOfZeroWithTheWarning()
    {
        std::unique_ptr<ImportScreen> screen(makeScreen());
        _dialogs->openAnswer = csvFile("");
        click(screen.get(), "selectCsvFileButton");
        QTRY_COMPARE(screen->importState(), ImportState::finished);
        QCOMPARE(labelText(screen.get(), "summary"),
                 QStringLiteral("0 of 0 passwords successfully imported. ✅"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("resultIcon"))->property("kind").toString(),
                 QStringLiteral("warning"));
        QCOMPARE(messages(screen.get()),
                 QStringList{QStringLiteral("• The CSV file is completely empty. ❌")});
    }

    // "Import another file" returns the screen to idle and clears the result and file name; the
    // result view goes away later, hence the QTRY. The second file's 2 rows add to the first
    // file's 1, giving 3 stored entries.
    void anotherFileCanBeImportedInTheSameOpening()
    {
        std::unique_ptr<ImportScreen> screen(makeScreen());
        _dialogs->openAnswer = csvFile("site,username,password\na,u,p\n");
        click(screen.get(), "selectCsvFileButton");
        QTRY_COMPARE(screen->importState(), ImportState::finished);

        click(screen.get(), "importAnotherFileButton");
        QCOMPARE(screen->importState(), ImportState::idle);
        QVERIFY(!screen->importResult());
        QVERIFY(!screen->fileName());
        QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("resultView")));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("selectCsvFileButton")));

        _dialogs->openAnswer = csvFile("site,username,password\nb,u,p\nc,u,p\n");
        click(screen.get(), "selectCsvFileButton");
        QTRY_COMPARE(screen->importState(), ImportState::finished);
        QCOMPARE(labelText(screen.get(), "summary"),
                 QStringLiteral("2 of 2 passwords successfully imported. ✅"));
        QCOMPARE(storedEntries(), 3);
    }

    // The back button pops the import screen, leaving the settings widget as the only and current
    // screen.
    void backButtonReturnsToTheSettings()
    {
        Navigator navigator(std::make_shared<NavigatorKey>());
        auto *settings = new QWidget;
        navigator.push(settings);
        auto *screen = makeScreen();
        navigator.push(screen);
        _dialogs->openAnswer = csvFile("site,username,password\na,u,p\n");
        click(screen, "selectCsvFileButton");
        QTRY_COMPARE(screen->importState(), ImportState::finished);
        click(screen, "importBackToSettingsButton");
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.currentScreen(), settings);
    }

    // 200 rows keep the import running past the pop; the QPointer turns null once the screen is
    // deleted, and the import still stores all 200 entries.
    void leavingDuringAnImportLetsItFinishUnseen()
    {
        Navigator navigator(std::make_shared<NavigatorKey>());
        navigator.push(new QWidget);
        QPointer<ImportScreen> screen = makeScreen();
        navigator.push(screen);
        QByteArray many = "site,username,password\n";
        for (int i = 0; i < 200; ++i)
            many += "s" + QByteArray::number(i) + ",u,p\n";
        _dialogs->openAnswer = csvFile(many);
        click(screen, "selectCsvFileButton");
        QCOMPARE(screen->importState(), ImportState::importing);
        navigator.pop();
        QTRY_VERIFY(!screen);
        QTRY_COMPARE(storedEntries(), 200);
    }
};

QTEST_MAIN(ImportScreenTest)
#include "import_screen_test.moc"
