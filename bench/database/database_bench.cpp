// The vault database at 10,000 entries: the main screen's load against the plain
// select + decrypt floor, single-entry adds as the CSV import makes them, the sync merge
// and the change query, and the journal modes that the durability choice rests on.
#include "database_helper.h"
#include "field_cipher.h"
#include "platform/heap_tuning.h"
#include "sqlite/sqlite_connection.h"
#include "sqlite/sqlite_statement.h"
#include "sqlite/sqlite_transaction.h"
#include "support/await_task.h"
#include "time_stamp.h"
#include "uuid.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>

namespace {

constexpr int kEntries = 10'000;

VaultKey benchKey()
{
    static const VaultKey key = [] {
        auto buffer = std::make_shared<SecureBuffer>(32);
        for (std::size_t i = 0; i < buffer->size(); ++i)
            buffer->data()[i] = static_cast<std::uint8_t>(3 * i + 1);
        return VaultKey(buffer);
    }();
    return key;
}

// Runs the task to its end and rethrows its failure (QCoro::waitFor alone never returns
// from a task that throws).
template <typename T> T await(QCoro::Task<T> task)
{
    return kelmora_test::awaitTask(std::move(task));
}

void await(QCoro::Task<> task)
{
    kelmora_test::awaitTask(std::move(task));
}

QString benchDir()
{
    // On the real disk (not tmpfs), so that fsync costs what it costs for users.
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/database-bench-XXXXXX"));
    return dir.path();
}

// A vault of 10,000 live entries in 20 categories, written in one transaction with real
// encrypted fields.
QString populatedVault()
{
    static const QString path = [] {
        const QString file = benchDir() + QStringLiteral("/populated.db");
        DatabaseHelper helper(file);
        await(helper.database());
        FieldCipher cipher(*benchKey());
        SqliteConnection connection(file);
        SqliteTransaction transaction(connection);
        const QString now = TimeStamp::now();
        SqliteStatement category = connection.prepare(QStringLiteral(
            "INSERT INTO categories (uuid, name, created_at, updated_at) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < 20; ++i) {
            category.bindText(1, Uuid::generateV4());
            category.bindText(2, cipher.encrypt(QStringLiteral("Category %1").arg(i)));
            category.bindText(3, now);
            category.bindText(4, now);
            category.run();
            category.reset();
        }
        SqliteStatement entry = connection.prepare(
            QStringLiteral("INSERT INTO passwords (uuid, category_id, site, username, password, notes, url, "
                           "is_deleted, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"));
        for (int i = 0; i < kEntries; ++i) {
            entry.bindText(1, Uuid::generateV4());
            if (i % 3 == 0)
                entry.bindNull(2);
            else
                entry.bindInt(2, 1 + i % 20);
            entry.bindText(3,
                           cipher.encrypt(QStringLiteral("site-%1.example.com").arg((i * 7919) % kEntries)));
            entry.bindText(4, cipher.encrypt(QStringLiteral("user%1@example.com").arg(i)));
            entry.bindText(5, cipher.encrypt(QStringLiteral("Pa55-word-%1-xyz").arg(i)));
            entry.bindText(
                6, cipher.encrypt(i % 4 == 0 ? QStringLiteral("some notes about this entry") : QString()));
            entry.bindText(7, cipher.encrypt(QStringLiteral("https://site-%1.example.com/login").arg(i)));
            entry.bindText(8, now);
            entry.bindText(9, now);
            entry.run();
            entry.reset();
        }
        transaction.commit();
        return file;
    }();
    return path;
}

// CPU time of the whole process (every thread), in milliseconds. On this shared 2-core
// machine other builds take the cores away at random; CPU time shows the work itself.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Cost
{
    double wall;
    double cpu;
};

// The floor: a plain select of every live row into texts, then decrypting its five fields.
Cost floorCost(const QString &path)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double cpuStart = processCpuMilliseconds();
    SqliteConnection connection(path);
    SqliteStatement select =
        connection.prepare(QStringLiteral("SELECT * FROM passwords WHERE is_deleted = 0"));
    QStringList fields;
    fields.reserve(5 * kEntries);
    const int columns = select.columnCount();
    while (select.step()) {
        for (int c = 0; c < columns; ++c) {
            const QVariant value = select.value(c);
            if (c >= 3 && c <= 7)
                fields.append(value.toString());
        }
    }
    FieldCipher cipher(*benchKey());
    std::size_t total = 0;
    for (const QString &field : std::as_const(fields))
        total += static_cast<std::size_t>(cipher.decrypt(field).size());
    benchmark::DoNotOptimize(total);
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
            processCpuMilliseconds() - cpuStart};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FloorSelect10000(benchmark::State &state)
{
    const QString path = populatedVault();
    SqliteConnection connection(path);
    for (auto _ : state) {
        SqliteStatement select =
            connection.prepare(QStringLiteral("SELECT * FROM passwords WHERE is_deleted = 0"));
        int rows = 0;
        const int columns = select.columnCount();
        while (select.step()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(select.value(c));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FloorSelect10000)->Unit(benchmark::kMillisecond);

void BM_FloorDecrypt50000Fields(benchmark::State &state)
{
    FieldCipher cipher(*benchKey());
    QStringList fields;
    for (int i = 0; i < 5 * kEntries; ++i)
        fields.append(cipher.encrypt(QStringLiteral("user%1@example.com").arg(i)));
    for (auto _ : state) {
        for (const QString &field : std::as_const(fields))
            benchmark::DoNotOptimize(cipher.decrypt(field));
    }
}
BENCHMARK(BM_FloorDecrypt50000Fields)->Unit(benchmark::kMillisecond);

// The main screen's load: every live entry and category read, decrypted and sorted, awaited
// from this (UI) thread. "x_floor" is the load's time over the select + decrypt floor
// measured in the same process just before.
void BM_LoadDecryptedVault10000(benchmark::State &state)
{
    const QString path = populatedVault();
    std::vector<double> floorWall;
    std::vector<double> floorCpu;
    for (int i = 0; i < 7; ++i) {
        const Cost cost = floorCost(path);
        floorWall.push_back(cost.wall);
        floorCpu.push_back(cost.cpu);
    }

    DatabaseHelper helper(path);
    await(helper.database());
    std::vector<double> loadWall;
    std::vector<double> loadCpu;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuMilliseconds();
        const DatabaseHelper::DecryptedVault vault = await(helper.loadDecryptedVault(benchKey()));
        loadCpu.push_back(processCpuMilliseconds() - cpuStart);
        loadWall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (vault.passwords.size() != kEntries)
            state.SkipWithError("wrong number of entries");
    }
    state.counters["floor_ms"] = median(floorWall);
    state.counters["x_floor"] = median(loadWall) / median(floorWall);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["load_cpu_ms"] = median(loadCpu);
    state.counters["x_floor_cpu"] = median(loadCpu) / median(floorCpu);
}
BENCHMARK(BM_LoadDecryptedVault10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// 10,000 adds, each its own awaited operation and its own durable commit, awaited one after
// the other by one coroutine on this (UI) thread, as the CSV import makes them.
QCoro::Task<> addEntries(DatabaseHelper &helper, int count)
{
    for (int i = 0; i < count; ++i) {
        QVariantMap entry{{QStringLiteral("site"), QStringLiteral("site-%1").arg(i)},
                          {QStringLiteral("username"), QStringLiteral("user-%1").arg(i)},
                          {QStringLiteral("password"), QStringLiteral("pw-%1").arg(i)},
                          {QStringLiteral("url"), QStringLiteral("https://site-%1.example").arg(i)}};
        QCoro::Task<qint64> adding = helper.addPassword(std::move(entry), benchKey());
        benchmark::DoNotOptimize(co_await std::move(adding));
    }
}

void BM_Add10000EntriesOneByOne(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = benchDir() + QStringLiteral("/adds-%1.db").arg(round++);
        auto helper = std::make_unique<DatabaseHelper>(path);
        await(helper->database());
        state.ResumeTiming();
        await(addEntries(*helper, kEntries));
        state.PauseTiming();
        await(helper->closeAndDeleteDatabase());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add10000EntriesOneByOne)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The disk's share of those adds: the same 10,000 inserts of ready-made rows (random uuids,
// field-sized texts) in a tight loop over one connection with the vault's journal settings,
// each its own durable commit. The adds above cost this plus encryption and the trips to
// the worker thread and back; fsync latency on the machine's disk sets this floor.
void BM_AddFloorBareInserts10000(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = benchDir() + QStringLiteral("/bare-%1.db").arg(round++);
        {
            DatabaseHelper helper(path);
            await(helper.database());
        }
        SqliteConnection connection(path);
        static_cast<void>(connection.queryText(QStringLiteral("PRAGMA journal_mode = WAL")));
        connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        SqliteStatement entry = connection.prepare(
            QStringLiteral("INSERT INTO passwords (uuid, category_id, site, username, password, notes, url, "
                           "is_deleted, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"));
        const QString field =
            QStringLiteral("AAAAAAAAAAAAAAAA:BBBBBBBBBBBBBBBBBBBBBB==:CCCCCCCCCCCCCCCCCCCCCC==");
        const QString now = TimeStamp::now();
        QStringList uuids;
        for (int i = 0; i < kEntries; ++i)
            uuids.append(Uuid::generateV4());
        state.ResumeTiming();
        for (int i = 0; i < kEntries; ++i) {
            entry.bindText(1, uuids[i]);
            entry.bindNull(2);
            for (int column = 3; column <= 7; ++column)
                entry.bindText(column, field);
            entry.bindText(8, now);
            entry.bindText(9, now);
            entry.run();
            entry.reset();
        }
        state.PauseTiming();
        entry = SqliteStatement();
        connection.close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddFloorBareInserts10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1);

DatabaseHelper::RecordList serverEntries(const QString &updatedAt)
{
    FieldCipher cipher(*benchKey());
    DatabaseHelper::RecordList records;
    for (int i = 0; i < kEntries; ++i) {
        records.append(
            {{QStringLiteral("id"), i + 1},
             {QStringLiteral("uuid"), Uuid::generateV4()},
             {QStringLiteral("site"), cipher.encrypt(QStringLiteral("remote-%1").arg(i))},
             {QStringLiteral("username"), cipher.encrypt(QStringLiteral("user-%1").arg(i))},
             {QStringLiteral("password"), cipher.encrypt(QStringLiteral("pw-%1").arg(i))},
             {QStringLiteral("notes"), QVariant()},
             {QStringLiteral("url"), cipher.encrypt(QStringLiteral("https://r-%1.example").arg(i))},
             {QStringLiteral("is_deleted"), false},
             {QStringLiteral("created_at"), updatedAt},
             {QStringLiteral("updated_at"), updatedAt},
             {QStringLiteral("category_uuid"), QVariant()}});
    }
    return records;
}

// A first sync onto an empty vault: 10,000 entry records inserted in one transaction.
void BM_ApplyServerChanges10000Entries(benchmark::State &state)
{
    const DatabaseHelper::RecordList records = serverEntries(QStringLiteral("2024-03-05T14:07:09.123Z"));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto helper =
            std::make_unique<DatabaseHelper>(benchDir() + QStringLiteral("/apply-%1.db").arg(round++));
        await(helper->database());
        state.ResumeTiming();
        await(helper->applyServerChanges(records, {}));
        state.PauseTiming();
        await(helper->closeAndDeleteDatabase());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyServerChanges10000Entries)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_GetPasswordChangesSince10000(benchmark::State &state)
{
    DatabaseHelper helper(populatedVault());
    await(helper.database());
    DatabaseHelper::RecordList changes;
    for (auto _ : state) {
        changes = await(helper.getPasswordChangesSince(QStringLiteral("1970-01-01T00:00:00.000Z")));
        state.PauseTiming();
        if (changes.size() != kEntries)
            state.SkipWithError("wrong number of changes");
        // Freeing the records is the caller's business once it has written them out; it is
        // timed by BM_FreeChangeRecords10000.
        changes = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GetPasswordChangesSince10000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// What dropping those 10,000 records costs the thread that received them.
void BM_FreeChangeRecords10000(benchmark::State &state)
{
    DatabaseHelper helper(populatedVault());
    await(helper.database());
    for (auto _ : state) {
        state.PauseTiming();
        auto changes = await(helper.getPasswordChangesSince(QStringLiteral("1970-01-01T00:00:00.000Z")));
        state.ResumeTiming();
        changes = {};
    }
}
BENCHMARK(BM_FreeChangeRecords10000)->Unit(benchmark::kMillisecond);

// Single-row commits under each journal set-up: what one add costs for its durability.
// 0: rollback journal (DELETE), synchronous FULL; 1: WAL, synchronous FULL;
// 2: WAL, synchronous NORMAL (not durable on power loss: shown for comparison only).
void BM_SingleRowCommit(benchmark::State &state)
{
    static const char *const kModes[][2] = {{"DELETE", "FULL"}, {"WAL", "FULL"}, {"WAL", "NORMAL"}};
    const auto &mode = kModes[state.range(0)];
    state.SetLabel(std::string(mode[0]) + "+" + mode[1]);
    const QString path = benchDir() + QStringLiteral("/journal-%1.db").arg(state.range(0));
    QFile::remove(path);
    SqliteConnection connection(path);
    static_cast<void>(
        connection.queryText(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode[0]))));
    connection.exec(QStringLiteral("PRAGMA synchronous = %1").arg(QLatin1String(mode[1])));
    connection.exec(
        QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE, v TEXT)"));
    SqliteStatement insert = connection.prepare(QStringLiteral("INSERT INTO t (uuid, v) VALUES (?, ?)"));
    const QString value(200, QLatin1Char('x'));
    for (auto _ : state) {
        insert.bindText(1, Uuid::generateV4());
        insert.bindText(2, value);
        insert.run();
        insert.reset();
    }
}
BENCHMARK(BM_SingleRowCommit)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeBatches();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
