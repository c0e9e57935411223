// The category page on a real database: sorted list, rename (same name or blanks do
// nothing), delete (entries keep their category_id), and the empty message.

#include "vault_test_support.h"

#include "category_name_dialog.h"
#include "manage_categories_screen.h"
#include "ui/text_field.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace VaultTest;

// Tests ManageCategoriesScreen in the same way as the home page: each test empties the vault,
// seeds categories and entries under a fresh key, pushes the screen on a new window and waits for
// loadFinished. Rows are found through the categoryRow object name and their categoryName label.
// Each change is confirmed by waiting for the reload the screen emits after it.
class ManageCategoriesScreenTest : public QObject
{
    Q_OBJECT

private:
    VaultKey _key;
    std::unique_ptr<Window> _window;

    // The spy exists before the push, so a load that finishes during the push is seen and the 10 s
    // wait is skipped.
    ManageCategoriesScreen *openScreen()
    {
        auto *screen = new ManageCategoriesScreen(_key);
        QSignalSpy loaded(screen, &ManageCategoriesScreen::loadFinished);
        _window->navigator->push(screen);
        if (!(loaded.isEmpty() ? loaded.wait(10000) : true))
            qFatal("category page did not load");
        return screen;
    }

    static QStringList names(const ManageCategoriesScreen *screen)
    {
        QStringList result;
        for (const auto &category : screen->categories())
            result << category.value("name").toString();
        return result;
    }

    // First row whose name label equals the given text, or nullptr when there is none.
    static QWidget *row(ManageCategoriesScreen *screen, const QString &name)
    {
        for (QWidget *candidate : screen->findChildren<QWidget *>("categoryRow")) {
            if (candidate->findChild<QLabel *>("categoryName")->text() == name)
                return candidate;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        resetVault();
        _key = randomKey();
        _window = std::make_unique<Window>();
    }

    void cleanup()
    {
        _window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void emptyPageSaysSo()
    {
        ManageCategoriesScreen *screen = openScreen();
        QCOMPARE(screen->title(), l10n().manageCategoriesScreenTitle());
        QCOMPARE(screen->findChild<QLabel *>("emptyMessage")->text(), l10n().noCategoriesCreated());
        QVERIFY(screen->findChild<QLabel *>("emptyMessage")->isVisible());
    }

    // The categories are added as beta and then Alpha, but they are listed by name. The loop
    // checks the current name, the current name with blanks around it (trimmed, it is the same)
    // and a blank name; each of these leaves the dialog open.
    void renameIgnoresSameNameAndBlanksThenStoresTrimmed()
    {
        addCategory(_key, "beta");
        addCategory(_key, "Alpha");
        ManageCategoriesScreen *screen = openScreen();
        QCOMPARE(names(screen), (QStringList{"Alpha", "beta"}));

        row(screen, "beta")->findChild<QToolButton *>("renameButton")->click();
        CategoryNameDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<CategoryNameDialog *>("renameCategoryDialog")) &&
                    dialog->isVisible());
        QCOMPARE(dialog->field()->text(), QString("beta"));
        for (const QString &unchanged : {QString("beta"), QString("  beta "), QString("   ")}) {
            dialog->field()->setText(unchanged);
            dialog->findChild<QPushButton *>("saveButton")->click();
            QTest::qWait(100);
            QVERIFY2(dialog->isVisible(), qPrintable(unchanged));
        }
        dialog->field()->setText("  Gamma ");
        // The spy is created before the click, so a reload that ends during the click is still
        // caught. "  Gamma " is stored trimmed and takes beta's place after Alpha.
        QSignalSpy reloaded(screen, &ManageCategoriesScreen::loadFinished);
        dialog->findChild<QPushButton *>("saveButton")->click();
        QVERIFY((reloaded.isEmpty() ? reloaded.wait(10000) : true));
        QCOMPARE(names(screen), (QStringList{"Alpha", "Gamma"}));
    }

    // Deleting a category removes it from the page but not from its entries: the one entry still
    // holds the deleted category's id.
    void deleteKeepsEntriesAndEmptiesThePage()
    {
        const qint64 id = addCategory(_key, "Only");
        addEntry(_key, "site", "user", "pw", id);
        ManageCategoriesScreen *screen = openScreen();
        row(screen, "Only")->findChild<QToolButton *>("deleteButton")->click();
        AppDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<AppDialog *>("deleteCategoryDialog")) && dialog->isVisible());
        QCOMPARE(dialog->messageLabel()->text(), l10n().deleteCategoryDialogContent("Only"));
        QSignalSpy reloaded(screen, &ManageCategoriesScreen::loadFinished);
        dialog->findChild<QPushButton *>("confirmDeleteButton")->click();
        QVERIFY((reloaded.isEmpty() ? reloaded.wait(10000) : true));
        QCOMPARE(screen->categories().size(), 0);
        QCOMPARE(screen->findChild<QLabel *>("emptyMessage")->text(), l10n().noCategoriesCreated());
        const auto entries = liveEntries(_key);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().value("category_id").toLongLong(), id);
    }
};

VAULT_TEST_MAIN(ManageCategoriesScreenTest)
#include "manage_categories_screen_test.moc"
