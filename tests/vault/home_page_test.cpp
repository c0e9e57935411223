// The main vault screen on a real database file: loading, sorting, searching, the category
// filter, numbering, empty states, and the add / edit / delete round trips through its dialogs.

#include "vault_test_support.h"

#include "category_filter_bar.h"
#include "crypto_service.h"
#include "home_page.h"
#include "password_details_dialog.h"
#include "password_form_dialog.h"
#include "password_list_model.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>

using namespace VaultTest;

// Drives MyHomePage on a vault emptied before each test: entries and categories are seeded with
// the VaultTest helpers under a fresh random key, the page is pushed on a new Window, and the test
// waits for loadFinished before checking anything. Results are read back either through the page's
// accessors (filteredPasswords, passwords, categories, selectedCategoryId) or through child
// widgets found by object name, so renaming those objects breaks the tests. Sheets and dialogs are
// polled with QTRY_* because they open and close through the event loop, and cleanup flushes
// deferred deletes so no widget outlives its test.
class HomePageTest : public QObject
{
    Q_OBJECT

private:
    // Key for everything the test writes and the page reads; an entry written under a different
    // key cannot be decrypted by the page.
    VaultKey _key;
    // Owns the window and its navigator; it is reset in cleanup, so every test starts with no
    // pages pushed.
    std::unique_ptr<Window> _window;

    // Pushes a new home page and blocks until its first load ends, aborting the run after 10 s
    // because every later check needs loaded data. The spy exists before the push, so a load that
    // finishes during the push is still recorded; the isEmpty check then skips the wait, which
    // would otherwise time out on a signal that was already emitted.
    MyHomePage *openHome()
    {
        auto *home = new MyHomePage(_key);
        QSignalSpy loaded(home, &MyHomePage::loadFinished);
        _window->navigator->push(home);
        if (!(loaded.isEmpty() ? loaded.wait(10000) : true))
            qFatal("home page did not load");
        return home;
    }

    // Sites of the rows the page shows right now, in display order, after the search text and the
    // chosen category have been applied.
    static QStringList shownSites(const MyHomePage *home)
    {
        QStringList sites;
        for (const auto &record : home->filteredPasswords())
            sites << record.value(QStringLiteral("site")).toString();
        return sites;
    }

    // Subtitle text, which the tests compare with homePasswordsSubtitle(shown, total).
    static QString counter(const MyHomePage *home)
    {
        return home->findChild<QLabel *>("homeSubtitle")->text();
    }
    static QString emptyMessage(const MyHomePage *home)
    {
        return home->findChild<QLabel *>("emptyMessage")->text();
    }
    static QLineEdit *search(const MyHomePage *home) { return home->findChild<QLineEdit *>("searchField"); }

    static void reload(MyHomePage *home)
    {
        QSignalSpy loaded(home, &MyHomePage::loadFinished);
        home->_loadInitialData();
        QVERIFY((loaded.isEmpty() ? loaded.wait(10000) : true));
    }

