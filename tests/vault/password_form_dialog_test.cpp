// The entry form: required fields, blanks, the saving lock, a failing save, the generator
// and meter, and the deleted-category rule (hint shown, old category_id stored again).

#include "vault_test_support.h"

#include "app_exception.h"
#include "home_page.h"
#include "password_details_dialog.h"
#include "password_form_dialog.h"
#include "ui/busy_button.h"
#include "ui/strength_bar.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace VaultTest;

namespace {

// Drives the password entry dialog through its widgets, found by object name, and checks what the
// dialog hands to its save callback. init gives each test a fresh window with a plain widget
// pushed as the screen. open parents every dialog to that screen, so snack messages can be read
// from it, and cleanup deletes the window and flushes deferred deletions. Recorder supplies a save
// callback that only records its input; the failing-save test instead supplies one that waits on a
// flag and then throws. The last test repeats the deleted-category check through the home page,
// the details dialog and the real database.
struct Recorder
{
    // Every record passed to the callback, in call order; the tests read the first one after a
    // single save.
    QList<DatabaseHelper::Record> saved;
    // The returned coroutine captures this, so its appends land in this Recorder; it ends at once
    // with co_return, so the dialog sees a save that succeeds immediately.
    PasswordFormDialog::OnSave onSave()
    {
        return [this](DatabaseHelper::Record input) -> QCoro::Task<> {
            saved.append(input);
            co_return;
        };
    }
};

} // namespace

