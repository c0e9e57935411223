// The main vault screen with 10,000 entries:
//   - BM_LoadFloor: select + decrypt of the whole vault (DatabaseHelper::loadDecryptedVault),
//     the work no load can avoid;
//   - BM_LoadToFirstVisibleRows: MyHomePage::_loadInitialData from its start until the
//     first visible rows are painted (target: at most 1.5 x the floor);
//   - BM_SearchKeystroke: one keystroke in the search field, refilter and repaint
//     (target: at most 5 ms);
//   - BM_ScrollWholeList: scrolling from top to bottom page by page; the counters report
//     the most rows painted in one frame against the rows that fit the viewport.
#include "database_helper.h"
#include "field_cipher.h"
#include "home_page.h"
#include "l10n/app_localizations.h"
#include "password_list_delegate.h"
#include "platform/heap_tuning.h"
#include "secure_buffer.h"
#include "sqlite/sqlite_connection.h"
#include "sqlite/sqlite_statement.h"
#include "sqlite/sqlite_transaction.h"
#include "time_stamp.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "uuid.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every benchmark works on a vault of this many entries; Screen refuses to start unless the page
// holds exactly this many.
constexpr int kEntries = 10000;

// Each call returns a new 32-byte buffer with the same bytes, so seeding, the floor load and the
// home page all decrypt with the same key.
VaultKey benchKey()
{
    auto key = std::make_shared<SecureBuffer>(32);
    for (std::size_t i = 0; i < key->size(); ++i)
        key->data()[i] = static_cast<std::uint8_t>(i * 11 + 5);
    return key;
}

// Writes the entries straight into the vault file in one transaction (10,000 durable
// single inserts would take minutes and measure nothing of interest here).
void seedVault(const VaultKey &key)
{
    // Waits for the helper's database task to finish before a second connection opens the same
    // file.
    QCoro::waitFor(DatabaseHelper::instance().database());
    FieldCipher cipher(*key);
    SqliteConnection connection(DatabaseHelper::instance().databasePath());
    SqliteTransaction transaction(connection);
    SqliteStatement category =
        connection.prepare(QStringLiteral("INSERT INTO categories (uuid, name, icon_name, is_deleted, "
                                          "created_at, updated_at) VALUES (?, ?, '', 0, ?, ?)"));
    const QString now = TimeStamp::now();
    // The entries point at these six categories with ids 1 to 6, which relies on them being the
    // first rows inserted into the table.
    for (int c = 0; c < 6; ++c) {
        category.bindText(1, Uuid::generateV4());
        category.bindText(2, cipher.encrypt(QStringLiteral("Category %1").arg(c)));
        category.bindText(3, now);
        category.bindText(4, now);
        category.run();
        // reset() after run() lets the prepared statement be bound and run again for the next row.
        category.reset();
    }
    SqliteStatement entry =
        connection.prepare(QStringLiteral("INSERT INTO passwords (uuid, category_id, site, username, "
                                          "password, notes, url, is_deleted, created_at,"
                                          " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"));
    for (int i = 0; i < kEntries; ++i) {
        entry.bindText(1, Uuid::generateV4());
        // Spreads the entries over the six categories in turn; for example, i = 7 gives category
        // 2.
        entry.bindInt(2, 1 + i % 6);
        // Because 7919 and 10000 share no factor, each site number from 0 to 9999 appears exactly
        // once, in an order unlike the insert order: i = 1 gives 7919 and i = 2 gives 5838.
        entry.bindText(3, cipher.encrypt(QStringLiteral("Site %1 example").arg((i * 7919) % kEntries)));
        entry.bindText(4, cipher.encrypt(QStringLiteral("user%1@example.com").arg(i)));
        entry.bindText(5, cipher.encrypt(QStringLiteral("pw-%1-Secret!").arg(i)));
        // Every fifth entry (i = 0, 5, 10, ...) has notes; the rest store an encrypted empty
        // string.
        entry.bindText(6, cipher.encrypt(i % 5 == 0 ? QStringLiteral("some notes") : QString()));
        entry.bindText(7, cipher.encrypt(QStringLiteral("https://site%1.example").arg(i)));
        entry.bindText(8, now);
        entry.bindText(9, now);
        entry.run();
        entry.reset();
    }
    transaction.commit();
}

// The home page is pushed into the navigator, and only the navigator is deleted in the destructor.
struct Screen
{
    Screen()
        : navigator(new Navigator(std::make_shared<NavigatorKey>()))
        , home(new MyHomePage(benchKey()))
    {
        navigator->resize(900, 700);
        // The spy is made before push and show, so a loadFinished emitted while the page is shown
        // is still caught.
        QSignalSpy loaded(home, &MyHomePage::loadFinished);
        navigator->push(home);
        navigator->QWidget::show();
        // The spy waits up to 60 s only if it caught nothing yet, then the check requires all
        // kEntries entries to be present.
        if (!(loaded.isEmpty() ? loaded.wait(60000) : true) || home->passwords().size() != kEntries)
            qFatal("the vault did not load");
    }
    ~Screen() { delete navigator; }
    Navigator *navigator;
    MyHomePage *home;
};