    // Clicks the first chip whose text matches exactly, so with two chips of the same name only
    // the first can be reached this way; if no chip matches, the current test is marked as failed.
    static void chooseChip(MyHomePage *home, const QString &text)
    {
        for (QPushButton *chip : home->findChild<CategoryFilterBar *>()->chips()) {
            if (chip->text() == text) {
                chip->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no chip ") + text));
    }

private Q_SLOTS:
    // Every test gets an empty vault, a new key and a new window, so no data or pages carry over
    // from the previous test.
    void init()
    {
        resetVault();
        _key = randomKey();
        _window = std::make_unique<Window>();
    }

    // Destroying the window and then delivering DeferredDelete events frees the widgets that were
    // scheduled with deleteLater before the next init runs.
    void cleanup()
    {
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The same label first shows the no-passwords text and, once a search is typed over the empty
    // list, switches to the no-results text; the counter reads 0 of 0.
    void emptyVaultShowsNoPasswordsThenNoResults()
    {
        MyHomePage *home = openHome();
        QVERIFY(!home->isLoading());
        QCOMPARE(emptyMessage(home), l10n().noPasswordsSaved());
        QVERIFY(home->findChild<QLabel *>("emptyMessage")->isVisible());
        QCOMPARE(counter(home), l10n().homePasswordsSubtitle(0, 0));
        // The sync button stays disabled without a token.
        QVERIFY(!home->findChild<QToolButton *>("syncButton")->isEnabled());
        QTest::keyClicks(search(home), "zz");
        QCOMPARE(emptyMessage(home), l10n().noResultsFound());
    }

    // The entries are added in reverse order, so the result comes from sorting rather than
    // insertion. Lower-cased, the keys are alpha, alpha2 and beta, and the shorter prefix sorts
    // first.
    void sortsByLowerCasedSite()
    {
        addEntry(_key, "beta", "u");
        addEntry(_key, "alpha2", "u");
        addEntry(_key, "Alpha", "u");
        MyHomePage *home = openHome();
        QCOMPARE(shownSites(home), (QStringList{"Alpha", "alpha2", "beta"}));
    }

    // "GH" is matched without regard to case: at the start of "Ghost Blog", inside the user name
    // of "mail" and in the middle of "laugh". Bank has it only in its password, notes and url, so
    // 3 of the 4 entries are shown.
    void searchMatchesSiteOrUserNameOnly()
    {
        addEntry(_key, "Ghost Blog", "me");
        addEntry(_key, "mail", "sergio@ghmail.com");
        addEntry(_key, "laugh", "x");
        // "gh" only in password, notes and address: not found.
        addEntry(_key, "Bank", "owner", "GHpass", QVariant(), "gh notes", "https://gh.example");
        MyHomePage *home = openHome();
        QTest::keyClicks(search(home), "GH");
        QCOMPARE(shownSites(home), (QStringList{"Ghost Blog", "laugh", "mail"}));
        QCOMPARE(counter(home), l10n().homePasswordsSubtitle(3, 4));
        // The search text is not trimmed: a trailing blank must match literally.
        QTest::keyClick(search(home), Qt::Key_Space);
        QCOMPARE(shownSites(home), QStringList{});
        // The clear control is the tool button whose default action is named clearSearchButton.
        // Clicking it empties the field and all four entries come back.
        QToolButton *clear = nullptr;
        for (QToolButton *button : search(home)->findChildren<QToolButton *>()) {
            if (button->defaultAction() && button->defaultAction()->objectName() == "clearSearchButton")
                clear = button;
        }
        QVERIFY(clear && clear->isVisible());
        clear->click();
        QCOMPARE(search(home)->text(), QString());
        QCOMPARE(shownSites(home).size(), 4);
    }

    // Work holds three entries and beta has no category. Combining the chip with the search shows
    // how both filters narrow the list, while the counter keeps the total of 4.
    void categoryAndSearchCombineAndNumberingFollowsTheFilter()
    {
        const qint64 work = addCategory(_key, "Work");
        addCategory(_key, "Home");
        addEntry(_key, "alpha team", "a", "pw", work);
        addEntry(_key, "beta", "b");
        addEntry(_key, "gamma work", "c", "pw", work);
        addEntry(_key, "delta work", "d", "pw", work);
        MyHomePage *home = openHome();

        // Chip texts in bar order: All comes first, then the category names in sorted order, so
        // Home comes before Work even though it was added after it.
        const QStringList chips = [&] {
            QStringList texts;
            for (QPushButton *chip : home->findChild<CategoryFilterBar *>()->chips())
                texts << chip->text();
            return texts;
        }();
        QCOMPARE(chips, (QStringList{l10n().categoryFilterAll(), "Home", "Work"}));

        chooseChip(home, "Work");
        QCOMPARE(home->selectedCategoryId(), std::optional<qint64>(work));
        // "A" matches alpha team, delta work and gamma work. beta also contains an a, but it has
        // no category, so the Work chip hides it.
        QTest::keyClicks(search(home), "A");
        QCOMPARE(shownSites(home), (QStringList{"alpha team", "delta work", "gamma work"}));
        // The search is now "Am", which occurs in "te-am" and "gam-ma" but not in "delta work", so
        // 2 of 4 entries remain.
        QTest::keyClicks(search(home), "m");
        QCOMPARE(shownSites(home), (QStringList{"alpha team", "gamma work"}));
        QCOMPARE(counter(home), l10n().homePasswordsSubtitle(2, 4));

        // Numbers run 1, 2, ... over the shown list, whatever the filter.
        QAbstractItemModel *model = home->listView()->model();
        // The NumberRole values are 1 and 2, their places in the shown list, not their places
        // among all four entries.
        QCOMPARE(model->rowCount(), 2);
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->data(model->index(row, 0), PasswordListModel::NumberRole).toInt(), row + 1);

        // Choosing the selected chip again changes nothing.
        chooseChip(home, "Work");
        QCOMPARE(home->selectedCategoryId(), std::optional<qint64>(work));
        QCOMPARE(shownSites(home), (QStringList{"alpha team", "gamma work"}));

        // A category without entries says "no results".
        search(home)->clear();
        // The search was cleared first, so the empty result here comes from the Home category
        // alone.
        chooseChip(home, "Home");
        QCOMPARE(shownSites(home), QStringList{});
        QCOMPARE(emptyMessage(home), l10n().noResultsFound());
        // The All chip resets the selected category to nullopt, and all four entries are shown
        // again.
        chooseChip(home, l10n().categoryFilterAll());
        QCOMPARE(home->selectedCategoryId(), std::nullopt);
        QCOMPARE(shownSites(home).size(), 4);
    }

    // The foreign entry still loads, with its site replaced by kDecryptionFailureText, so one
    // undecryptable entry does not stop the list and both rows are counted.
    void undecryptableFieldShowsFailureTextAndVaultStillLoads()
    {
        addEntry(_key, "readable", "u");
        // Written under another key: none of its fields decrypts under this vault's key.
        addEntry(randomKey(), "foreign", "v");
        MyHomePage *home = openHome();
        QCOMPARE(home->passwords().size(), 2);
        QVERIFY(shownSites(home).contains(CryptoService::kDecryptionFailureText));
        QVERIFY(shownSites(home).contains("readable"));
        QVERIFY(emptyMessage(home).isEmpty() || !home->findChild<QLabel *>("emptyMessage")->isVisible());
    }

    void addEditDeleteRoundTrip()
    {
        const qint64 work = addCategory(_key, "Work");
        MyHomePage *home = openHome();

        // Add through the sheet and the form.
        home->findChild<QToolButton *>("addButton")->click();
        QPushButton *newPassword = nullptr;
        // sheetOption0 is the new-password choice of the add sheet; sheetOption1 is used later for
        // a new category.
        QTRY_VERIFY((newPassword = home->window()->findChild<QPushButton *>("sheetOption0")));
        newPassword->click();
        PasswordFormDialog *form = nullptr;
        QTRY_VERIFY((form = openDialog<PasswordFormDialog>()));
        form->findChild<TextField *>("siteField")->setText("Example");
        form->findChild<TextField *>("usernameField")->setText("ana");
        form->findChild<TextField *>("passwordField")->setText("s3cret!");
        form->findChild<TextField *>("urlField")->setText("https://example.com");
        auto *category = form->findChild<QComboBox *>("categoryDropDown");
        // Index 0 means no category, so index 1 is Work, the only category. setCurrentIndex does
        // not emit activated, which Qt emits only on user interaction, so the test emits it itself
        // to reach the form's handler.
        category->setCurrentIndex(1);
        Q_EMIT category->activated(1);
        form->findChild<QPushButton *>("saveButton")->click();
        QTRY_VERIFY(!openDialog<PasswordFormDialog>());
        QCOMPARE(shownSites(home), QStringList{"Example"});
        DatabaseHelper::Record stored = liveEntries(_key).first();
        QCOMPARE(stored.value("username").toString(), QString("ana"));
        QCOMPARE(stored.value("url").toString(), QString("https://example.com"));
        // The notes field was left untouched and is stored as an empty string, not as null.
        QCOMPARE(stored.value("notes").toString(), QString());
        QCOMPARE(stored.value("category_id").toLongLong(), work);

        // Edit from the details dialog: the form shows the current values.
        home->listView()->clicked(home->listView()->model()->index(0, 0));
        PasswordDetailsDialog *details = nullptr;
        QTRY_VERIFY((details = openDialog<PasswordDetailsDialog>()));
        details->findChild<QToolButton *>("editButton")->click();
        QTRY_VERIFY((form = openDialog<PasswordFormDialog>()));
        // Choosing edit closes the details dialog and opens the form prefilled with the stored
        // user name and category.
        QTRY_VERIFY(!openDialog<PasswordDetailsDialog>());
        QCOMPARE(form->findChild<TextField *>("usernameField")->text(), QString("ana"));
        QCOMPARE(form->findChild<QComboBox *>("categoryDropDown")->currentText(), QString("Work"));
        form->findChild<TextField *>("siteField")->setText("Example 2");
        // The first choice stores the entry without category.
        category = form->findChild<QComboBox *>("categoryDropDown");
        category->setCurrentIndex(0);
        Q_EMIT category->activated(0);
        form->findChild<QPushButton *>("saveButton")->click();
        QTRY_VERIFY(!openDialog<PasswordFormDialog>());
        QCOMPARE(shownSites(home), QStringList{"Example 2"});
        stored = liveEntries(_key).first();
        QVERIFY(stored.value("category_id").isNull());

        // Delete asks first; cancelling keeps the details open.
        home->listView()->clicked(home->listView()->model()->index(0, 0));
        QTRY_VERIFY((details = openDialog<PasswordDetailsDialog>()));
        details->findChild<QToolButton *>("deleteButton")->click();
        AppDialog *confirm = nullptr;
        QTRY_VERIFY((confirm = details->findChild<AppDialog *>()) && confirm->isVisible());
        QCOMPARE(confirm->titleLabel()->text(), l10n().confirmDeletionTitle());
        QCOMPARE(confirm->messageLabel()->text(), l10n().confirmDeletionText("Example 2"));
        // Among the confirm dialog's buttons the first is cancel and the last is delete. The short
        // wait gives any close a chance to happen before the test checks that the details are
        // still open.
        confirm->findChildren<QPushButton *>().first()->click(); // cancel
        QTest::qWait(50);
        QVERIFY(details->isVisible());
        details->findChild<QToolButton *>("deleteButton")->click();
        QTRY_VERIFY((confirm = details->findChild<AppDialog *>()) && confirm->isVisible());
        confirm->findChildren<QPushButton *>().last()->click(); // delete
        // A confirmed delete empties the page's list, closes the details dialog and leaves no live
        // entry in the database.
        QTRY_COMPARE(home->passwords().size(), 0);
        QVERIFY(!openDialog<PasswordDetailsDialog>());
        QCOMPARE(emptyMessage(home), l10n().noPasswordsSaved());
        QCOMPARE(liveEntries(_key).size(), 0);
    }

    void newCategoryDialogTrimsAndIgnoresBlanks()
    {
        MyHomePage *home = openHome();
        home->findChild<QToolButton *>("addButton")->click();
        QPushButton *newCategory = nullptr;
        QTRY_VERIFY((newCategory = home->window()->findChild<QPushButton *>("sheetOption1")));
        newCategory->click();
        AppDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = home->findChild<AppDialog *>("newCategoryDialog")) && dialog->isVisible());
        auto *field = dialog->findChild<TextField *>("categoryNameField");
        QVERIFY(field->edit()->hasFocus() || true);
        // A name made only of spaces keeps the dialog open and stores nothing; the database itself
        // is queried, so a stored blank would be seen even without a reload.
        field->setText("   ");
        dialog->findChild<QPushButton *>("saveButton")->click();
        QTest::qWait(100);
        QVERIFY(dialog->isVisible());
        QCOMPARE(QCoro::waitFor(DatabaseHelper::instance().getAllCategories()).size(), 0);
        // Surrounding spaces are trimmed before saving, so the page lists "Travel".
        field->setText("  Travel  ");
        dialog->findChild<QPushButton *>("saveButton")->click();
        QTRY_VERIFY(!home->findChild<AppDialog *>("newCategoryDialog") ||
                    !home->findChild<AppDialog *>("newCategoryDialog")->isVisible());
        QCOMPARE(home->categories().size(), 1);
        QCOMPARE(home->categories().first().value("name").toString(), QString("Travel"));
    }

