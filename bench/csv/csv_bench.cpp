// Speed of the CSV exchange on 10,000 entries: the import end to end (every entry its own
// durable write), the export end to end, the decryption floor the export cannot go
// below, and the reader alone.
#include "csv/csv_import_rules.h"
#include "csv/csv_reader.h"
#include "database_helper.h"
#include "export_service.h"
#include "field_cipher.h"
#include "import_service.h"
#include "l10n/app_localizations.h"
#include "platform/heap_tuning.h"
#include "sqlite/sqlite_connection.h"
#include "sqlite/sqlite_statement.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kRows = 10000;

// Builds a fixed 32-byte key from a simple formula, so every run encrypts alike. The shared export
// vault keeps the one it got at construction, so its export and decryption cases read the fields
// back with the key that wrote them.
VaultKey benchKey()
{
    auto key = std::make_shared<SecureBuffer>(32);
    for (std::size_t i = 0; i < key->size(); ++i)
        key->data()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return key;
}

// A file like a real manager's export: quoted fields, a comma inside some passwords,
// multi-line notes in some rows, ten categories.
QByteArray sampleCsv()
{
    QString text = QStringLiteral("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n");
    for (int i = 0; i < kRows; ++i) {
        // Worked row for i = 14: group "Root/Group 4" (14 % 10), title "Site 14", and password
        // p,w14"x!, whose comma and doubled quote the reader must keep inside one quoted field.
        // Since 14 % 7 == 0, its note spans two lines; 1,429 of the 10,000 rows get such a note.
        text += QStringLiteral("\"Root/Group %1\",\"Site %2\",\"user%2@example.com\",\"p,w%2\"\"x!\","
                               "\"https://site%2.example/login\",\"%3\"\r\n")
                    .arg(i % 10)
                    .arg(i)
                    .arg(i % 7 == 0 ? QStringLiteral("first line\nsecond line") : QStringLiteral("note"));
    }
    return text.toUtf8();
}

// Times only reading and planning. The UTF-8 text is built once, before the loop, so neither
// building nor decoding it counts.
void BM_ParseAndPlan(benchmark::State &state)
{
    const QString text = QString::fromUtf8(sampleCsv());
    for (auto _ : state) {
        CsvImportPlan plan = planCsvImport(text);
        benchmark::DoNotOptimize(plan);
    }
    // Throughput is per row: each iteration handles all 10,000.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ParseAndPlan)->Unit(benchmark::kMillisecond);

void BM_ImportTenThousandRows(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("import.csv"));
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(sampleCsv());
    }
    const VaultKey key = benchKey();
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    int round = 0;
    for (auto _ : state) {
        // Making and opening a new database is setup, kept out of the timing. A new file per round
        // (db0, db1, ...) makes every import start from an empty vault instead of adding to the
        // last one.
        state.PauseTiming();
        auto database =
            std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("db%1/passwords.db").arg(round++)));
        QCoro::waitFor(database->database());
        state.ResumeTiming();

        CsvImportService service(*database);
        const ImportResult result = QCoro::waitFor(service.importPasswordsFromCsv(file, key, *l10n));
        // Checks the count so that a partial import is flagged, not reported as a fast one.
        if (result.importedCount != kRows)
            state.SkipWithError("not every row was imported");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Each run makes 10,000 durable writes, so it runs once per repetition and only the aggregates
// over the three repetitions are reported.
BENCHMARK(BM_ImportTenThousandRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The floor under the import on this machine's disk: 10,000 single-row commits with the
// vault database's durability settings (WAL, synchronous=FULL), nothing encrypted.
void BM_DurableCommitFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SqliteConnection connection(dir.filePath(QStringLiteral("floor%1.db").arg(round++)));
        (void)connection.queryText(QStringLiteral("PRAGMA journal_mode = WAL"));
        connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        connection.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
        SqliteStatement insert = connection.prepare(QStringLiteral("INSERT INTO t (v) VALUES (?)"));
        state.ResumeTiming();
        // No transaction surrounds the loop, so each run is its own autocommit and its own commit.
        // reset lets the one prepared statement be bound and run again.
        for (int i = 0; i < kRows; ++i) {
            insert.bindText(1, QStringLiteral("row"));
            insert.run();
            insert.reset();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DurableCommitFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One vault of 10,000 entries shared by the export benchmarks (filled through the import).
struct ExportVault
{
    // Members are destroyed in reverse order, so the database closes before the directory holding
    // its file is removed.
    QTemporaryDir dir;
    VaultKey key = benchKey();
    std::unique_ptr<DatabaseHelper> database;

    ExportVault()
    {
        const QString file = dir.filePath(QStringLiteral("import.csv"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(sampleCsv());
        out.close();
        database = std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("vault/passwords.db")));
        const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
        CsvImportService service(*database);
        (void)QCoro::waitFor(service.importPasswordsFromCsv(file, key, *l10n));
    }
};

ExportVault &exportVault()
{
    // Built on the first call, so the 10,000-row import runs once, outside every timed loop, and
    // both export cases share the result.
    static ExportVault vault;
    return vault;
}

void BM_ExportTenThousandEntries(benchmark::State &state)
{
    ExportVault &vault = exportVault();
    ExportService service(*vault.database);
    const QString file = vault.dir.filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        // Each iteration builds the whole CSV text in memory, then overwrites the same file with
        // it.
        const QString text = QCoro::waitFor(service.createCsvExport(vault.key));
        QCoro::waitFor(ExportService::writeCsvFile(file, text));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportTenThousandEntries)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the export cannot avoid: reading the rows and decrypting their 50,000 fields.
void BM_ExportDecryptionFloor(benchmark::State &state)
{
    ExportVault &vault = exportVault();
    for (auto _ : state) {
        const DatabaseHelper::RecordList rows = QCoro::waitFor(vault.database->getAllPasswords());
        // The cipher is made inside the loop, so its setup counts toward the floor.
        FieldCipher cipher(*vault.key);
        qsizetype total = 0;
        for (const QVariantMap &row : rows) {
            // Five columns for each of the 10,000 rows make 50,000 decryptions per iteration.
            // Summing their sizes into total, which DoNotOptimize then consumes, keeps them from
            // being dropped.
            for (const char *column : {"site", "url", "username", "password", "notes"})
                total += cipher.decrypt(row.value(QLatin1String(column)).toString()).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportDecryptionFloor)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeBatches();
    // The application object must exist before its names are set and must stay alive for the whole
    // run.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));
    QCoreApplication::setApplicationName(QStringLiteral("kelmora"));
    // Test mode makes QStandardPaths return locations set aside for tests, not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Initialize removes the benchmark library's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