class PasswordFormDialogTest : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for each test and destroyed in cleanup, taking every screen and dialog
    // with it.
    std::unique_ptr<Window> _window;
    // Plain widget pushed onto the navigator as the current screen; dialogs are parented to it,
    // and snackText reads the snack bar through it.
    QWidget *_screen = nullptr;

    PasswordFormDialog *open(PasswordFormDialog::OnSave onSave,
                             std::optional<DatabaseHelper::Record> entry = {},
                             QList<DatabaseHelper::Record> categories = {})
    {
        // The dialog is owned by _screen, so it is freed with the window in cleanup rather than by
        // the test.
        auto *dialog =
            new PasswordFormDialog(std::move(onSave), std::move(entry), std::move(categories), _screen);
        // QDialog::open shows the dialog window-modal and returns at once, so the test can keep
        // driving it without a nested event loop.
        dialog->open();
        return dialog;
    }

    // Sets the three fields the form requires, looking each one up by its object name.
    static void fill(PasswordFormDialog *dialog, const QString &site, const QString &user,
                     const QString &password)
    {
        dialog->findChild<TextField *>("siteField")->setText(site);
        dialog->findChild<TextField *>("usernameField")->setText(user);
        dialog->findChild<TextField *>("passwordField")->setText(password);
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
        // Objects released with deleteLater are destroyed only when DeferredDelete events are
        // processed; flushing them here keeps one test's widgets from lingering into the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("all filled") << "s"
                                    << "u"
                                    << "p" << true;
        QTest::newRow("site empty") << ""
                                    << "u"
                                    << "p" << false;
        QTest::newRow("user empty") << "s"
                                    << ""
                                    << "p" << false;
        QTest::newRow("password empty") << "s"
                                        << "u"
                                        << "" << false;
        // A lone space counts as filled: the form accepts it, and the accepted branch checks that
        // it is stored unchanged rather than trimmed.
        QTest::newRow("single blanks are filled") << " "
                                                  << " "
                                                  << " " << true;
    }

    void requiredFields()
    {
        QFETCH(QString, site);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        Recorder recorder;
        PasswordFormDialog *dialog = open(recorder.onSave());
        QSignalSpy closed(dialog, &QDialog::accepted);
        fill(dialog, site, user, password);
        dialog->findChild<QPushButton *>("saveButton")->click();
        // The save runs as a coroutine, so acceptance is polled with QTRY_COMPARE instead of being
        // checked right after the click.
        if (accepted) {
            QTRY_COMPARE(closed.size(), 1);
            QCOMPARE(recorder.saved.size(), 1);
            const DatabaseHelper::Record &input = recorder.saved.first();
            // Always six keys; empty notes and address are empty texts, stored as typed.
            QCOMPARE(input.keys(),
                     (QStringList{"category_id", "notes", "password", "site", "url", "username"}));
            QCOMPARE(input.value("site").toString(), site);
            QCOMPARE(input.value("username").toString(), user);
            QCOMPARE(input.value("password").toString(), password);
            // Empty notes still arrive as a QString value, not as a null or absent variant.
            QCOMPARE(input.value("notes").typeId(), QMetaType::QString);
            QCOMPARE(input.value("url").toString(), QString(""));
            // No categories were passed to the dialog, so nothing is selected and category_id
            // stays a null variant.
            QVERIFY(input.value("category_id").isNull());
        } else {
            // The short wait gives a wrongly started save time to reach the recorder before the
            // negative checks run.
            QTest::qWait(50);
            QCOMPARE(closed.size(), 0);
            QVERIFY(recorder.saved.isEmpty());
            QCOMPARE(snackText(_screen), l10n().mandatoryFieldMessage());
            QVERIFY(dialog->isVisible());
        }
    }

    void failingSaveKeepsDialogOpenAndLocksWhileSaving()
    {
        bool release = false;
        // Polls release every 10 ms, so the save stays pending until the test flips the flag, and
        // then fails by throwing; release is captured by reference and outlives the coroutine
        // because the test waits for saving to end.
        auto onSave = [&release](DatabaseHelper::Record) -> QCoro::Task<> {
            QTimer timer;
            while (!release) {
                timer.start(10);
                co_await timer;
            }
            throw AppException(QStringLiteral("database is locked"));
        };
        PasswordFormDialog *dialog = open(onSave);
        fill(dialog, "site", "user", "pass");
        dialog->findChild<QPlainTextEdit *>("notesField")->setPlainText("typed notes");
        auto *save = dialog->findChild<BusyButton *>("saveButton");
        save->click();
        // The click has started the save, but the callback is suspended on its timer, so the
        // dialog is observed in the middle of saving.
        QVERIFY(dialog->isSaving());
        // Everything is locked meanwhile.
        QVERIFY(save->isBusy());
        QVERIFY(!dialog->findChild<QPushButton *>("cancelButton")->isEnabled());
        QVERIFY(dialog->findChild<TextField *>("siteField")->edit()->isReadOnly());
        QVERIFY(!dialog->findChild<QComboBox *>("categoryDropDown")->isEnabled());
        QVERIFY(!dialog->findChild<QAction *>("generateAction")->isEnabled());
        release = true;
        QTRY_VERIFY(!dialog->isSaving());
        QVERIFY(dialog->isVisible());
        // The expected text puts an "Exception: " prefix before the thrown message inside the
        // localized save error.
        QCOMPARE(snackText(_screen), l10n().saveError("Exception: database is locked"));
        // After the failure the typed site and notes are intact and the controls are unlocked
        // again, so the user can retry.
        QCOMPARE(dialog->findChild<TextField *>("siteField")->text(), QString("site"));
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("notesField")->toPlainText(), QString("typed notes"));
        QVERIFY(dialog->findChild<QPushButton *>("cancelButton")->isEnabled());
        QVERIFY(!dialog->findChild<TextField *>("siteField")->edit()->isReadOnly());
    }

    void generatedPasswordIsShownAndRated()
    {
        Recorder recorder;
        PasswordFormDialog *dialog = open(recorder.onSave());
        auto *meter = dialog->findChild<StrengthBar *>("strengthMeter");
        auto *password = dialog->findChild<TextField *>("passwordField");
        // With an empty password the meter is hidden and the field is masked.
        QVERIFY(!meter->isVisible());
        QCOMPARE(password->edit()->echoMode(), QLineEdit::Password);
        dialog->findChild<QAction *>("generateAction")->trigger();
        QCOMPARE(password->text().size(), 20);
        QCOMPARE(password->edit()->echoMode(), QLineEdit::Normal);
        QVERIFY(meter->isVisible());
        // The generated 20-character password must rate at least 5/6; the 1e-9 slack absorbs
        // floating-point rounding, so a value of exactly 5/6 still passes.
        QVERIFY(meter->value() >= 5.0 / 6 - 1e-9);
        QVERIFY(meter->label() == l10n().strengthGood() || meter->label() == l10n().strengthStrong());
        // A three-letter password drops the label to very weak, and clearing the field hides the
        // meter again.
        password->setText("abc");
        QCOMPARE(meter->label(), l10n().strengthVeryWeak());
        password->setText("");
        QVERIFY(!meter->isVisible());
    }

    void deletedCategoryShowsHintAndKeepsItsId()
    {
        const DatabaseHelper::Record entry{
            {"id", 7},      {"site", "s"}, {"username", "u"},          {"password", "p"},
            {"notes", "n"}, {"url", ""},   {"category_id", qint64(42)}};
        // The only category has id 1, so the entry's category_id of 42 points at a category that
        // no longer exists.
        const QList<DatabaseHelper::Record> categories{{{"id", qint64(1)}, {"name", "Home"}}};
        Recorder recorder;
        PasswordFormDialog *dialog = open(recorder.onSave(), entry, categories);
        auto *dropDown = dialog->findChild<QComboBox *>("categoryDropDown");
        // With no matching category the drop-down selects nothing and shows the no-category hint
        // as its placeholder.
        QCOMPARE(dropDown->currentIndex(), -1);
        QCOMPARE(dropDown->placeholderText(), l10n().noCategotyText());
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("notesField")->toPlainText(), QString("n"));
        // Saving without touching the drop-down must store 42 again rather than clearing the
        // category.
        dialog->findChild<QPushButton *>("saveButton")->click();
        QTRY_COMPARE(recorder.saved.size(), 1);
        QCOMPARE(recorder.saved.first().value("category_id").toLongLong(), 42);
    }

    void deletedCategoryEndToEnd()
    {
        // The same rule through the main screen and the real database.
        resetVault();
        const VaultKey key = randomKey();
        // Two categories are added so that one remains after the deletion and the home page still
        // has a category to list.
        const qint64 gone = addCategory(key, "Gone");
        addCategory(key, "Kept");
        addEntry(key, "entry", "user", "pw", gone);
        // Deletes the entry's category directly in the database; as the last check shows, the
        // entry keeps pointing at the deleted id.
        QCoro::waitFor(DatabaseHelper::instance().deleteCategory(gone));
        auto *home = new MyHomePage(key);
        QSignalSpy loaded(home, &MyHomePage::loadFinished);
        _window->navigator->push(home);
        // loadFinished may already have been emitted during push, in which case there is nothing
        // to wait for; otherwise the wait allows up to ten seconds.
        QVERIFY((loaded.isEmpty() ? loaded.wait(10000) : true));
        // Only the kept category is listed.
        QCOMPARE(home->categories().size(), 1);
        // Row 0 is the single seeded entry; emitting clicked on it opens its details dialog.
        home->listView()->clicked(home->listView()->model()->index(0, 0));
        PasswordDetailsDialog *details = nullptr;
        QTRY_VERIFY((details = openDialog<PasswordDetailsDialog>()));
        details->findChild<QToolButton *>("editButton")->click();
        PasswordFormDialog *form = nullptr;
        QTRY_VERIFY((form = openDialog<PasswordFormDialog>()));
        QCOMPARE(form->findChild<QComboBox *>("categoryDropDown")->currentIndex(), -1);
        // Changing the username makes the save a real update of the stored row.
        form->findChild<TextField *>("usernameField")->setText("user2");
        form->findChild<QPushButton *>("saveButton")->click();
        // The form closing means the save has completed, so the database is read only after that.
        QTRY_VERIFY(!openDialog<PasswordFormDialog>());
        const auto stored = liveEntries(key);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("username").toString(), QString("user2"));
        // The edited row keeps the deleted category's id.
        QCOMPARE(stored.first().value("category_id").toLongLong(), gone);
    }
};

VAULT_TEST_MAIN(PasswordFormDialogTest)
#include "password_form_dialog_test.moc"