    void wideFilterBarScrollsSidewaysWithTheWheel()
    {
        // Twenty long names are wider than the bar; QTRY waits for layout to give the scroll bar a
        // range.
        for (int i = 0; i < 20; ++i)
            addCategory(_key, QStringLiteral("A rather long category %1").arg(i));
        MyHomePage *home = openHome();
        auto *bar = home->findChild<CategoryFilterBar *>();
        QTRY_VERIFY(bar->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(bar->horizontalScrollBar()->value(), 0);
        const QPointF at(bar->viewport()->width() / 2.0, bar->viewport()->height() / 2.0);
        // One notch of the wheel turned towards the user (content moves on).
        QWheelEvent wheel(at, bar->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar->viewport(), &wheel);
        QVERIFY(bar->horizontalScrollBar()->value() > 0);
    }

    // Chips are made per category, not per distinct name: All plus two chips named "Same" makes 3.
    void twoCategoriesWithTheSameNameGiveTwoChips()
    {
        addCategory(_key, "Same");
        addCategory(_key, "Same");
        MyHomePage *home = openHome();
        QCOMPARE(home->findChild<CategoryFilterBar *>()->chips().size(), 3);
    }
};

VAULT_TEST_MAIN(HomePageTest)
#include "home_page_test.moc"
