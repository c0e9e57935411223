// Takes the screenshots of the vault screens for the documentation: run under Xvfb by
// scripts/screenshots-vault. Arguments: <language> <output directory>.
// Uses a throw-away HOME, a vault of 30 entries in 6 categories, and the real screens.

#include "vault_test_support.h"

#include "auto_lock_service.h"
#include "home_page.h"
#include "password_details_dialog.h"
#include "password_form_dialog.h"
#include "settings_row.h"
#include "settings_screen.h"
#include "ui/text_field.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

#include <cstdio>

using namespace VaultTest;

namespace {

// Produces screenshots of the main screens by driving the real widgets in a window placed at the
// screen origin. main checks the language and output-directory arguments, sets up the isolated
// home, theme and catalogue, and photographs the home page while it is still empty. It then seeds
// the vault, reloads the page and walks through filtering, the add sheet, the entry form, entry
// details, settings and the category page. shoot waits, grabs a fixed 1000×700 area of the primary
// screen and writes it as name-language.png into outputDirectory. Steps whose dialog or screen
// does not appear are skipped.
QString outputDirectory;
// Language code from the first argument; it selects the catalogue and is added to every file name.
QString language;

void shoot(const QString &name)
{
    // The wait lets pending layout and paint events run, so the grab shows the finished screen.
    QTest::qWait(400);
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window id 0 grabs from the whole screen; the 1000×700 rectangle at the origin matches the
    // navigator geometry set in main.
    const QPixmap picture = screen->grabWindow(0, 0, 0, 1000, 700);
    // For example, name home-list with language es gives home-list-es.png.
    const QString path = QDir(outputDirectory).filePath(QStringLiteral("%1-%2.png").arg(name, language));
    // A failed write is only reported on stderr and does not stop the run.
    if (!picture.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

void seed(const VaultKey &key)
{
    const QStringList categoryNames{"Banking", "Email", "Shopping", "Social", "Streaming", "Work"};
    QList<qint64> ids;
    // Categories are created first so their ids can be assigned to the entries.
    for (const QString &name : categoryNames)
        ids << addCategory(key, name);
    const QStringList sites{"Acme Bank",          "Northwind Mail",    "Contoso Cloud",    "Fabrikam Shop",
                            "Tailspin Travel",    "Woodgrove Bank",    "Adventure Works",  "Blue Yonder Air",
                            "Coho Winery",        "Litware Chat",      "Lucerne News",     "Margie's Travel",
                            "Northwind Store",    "Proseware Tube",    "Southridge Video", "Trey Research",
                            "VanArsdel Music",    "Wide World Books",  "Wingtip Toys",     "Alpine Ski House",
                            "City Power",         "Consolidated Mail", "Datum Forum",      "Fourth Coffee",
                            "Graphic Design Co",  "Humongous Games",   "Nod Publishers",   "Relecloud",
                            "School of Fine Art", "The Phone Company"};
    // Entry i gets category ids[i % 6], so each of the six categories holds five of the 30
    // entries; for example, entry 7 lands in the second category.
    for (int i = 0; i < sites.size(); ++i) {
        // Every third entry (i = 0, 3, 6, …) gets the user name without a number; the others carry
        // their index.
        const QString user =
            QStringLiteral("ana.garcia%1@example.com").arg(i % 3 == 0 ? QString() : QString::number(i));
        // Entries whose index divides by 4 (0, 4, …, 28, eight in all) get a note, and each URL is
        // the site name lowercased with spaces and apostrophes removed.
        addEntry(key, sites.at(i), user, QStringLiteral("x7-Secret-%1!").arg(i), ids.at(i % ids.size()),
                 i % 4 == 0 ? QStringLiteral("Security question: first pet") : QString(),
                 QStringLiteral("https://%1.example").arg(sites.at(i).toLower().remove(' ').remove('\'')));
    }
}

// Polls for the visible dialog up to 100 times, 20 ms apart (about two seconds), and returns
// nullptr if it never appears.
template <typename T> T *waitForDialog()
{
    T *dialog = nullptr;
    for (int i = 0; i < 100 && !(dialog = openDialog<T>()); ++i)
        QTest::qWait(20);
    return dialog;
}

} // namespace

int main(int argc, char **argv)
{
    // The home directory is redirected before QApplication exists, so the database and preferences
    // land in a temporary directory.
    VaultTest::isolateHome();
    QApplication app(argc, argv);
    // Missing arguments produce a usage message and exit code 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: vault_screenshots <en|es> <output directory>\n");
        return 2;
    }
    language = QString::fromLocal8Bit(argv[1]);
    outputDirectory = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outputDirectory);
    QCoreApplication::setApplicationName(QStringLiteral("kelmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));
    Theme::apply(app);
    VaultTest::installCatalogue(language);
    // Stops the shared auto-lock timer so that no auto-lock timer is pending during the run.
    AutoLockService::instance().stopTimer();

    const VaultKey key = randomKey();
    auto navigator = std::make_unique<Navigator>(std::make_shared<NavigatorKey>());
    navigator->setWindowTitle(QStringLiteral("Kelmora"));
    // The geometry matches the area that shoot grabs.
    navigator->setGeometry(0, 0, 1000, 700);
    // Calls QWidget::show explicitly because Navigator::show(QWidget *) hides the navigator.
    navigator->QWidget::show();

    auto *home = new MyHomePage(key);
    {
        // If loading finishes during push, the spy already holds the signal and no wait is done; a
        // timeout is ignored.
        QSignalSpy loaded(home, &MyHomePage::loadFinished);
        navigator->push(home);
        (loaded.isEmpty() ? loaded.wait(10000) : true);
    }
    shoot(QStringLiteral("home-empty"));

    // Seeding writes straight to the database, so the home page reloads its data before the next
    // shot.
    seed(key);
    QCoro::waitFor(home->_loadInitialData());
    shoot(QStringLiteral("home-list"));

    // Filtered: a category chip and a search text.
    for (QPushButton *chip : home->findChildren<QPushButton *>()) {
        // Category chips are buttons carrying the chip property; the Banking chip together with
        // the search text bank narrows the list for the filtered shot.
        if (chip->property("chip").toBool() && chip->text() == QLatin1String("Banking"))
            chip->click();
    }
    home->findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral("bank"));
    shoot(QStringLiteral("home-filtered"));
    // The search is cleared and the All chip, matched by its localized text, is clicked, so later
    // steps see the full list.
    home->findChild<QLineEdit *>(QStringLiteral("searchField"))->clear();
    for (QPushButton *chip : home->findChildren<QPushButton *>()) {
        if (chip->property("chip").toBool() && chip->text() == AppLocalizations::of(home).categoryFilterAll())
            chip->click();
    }

    // The add options sheet, then the form with a generated password.
    home->findChild<QToolButton *>(QStringLiteral("addButton"))->click();
    QTest::qWait(300);
    shoot(QStringLiteral("add-sheet"));
    // The first sheet option is looked up on the top-level window; if it is missing, no form opens
    // and the form step is skipped.
    if (auto *option = navigator->window()->findChild<QPushButton *>(QStringLiteral("sheetOption0")))
        option->click();
    if (auto *form = waitForDialog<PasswordFormDialog>()) {
        form->findChild<TextField *>(QStringLiteral("siteField"))
            ->setText(QStringLiteral("Northwind Traders"));
        form->findChild<TextField *>(QStringLiteral("urlField"))
            ->setText(QStringLiteral("https://northwind.example"));
        form->findChild<TextField *>(QStringLiteral("usernameField"))
            ->setText(QStringLiteral("ana@example.com"));
        form->findChild<QAction *>(QStringLiteral("generateAction"))->trigger();
        shoot(QStringLiteral("entry-form"));
        // The form is dismissed without saving, so the generated entry is not stored.
        form->reject();
        QTest::qWait(200);
    }

    // Details of the second entry, password revealed.
    home->listView()->clicked(home->listView()->model()->index(1, 0));
    // Row 1 was clicked, which is the second entry in list order.
    if (auto *details = waitForDialog<PasswordDetailsDialog>()) {
        shoot(QStringLiteral("entry-details"));
        details->reject();
        QTest::qWait(200);
    }

    // Settings, then the category page.
    home->findChild<QToolButton *>(QStringLiteral("settingsButton"))->click();
    QTest::qWait(300);
    shoot(QStringLiteral("settings"));
    // The category page is opened and captured only when settings is the current screen.
    if (auto *settings = qobject_cast<SettingsScreen *>(navigator->currentScreen())) {
        settings->findChild<SettingsRow *>(QStringLiteral("categoriesRow"))->clicked();
        QTest::qWait(500);
        shoot(QStringLiteral("categories"));
    }
    // Reached whether or not each optional step ran.
    return 0;
}