// Made on first use and taken down before the application object goes.
std::unique_ptr<Screen> &screenSlot()
{
    // Reset explicitly at the end of main, while the QApplication still exists.
    static std::unique_ptr<Screen> instance;
    return instance;
}

Screen &screen()
{
    std::unique_ptr<Screen> &instance = screenSlot();
    // Built on the first call, so the first benchmark that needs the screen pays for the initial
    // load before its timed loop starts.
    if (!instance)
        instance = std::make_unique<Screen>();
    return *instance;
}

void BM_LoadFloor(benchmark::State &state)
{
    // The key is made outside the loop, so only the select and decrypt are timed.
    const VaultKey key = benchKey();
    for (auto _ : state) {
        DatabaseHelper::DecryptedVault vault =
            QCoro::waitFor(DatabaseHelper::instance().loadDecryptedVault(key));
        benchmark::DoNotOptimize(vault);
    }
}
BENCHMARK(BM_LoadFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LoadToFirstVisibleRows(benchmark::State &state)
{
    MyHomePage *home = screen().home;
    QListView *list = home->listView();
    for (auto _ : state) {
        // Clears the counter so paintedRows reflects only this iteration's repaint.
        home->listDelegate()->resetPaintedRows();
        QCoro::waitFor(home->_loadInitialData());
        // repaint() paints synchronously, so the first visible rows fall inside the timed
        // iteration.
        list->viewport()->repaint();
        // Zero painted rows would mean the load finished without drawing anything, so the result
        // would not measure the target.
        if (home->listDelegate()->paintedRows() == 0)
            state.SkipWithError("no row painted");
    }
}
BENCHMARK(BM_LoadToFirstVisibleRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SearchKeystroke(benchmark::State &state)
{
    MyHomePage *home = screen().home;
    auto *search = home->findChild<QLineEdit *>(QStringLiteral("searchField"));
    QListView *list = home->listView();
    auto *counter = home->findChild<QWidget *>(QStringLiteral("homeSubtitle"));
    // Alternates one typed letter and its deletion: "site 1" <-> "site 12".
    search->setText(QStringLiteral("site 1"));
    bool longer = true;
    for (auto _ : state) {
        search->setText(longer ? QStringLiteral("site 12") : QStringLiteral("site 1"));
        // What a keystroke changes on screen: the field, the counter and the list.
        search->repaint();
        counter->repaint();
        list->viewport()->repaint();
        longer = !longer;
    }
    // The text last set decides this count: "site 12" after an odd number of iterations, "site 1"
    // after an even number.
    state.counters["shown"] = home->filteredPasswords().size();
    // Cleared so that later benchmarks see the unfiltered list.
    search->clear();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ScrollWholeList(benchmark::State &state)
{
    MyHomePage *home = screen().home;
    QListView *list = home->listView();
    QScrollBar *bar = list->verticalScrollBar();
    // The extra 2 allows for rows cut off at the top and bottom; with a 600-pixel viewport and
    // 40-pixel rows this is 15 + 2 = 17.
    const int visibleRows = list->viewport()->height() / PasswordListDelegate::kRowHeight + 2;
    qint64 mostPerFrame = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        // Steps half a viewport at a time, so each frame shares half its rows with the one before.
        for (int value = 0; value <= bar->maximum(); value += list->viewport()->height() / 2) {
            bar->setValue(value);
            // Reset after scrolling, so the count only includes the forced repaint below.
            home->listDelegate()->resetPaintedRows();
            list->viewport()->repaint();
            // Keeps the largest count over every frame of every iteration.
            mostPerFrame = std::max(mostPerFrame, home->listDelegate()->paintedRows());
            ++frames;
        }
        // Returns to the top so each iteration scrolls the same range.
        bar->setValue(0);
    }
    state.counters["most_rows_per_frame"] = static_cast<double>(mostPerFrame);
    state.counters["rows_that_fit"] = visibleRows;
    // kAvgIterations divides the total by the number of iterations, giving frames per full scroll.
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // A frame that paints more than fit would mean rows outside the viewport are being drawn.
    if (mostPerFrame > visibleRows)
        state.SkipWithError("a frame painted more rows than are visible");
}
BENCHMARK(BM_ScrollWholeList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeBatches();
    // A fresh temporary home, removed when main returns, so the vault file and settings start
    // empty on every run.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    // Offscreen rendering lets the widgets paint without a display, and the disabled bus avoids
    // session-bus lookups.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication app(argc, argv);
    // Set before any path lookup, since the application and organization names become part of the
    // standard data locations.
    QCoreApplication::setApplicationName(QStringLiteral("kelmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));
    Theme::apply(app);
    std::shared_ptr<const AppLocalizations> catalogue =
        AppLocalizations::forSystemLanguages({QStringLiteral("en")});
    AppLocalizations::install(nullptr, catalogue);
    // Seeded after the application and localization exist, and before any benchmark opens the
    // screen.
    seedVault(benchKey());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the screen before app, a local of main, is destroyed on return.
    screenSlot().reset();
    return 0;
}
