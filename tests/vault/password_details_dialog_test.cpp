// The entry details: rows left out when empty, the password's dots and reveal, copying
// through ClipboardManager (secret-marked, cleared after the delay, restarted by every
// copy), and the date form in several time zones.

#include "vault_test_support.h"

#include "clipboard_manager.h"
#include "password_details_dialog.h"
#include "platform/secret_clipboard.h"

#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

#include <ctime>

using namespace VaultTest;

// Tests PasswordDetailsDialog on a plain placeholder widget pushed on a new window, using
// hand-made records instead of the database. Rows are found by object name and read through their
// value label; a row that is missing reads as empty. The clipboard tests use the ClipboardManager
// singleton with a shorter delay and restore the default afterwards. The date tests switch the
// process time zone through TZ and tzset around each call.
class PasswordDetailsDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Window> _window;
    QWidget *_screen = nullptr;

    // The dialog is parented to the screen, so it goes away with the window in cleanup. open()
    // returns at once, unlike exec(), so the test can keep driving it.
    PasswordDetailsDialog *open(const DatabaseHelper::Record &entry)
    {
        auto *dialog = new PasswordDetailsDialog(entry, _screen);
        dialog->open();
        return dialog;
    }

    // notes and url are empty, so their rows are left out. The password contains a non-ASCII
    // letter to check how the dots are counted.
    static DatabaseHelper::Record sample()
    {
        return {{"id", qint64(1)},
                {"site", "Example"},
                {"username", "ana"},
                {"password", "pässword"},
                {"notes", ""},
                {"url", ""},
                {"created_at", "2024-03-05T07:09:00.000Z"},
                {"updated_at", "2024-03-06T10:00:00.000Z"}};
    }

    static QString value(QWidget *dialog, const char *row)
    {
        QWidget *widget = dialog->findChild<QWidget *>(row);
        return widget ? widget->findChild<QLabel *>("value")->text() : QString();
    }

    // tzset makes the C runtime read TZ again, so local time conversions in this process follow
    // the new zone.
    static void setZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private Q_SLOTS:
    void init()
    {
        _window = std::make_unique<Window>();
        _screen = new QWidget;
        _window->navigator->push(_screen);
    }

    void cleanup()
    {
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Without a site the title falls back to detailsText, and a missing created_at is shown as
    // N/A. Row labels are upper-cased, while the url row's label is "URL".
    void emptyRowsAreLeftOut()
    {
        PasswordDetailsDialog *dialog = open(sample());
        QCOMPARE(dialog->titleLabel()->text(), QString("Example"));
        QVERIFY(!dialog->findChild<QWidget *>("urlRow"));
        QVERIFY(!dialog->findChild<QWidget *>("notesRow"));
        for (const char *row : {"usernameRow", "passwordRow", "createdRow", "modifiedRow"})
            QVERIFY2(dialog->findChild<QWidget *>(row), row);
        auto *label = dialog->findChild<QWidget *>("usernameRow")->findChild<QLabel *>("label");
        QCOMPARE(label->text(), l10n().userText().toUpper());

        DatabaseHelper::Record full = sample();
        full.insert("url", "https://example.com");
        full.insert("notes", "two\nlines");
        full.remove("site");
        full.remove("created_at");
        PasswordDetailsDialog *second = open(full);
        QCOMPARE(second->titleLabel()->text(), l10n().detailsText());
        QCOMPARE(second->findChild<QWidget *>("urlRow")->findChild<QLabel *>("label")->text(),
                 QString("URL"));
        QCOMPARE(value(second, "notesRow"), QString("two\nlines"));
        QCOMPARE(value(second, "createdRow"), QString("N/A"));
    }

    void passwordIsDottedUntilRevealedAndHiddenOnReopen()
    {
        // "pässword" has 8 UTF-16 code units (ä is one), so 8 bullets are shown.
        PasswordDetailsDialog *dialog = open(sample());
        // One dot per UTF-16 code unit.
        QCOMPARE(value(dialog, "passwordRow"), QString(8, QChar(0x2022)));
        dialog->findChild<QWidget *>("passwordRow")->findChild<QToolButton *>("revealButton")->click();
        QTRY_COMPARE(value(dialog, "passwordRow"), QString("pässword"));
        // A new dialog starts hidden again; whether the password was revealed is not carried over
        // to the next dialog.
        dialog->reject();
        PasswordDetailsDialog *again = open(sample());
        QVERIFY(!again->isPasswordVisible());
        QCOMPARE(value(again, "passwordRow"), QString(8, QChar(0x2022)));
    }

    // Timeline with an 800 ms delay: the user name is copied at 0 ms and the password at 500 ms.
    // At 1000 ms the first timer would have cleared the clipboard, but the second copy restarted
    // the delay, so the password stays until about 1300 ms. The delay is restored at the end
    // because later tests share the singleton.
    void copyIsSecretAndEveryCopyRestartsTheClearDelay()
    {
        ClipboardManager &clipboard = ClipboardManager::instance();
        clipboard.setClearDelay(std::chrono::milliseconds(800));
        PasswordDetailsDialog *dialog = open(sample());
        dialog->findChild<QWidget *>("usernameRow")->findChild<QToolButton *>("copyButton")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ana"));
        QVERIFY(SecretClipboard::isMarkedSecret(QGuiApplication::clipboard()->mimeData()));
        QCOMPARE(snackText(dialog), l10n().passwordCopiedText());
        QTest::qWait(500);
        // The real value, never the dots, even while the row shows dots.
        dialog->findChild<QWidget *>("passwordRow")->findChild<QToolButton *>("copyButton")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("pässword"));
        QCOMPARE(snackText(dialog), l10n().passwordCopiedText());
        // 1000 ms after the first copy: its timer would have cleared by now, the second's not.
        QTest::qWait(500);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("pässword"));
        QVERIFY(clipboard.isClearPending());
        // The clear still fires after the dialog is gone.
        dialog->reject();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QString(), 3000);
        QVERIFY(!clipboard.isClearPending());
        clipboard.setClearDelay(ClipboardManager::kClearDelay);
    }

    // A separate manager with a 100 ms delay still clears the clipboard after other text has
    // replaced what it copied.
    void clearsWhateverTheClipboardHolds()
    {
        ClipboardManager manager(std::chrono::milliseconds(100));
        manager.copy("secret");
        QGuiApplication::clipboard()->setText("copied elsewhere");
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // UTC is shown unchanged. Kolkata adds 5:30, so 07:09 becomes 12:39. New York is 5 hours
    // behind, so 03:09:59.999999 becomes 22:09 on the previous day, with the seconds dropped
    // rather than rounded. Madrid in summer is 2 hours ahead, so 22:30 crosses midnight to 00:30.
    // An empty value shows N/A, and text that is not a date is returned unchanged.
    void formatDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTC") << QByteArray("UTC") << "2024-03-05T07:09:00.000Z"
                             << "2024-03-05 07:09";
        QTest::newRow("Kolkata +05:30") << QByteArray("Asia/Kolkata") << "2024-03-05T07:09:00.000Z"
                                        << "2024-03-05 12:39";
        QTest::newRow("New York, day before")
            << QByteArray("America/New_York") << "2024-03-05T03:09:59.999999Z"
            << "2024-03-04 22:09";
        QTest::newRow("Madrid summer time") << QByteArray("Europe/Madrid") << "2024-07-01T22:30:00.000Z"
                                            << "2024-07-02 00:30";
        QTest::newRow("empty") << QByteArray("UTC") << ""
                               << "N/A";
        QTest::newRow("not a date") << QByteArray("UTC") << "yesterday"
                                    << "yesterday";
    }

    void formatDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The previous zone is put back before the comparison, so a failing row does not leave
        // another zone set for later tests; when no TZ was set, UTC is used instead.
        const QByteArray previous = qgetenv("TZ");
        setZone(zone.constData());
        const QString formatted = PasswordDetailsDialog::_formatDate(stored);
        setZone(previous.isEmpty() ? "UTC" : previous.constData());
        QCOMPARE(formatted, shown);
    }
};

VAULT_TEST_MAIN(PasswordDetailsDialogTest)
#include "password_details_dialog_test.moc"
