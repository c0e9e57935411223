/*
 * Exercises DatabaseHelper against a real vault file in the fixture's directory. The tests cover
 * the schema written on first use, encrypted fields, soft deletes, the sorted decrypted vault,
 * concurrent first calls, refusal to overwrite a file that is not a database, constraint errors
 * from server changes, and removal of the file and its companions. Each test drives the helper
 * through await and then reads the file back with raw SQL and decrypt, so it checks what is
 * actually stored as well as what the API returns. TimeStamp formatting and parsing are tested
 * here too, because stored stamps must match kStamp.
 */
#include "database/database_test_support.h"

#include "crypto_service.h"
#include "sqlite/sqlite_error.h"
#include "time_stamp.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <numeric>

namespace {

// A version-4 UUID in lowercase hex: the third group starts with 4 and the fourth group with one
// of 8, 9, a or b.
const QRegularExpression
    kUuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
// A UTC stamp ending in Z, with either three or six fraction digits; the TimeStamp cases below
// produce both widths.
const QRegularExpression kStamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.(\d{3}|\d{6})Z$)"));

// Only site is always set; the other keys are added only when given, so tests can see what the
// helper stores for a field that is absent from the input.
QVariantMap entryInput(const QString &site, const QString &username = {}, const QString &password = {},
                       QVariant categoryId = {})
{
    QVariantMap entry{{QStringLiteral("site"), site}};
    if (!username.isEmpty())
        entry.insert(QStringLiteral("username"), username);
    if (!password.isEmpty())
        entry.insert(QStringLiteral("password"), password);
    if (!categoryId.isNull())
        entry.insert(QStringLiteral("category_id"), categoryId);
    return entry;
}

} // namespace

TEST_F(DatabaseTest, FirstReadCreatesTheFileWithTheSchemaAndNothingElse)
{
    // No earlier call touched the database, so this first read is what creates the file.
    EXPECT_TRUE(await(helper->getAllPasswords()).isEmpty());

    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(posixMode(path), 0600u);

    // This is the schema text as SQLite stores it. sqlite_sequence appears because of
    // AUTOINCREMENT, and the table order follows rowid order in sqlite_master.
    const QString expected =
        QStringLiteral("CREATE TABLE categories (\n"
                       "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "  uuid TEXT NOT NULL UNIQUE,\n"
                       "  name TEXT NOT NULL,\n"
                       "  icon_name TEXT,\n"
                       "  is_deleted INTEGER NOT NULL DEFAULT 0,\n"
                       "  created_at TEXT NOT NULL,\n"
                       "  updated_at TEXT NOT NULL\n"
                       ");\n"
                       "CREATE TABLE sqlite_sequence(name,seq);\n"
                       "CREATE TABLE passwords (\n"
                       "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "  uuid TEXT NOT NULL UNIQUE,\n"
                       "  category_id INTEGER,\n"
                       "  site TEXT NOT NULL,\n"
                       "  username TEXT NOT NULL,\n"
                       "  password TEXT NOT NULL,\n"
                       "  notes TEXT,\n"
                       "  url TEXT,\n"
                       "  is_deleted INTEGER NOT NULL DEFAULT 0,\n"
                       "  created_at TEXT NOT NULL,\n"
                       "  updated_at TEXT NOT NULL,\n"
                       "  FOREIGN KEY (category_id) REFERENCES categories (id) ON DELETE SET NULL\n"
                       ");\n");

    // What the sqlite3 shell shows is what a user inspecting the file sees.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // The shell comparison runs only when sqlite3 is installed; the sqlite_master comparison below
    // checks the same text either way.
    if (!shell.isEmpty()) {
        QProcess process;
        process.start(shell, {path, QStringLiteral(".schema")});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), expected);
    }
    QString fromMaster;
    // The filter on NULL sql skips the automatic indexes behind the UNIQUE columns, which have no
    // SQL text. Appending ";\n" reproduces the shell's .schema layout.
    for (const auto &row :
         raw(QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid")))
        fromMaster += row.value(QStringLiteral("sql")).toString() + QStringLiteral(";\n");
    EXPECT_EQ(fromMaster, expected);

    EXPECT_EQ(
        raw(QStringLiteral("PRAGMA user_version")).first().value(QStringLiteral("user_version")).toInt(), 1);
    // WAL mode is stored in the database file itself, so the separate connection used by raw
    // reports it as well.
    EXPECT_EQ(
        raw(QStringLiteral("PRAGMA journal_mode")).first().value(QStringLiteral("journal_mode")).toString(),
        QStringLiteral("wal"));
}

TEST_F(DatabaseTest, DefaultLocationIsThePerUserDataDirectory)
{
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                             QStringLiteral("/passwords.db");
    EXPECT_EQ(DatabaseHelper::defaultDatabasePath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isAbsolute());
}

TEST_F(DatabaseTest, AddPasswordWithOnlyASiteStoresEmptyTextsAndNoCategory)
{
    // The returned row id is the key for reading the stored row back.
    const qint64 id = await(helper->addPassword(entryInput(QStringLiteral("example.org")), key));
    const auto rows = raw(QStringLiteral("SELECT * FROM passwords WHERE id = %1").arg(id));
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap row = rows.first();

    EXPECT_EQ(decrypt(row.value(QStringLiteral("site"))), QStringLiteral("example.org"));
    // The column holds ciphertext, not the plain site.
    EXPECT_NE(row.value(QStringLiteral("site")).toString(), QStringLiteral("example.org"));
    // An absent field is stored as empty text rather than NULL or ciphertext, even in the nullable
    // notes and url columns.
    for (const char *field : {"username", "password", "notes", "url"})
        EXPECT_EQ(row.value(QLatin1String(field)), QVariant(QString())) << field;
    EXPECT_TRUE(row.value(QStringLiteral("category_id")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("is_deleted")).toInt(), 0);
    EXPECT_TRUE(kUuidV4.match(row.value(QStringLiteral("uuid")).toString()).hasMatch());
    EXPECT_TRUE(kStamp.match(row.value(QStringLiteral("created_at")).toString()).hasMatch());
    // On insert, both stamps come from the same moment.
    EXPECT_EQ(row.value(QStringLiteral("created_at")), row.value(QStringLiteral("updated_at")));
}

TEST_F(DatabaseTest, UpdatePasswordReplacesUserFieldsAndKeepsIdentity)
{
    const qint64 category = await(helper->addCategory(QStringLiteral("Work"), key));
    QVariantMap input =
        entryInput(QStringLiteral("a.example"), QStringLiteral("ann"), QStringLiteral("pw1"), category);
    input.insert(QStringLiteral("notes"), QStringLiteral("n"));
    const qint64 id = await(helper->addPassword(input, key));
    const QVariantMap before = raw(QStringLiteral("SELECT * FROM passwords")).first();

    // No category_id in the input clears the entry's category.
    QVariantMap update =
        entryInput(QStringLiteral("b.example"), QStringLiteral("bob"), QStringLiteral("pw2"));
    update.insert(QStringLiteral("url"), QStringLiteral("https://b.example"));
    // The result is the number of rows changed.
    EXPECT_EQ(await(helper->updatePassword(id, update, key)), 1);
    const QVariantMap after = raw(QStringLiteral("SELECT * FROM passwords")).first();

    EXPECT_EQ(decrypt(after.value(QStringLiteral("site"))), QStringLiteral("b.example"));
    EXPECT_EQ(decrypt(after.value(QStringLiteral("username"))), QStringLiteral("bob"));
    EXPECT_EQ(decrypt(after.value(QStringLiteral("password"))), QStringLiteral("pw2"));
    EXPECT_EQ(after.value(QStringLiteral("notes")).toString(), QString());
    EXPECT_EQ(decrypt(after.value(QStringLiteral("url"))), QStringLiteral("https://b.example"));
    EXPECT_TRUE(after.value(QStringLiteral("category_id")).isNull());
    // Identity, deletion state and creation time survive the update; only updated_at moves.
    for (const char *kept : {"id", "uuid", "is_deleted", "created_at"})
        EXPECT_EQ(after.value(QLatin1String(kept)), before.value(QLatin1String(kept))) << kept;
    EXPECT_GT(after.value(QStringLiteral("updated_at")).toString(),
              before.value(QStringLiteral("updated_at")).toString());
}

TEST_F(DatabaseTest, SoftDeletesKeepTheRowAndMoveUpdatedAt)
{
    const qint64 category = await(helper->addCategory(QStringLiteral("Work"), key));
    const qint64 id = await(helper->addPassword(entryInput(QStringLiteral("s"), {}, {}, category), key));
    const QString before = raw(QStringLiteral("SELECT updated_at FROM categories"))
                               .first()
                               .value(QStringLiteral("updated_at"))
                               .toString();

    // Deletion is soft: the category row stays with is_deleted set, so ON DELETE SET NULL never
    // fires and the entry keeps its category_id.
    EXPECT_EQ(await(helper->deleteCategory(category)), 1);
    // An entry of a deleted category still lists, still pointing at it.
    const auto live = await(helper->getAllPasswords());
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.first().value(QStringLiteral("category_id")).toLongLong(), category);
    EXPECT_TRUE(await(helper->getAllCategories()).isEmpty());

    EXPECT_EQ(await(helper->deletePassword(id)), 1);
    EXPECT_TRUE(await(helper->getAllPasswords()).isEmpty());

    // Each table still has its single row, now flagged deleted, and each row's updated_at is later
    // than the category's original stamp.
    for (const char *table : {"categories", "passwords"}) {
        const auto rows = raw(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        ASSERT_EQ(rows.size(), 1) << table;
        EXPECT_EQ(rows.first().value(QStringLiteral("is_deleted")).toInt(), 1) << table;
        EXPECT_GT(rows.first().value(QStringLiteral("updated_at")).toString(), before) << table;
    }
}

TEST_F(DatabaseTest, UnknownIdChangesNothingAndReturnsZero)
{
    await(helper->addCategory(QStringLiteral("c"), key));
    await(helper->addPassword(entryInput(QStringLiteral("s")), key));
    const auto categoriesBefore = raw(QStringLiteral("SELECT * FROM categories"));
    const auto passwordsBefore = raw(QStringLiteral("SELECT * FROM passwords"));

    EXPECT_EQ(await(helper->updateCategory(999, QStringLiteral("x"), key)), 0);
    EXPECT_EQ(await(helper->deleteCategory(999)), 0);
    EXPECT_EQ(await(helper->updatePassword(999, entryInput(QStringLiteral("x")), key)), 0);
    EXPECT_EQ(await(helper->deletePassword(999)), 0);

    // Comparing whole tables also shows that no updated_at stamp moved on the calls that matched
    // nothing.
    EXPECT_EQ(raw(QStringLiteral("SELECT * FROM categories")), categoriesBefore);
    EXPECT_EQ(raw(QStringLiteral("SELECT * FROM passwords")), passwordsBefore);
}

TEST_F(DatabaseTest, SameCategoryNameTwiceGivesTwoDistinctRowsOrderedByStoredText)
{
    await(helper->addCategory(QStringLiteral("Same"), key));
    await(helper->addCategory(QStringLiteral("Same"), key));
    await(helper->addCategory(QStringLiteral("Other"), key));
    // In this fresh table, AUTOINCREMENT numbered the three rows 1 to 3 in insert order, so id 3
    // is "Other".
    EXPECT_EQ(await(helper->updateCategory(3, QStringLiteral("Renamed"), key)), 1);

    const auto categories = await(helper->getAllCategories());
    ASSERT_EQ(categories.size(), 3);
    // The same name twice gives two distinct rows, each with its own uuid.
    EXPECT_NE(categories[0].value(QStringLiteral("uuid")), categories[1].value(QStringLiteral("uuid")));
    QStringList stored;
    QStringList plain;
    for (const auto &category : categories) {
        stored << category.value(QStringLiteral("name")).toString();
        plain << decrypt(category.value(QStringLiteral("name")));
        EXPECT_TRUE(category.value(QStringLiteral("icon_name")).isNull());
    }
    // The same plain name encrypts to different text each time, so every stored name is unique.
    EXPECT_EQ(stored.size(), QSet<QString>(stored.begin(), stored.end()).size()); // fresh nonce each time
    // getAllCategories orders rows by the stored ciphertext, so plain names are compared only
    // after sorting them here.
    EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
    plain.sort();
    EXPECT_EQ(plain,
              (QStringList{QStringLiteral("Renamed"), QStringLiteral("Same"), QStringLiteral("Same")}));
}

TEST_F(DatabaseTest, DecryptedVaultIsSortedByLowerCasedTextAndSurvivesBadFields)
{
    const qint64 work = await(helper->addCategory(QStringLiteral("work"), key));
    await(helper->addCategory(QStringLiteral("Bank"), key));
    for (const char *site : {"beta", "alpha2", "Alpha"})
        await(helper->addPassword(
            entryInput(QLatin1String(site), QStringLiteral("u"), QStringLiteral("p"), work), key));
    // A field written under another key, and a NULL note as older rows or the sync may leave.
    const qint64 foreign = await(helper->addPassword(entryInput(QStringLiteral("gamma")), makeKey(99)));
    rawExec(QStringLiteral("UPDATE passwords SET notes = NULL, url = NULL WHERE id = %1").arg(foreign));
    const qint64 gone = await(helper->addPassword(entryInput(QStringLiteral("deleted")), key));
    // The soft-deleted entry must not appear in the loaded vault at all.
    await(helper->deletePassword(gone));

    const auto vault = await(helper->loadDecryptedVault(key));
    QStringList sites;
    for (const auto &entry : vault.passwords)
        sites << entry.value(QStringLiteral("site")).toString();
    // Sites are ordered by their lower-cased text, so "Alpha" precedes "alpha2". The row that
    // failed to decrypt shows kDecryptionFailureText as its site and comes last, and the rest of
    // the vault still loads.
    EXPECT_EQ(sites, (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha2"), QStringLiteral("beta"),
                                  CryptoService::kDecryptionFailureText}));
    const QVariantMap &bad = vault.passwords.last();
    // NULL columns come back as empty strings, so callers never see a null field.
    EXPECT_EQ(bad.value(QStringLiteral("notes")), QVariant(QString()));
    EXPECT_EQ(bad.value(QStringLiteral("url")), QVariant(QString()));
    // The first entry's password and category_id show that fields are decrypted and the category
    // link is kept.
    EXPECT_EQ(vault.passwords.first().value(QStringLiteral("password")).toString(), QStringLiteral("p"));
    EXPECT_EQ(vault.passwords.first().value(QStringLiteral("category_id")).toLongLong(), work);

    ASSERT_EQ(vault.categories.size(), 2);
    // Categories are sorted by plain name as well, with deleted ones left out.
    EXPECT_EQ(vault.categories[0].value(QStringLiteral("name")).toString(), QStringLiteral("Bank"));
    EXPECT_EQ(vault.categories[1].value(QStringLiteral("name")).toString(), QStringLiteral("work"));
}

TEST_F(DatabaseTest, ConcurrentFirstCallsShareOneOpening)
{
    std::vector<QCoro::Task<qint64>> tasks;
    // All eight tasks exist before the first await, so several calls can reach the lazy opening of
    // the database together. Eight distinct ids and eight stored rows mean no call opened a second
    // database or lost its write.
    for (int i = 0; i < 8; ++i)
        tasks.push_back(helper->addPassword(entryInput(QStringLiteral("s%1").arg(i)), key));
    QSet<qint64> ids;
    for (auto &task : tasks)
        ids.insert(await(std::move(task)));
    EXPECT_EQ(ids.size(), 8);
    EXPECT_EQ(await(helper->getAllPasswords()).size(), 8);
}

TEST_F(DatabaseTest, AnUnreadableFileIsReportedAndNeverReplaced)
{
    // The helper has not created the parent directory yet, so the test creates it to plant the
    // foreign file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray garbage = QByteArray("this is not a vault, but someone's data\n").repeated(200);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }

    // The second attempt shows that a failed open is not remembered as success and is not followed
    // by creating a new file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            static_cast<void>(await(helper->getAllPasswords()));
            ADD_FAILURE() << "a file that is not a database was opened";
        } catch (const SqliteError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("file is not a database"));
        }
        EXPECT_THROW(static_cast<void>(await(helper->addPassword(entryInput(QStringLiteral("s")), key))),
                     SqliteError);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The foreign file is left byte for byte as it was.
    EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(DatabaseTest, ConstraintFailuresCarrySqlitesMessage)
{
    await(helper->addCategory(QStringLiteral("c"), key));
    // A complete category record shaped as server changes supply it.
    const QVariantMap fresh{{QStringLiteral("uuid"), QStringLiteral("11111111-1111-4111-8111-111111111111")},
                            {QStringLiteral("name"), QStringLiteral("x")},
                            {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00.000Z")},
                            {QStringLiteral("updated_at"), QStringLiteral("2024-01-01T00:00:00.000Z")}};
    // A new category without a name breaks the NOT NULL constraint; the whole batch goes,
    // the valid record before it included.
    QVariantMap nameless = fresh;
    nameless.remove(QStringLiteral("name"));
    nameless[QStringLiteral("uuid")] = QStringLiteral("22222222-2222-4222-8222-222222222222");
    try {
        // Both categories travel in one call with no password changes. The error on the second
        // record undoes the first as well.
        await(helper->applyServerChanges({}, {fresh, nameless}));
        ADD_FAILURE() << "a category without a name was accepted";
    } catch (const SqliteError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("NOT NULL constraint failed: categories.name"));
        EXPECT_EQ(error.toDisplayString(),
                  QStringLiteral("Exception: NOT NULL constraint failed: categories.name"));
    }
    // Only the category added through addCategory remains.
    EXPECT_EQ(raw(QStringLiteral("SELECT * FROM categories")).size(), 1);
}

TEST_F(DatabaseTest, CloseAndDeleteRemovesTheFileAndItsCompanions)
{
    await(helper->addPassword(entryInput(QStringLiteral("s")), key));
    // Companions left over from a crash are removed too.
    for (const char *suffix : {"-journal"}) {
        QFile stray(path + QLatin1String(suffix));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));

    await(helper->closeAndDeleteDatabase());
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(suffix))) << suffix;

    // The second call finds nothing to remove and still returns normally.
    await(helper->closeAndDeleteDatabase()); // twice in a row succeeds

    // The next operation starts a new, empty vault file.
    EXPECT_TRUE(await(helper->getAllPasswords()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(DatabaseTest, CloseAndDeleteWithoutOpeningStillDeletesTheFile)
{
    await(helper->addPassword(entryInput(QStringLiteral("s")), key));
    // Destroying the helper and creating a new one for the same path gives a helper that has never
    // opened the file.
    helper.reset(); // a new run of the app that never touched the database
    helper = std::make_unique<DatabaseHelper>(path);

    await(helper->closeAndDeleteDatabase());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Input is microseconds since the Unix epoch. Whole milliseconds print three fraction digits;
// anything finer prints six, so ...000001 becomes ".000001". A negative value counts back from the
// epoch, so -1000 microseconds is 23:59:59.999 of the previous day.
TEST(TimeStampTest, FormatsThreeOrSixFractionDigits)
{
    const struct
    {
        qint64 micros;
        const char *text;
    } cases[] = {
        {1709647649123000LL, "2024-03-05T14:07:29.123Z"},
        {1709647649123456LL, "2024-03-05T14:07:29.123456Z"},
        {1709647649000001LL, "2024-03-05T14:07:29.000001Z"},
        {0, "1970-01-01T00:00:00.000Z"},
        {-1000, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeStamp::format(c.micros), QLatin1String(c.text)) << c.text;
    EXPECT_TRUE(kStamp.match(TimeStamp::now()).hasMatch());
}

// Each text parses to microseconds since the epoch, or to nullopt when it is refused.
TEST(TimeStampTest, ParsesIsoDateTimesAsInstants)
{
    const qint64 base = 1709647649123000LL; // 2024-03-05T14:07:29.123Z
    const struct
    {
        const char *text;
        std::optional<qint64> micros;
    } cases[] = {
        {"2024-03-05T14:07:29.123Z", base},
        {"2024-03-05T14:07:29.123456Z", base + 456},
        {"2024-03-05T14:07:29.1234569Z", base + 456}, // digits past microseconds are dropped
        {"2024-03-05 14:07:29.123z", base},
        {"2024-03-05T15:07:29.123+01:00", base},
        {"2024-03-05T12:37:29.123-0130", base},
        {"2024-03-05T14:07:29,123Z", base},
        {"2024-03-05T00:00Z", 1709596800000000LL},
        {"2024-03-05Z", std::nullopt}, // a zone needs a time
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2024-03-05T14:07:29.123Zjunk", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimeStamp::parseMicroseconds(QLatin1String(c.text)), c.micros) << c.text;
}

TEST_F(DatabaseTest, LargeVaultLoadsEveryRowSortedAndReportsAMalformedOne)
{
    // Above the size where the load decrypts and sorts two halves side by side and merges
    // them. Sites come in scrambled order, and every lower-cased site twice (once as
    // "site-…", once as "SITE-…"), so the merge must interleave the halves and keep table
    // order between equal sites, also across the halves.
    constexpr int kRows = 2501;
    // 7919 shares no factor with 2501 = 41 × 61, so n runs through each value from 0 to 2500
    // exactly once. Even n gives "site-", odd n gives "SITE-", both numbered n/2. For example, row
    // 1 gives n = 7919 - 3 × 2501 = 416, so "site-00208". Zero padding makes text order match
    // numeric order.
    auto siteOfRow = [](int row) {
        const int n = (row * 7919) % kRows;
        return (n % 2 ? QStringLiteral("SITE-%1") : QStringLiteral("site-%1"))
            .arg(n / 2, 5, 10, QLatin1Char('0'));
    };
    // Opening through the helper first creates the schema that the direct connection below inserts
    // into.
    await(helper->database());
    {
        FieldCipher cipher(*key);
        SqliteConnection connection(path);
        // One transaction commits all 2501 inserts at once instead of once per row.
        connection.exec(QStringLiteral("BEGIN"));
        SqliteStatement insert = connection.prepare(
            QStringLiteral("INSERT INTO passwords (uuid, site, username, password, created_at, updated_at) "
                           "VALUES (?, ?, ?, '', 'c', 'u')"));
        for (int i = 0; i < kRows; ++i) {
            insert.bindText(1, QStringLiteral("uuid-%1").arg(i));
            insert.bindText(2, cipher.encrypt(siteOfRow(i)));
            insert.bindText(3, cipher.encrypt(QStringLiteral("user-%1").arg(i)));
            insert.run();
            // Resetting the statement lets it be bound and run again for the next row.
            insert.reset();
        }
        connection.exec(QStringLiteral("COMMIT"));
    }
    // A site that is not text, in the second half of the rows.
    rawExec(QStringLiteral("UPDATE passwords SET site = x'00ff' WHERE uuid = 'uuid-2400'"));
    EXPECT_THROW(static_cast<void>(await(helper->loadDecryptedVault(key))), AppException);

    FieldCipher cipher(*key);
    // The row gets its proper ciphertext back, so the next load sees all rows intact.
    rawExec(QStringLiteral("UPDATE passwords SET site = '%1' WHERE uuid = 'uuid-2400'")
                .arg(cipher.encrypt(siteOfRow(2400))));
    const auto vault = await(helper->loadDecryptedVault(key));
    ASSERT_EQ(vault.passwords.size(), kRows);
    ASSERT_EQ(vault.siteKeys.size(), kRows);
    ASSERT_EQ(vault.usernameKeys.size(), kRows);

    std::vector<int> expected(kRows);
    std::iota(expected.begin(), expected.end(), 0);
    // The expected order is a stable sort of row indices by lower-cased site. Equal keys keep
    // table order, so for each number the row inserted first, whichever case it has, comes first.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return siteOfRow(a).toLower() < siteOfRow(b).toLower(); });
    for (int i = 0; i < kRows; ++i) {
        const QVariantMap &entry = vault.passwords[i];
        const int row = expected[static_cast<std::size_t>(i)];
        ASSERT_EQ(entry.value(QStringLiteral("username")).toString(), QStringLiteral("user-%1").arg(row))
            << i;
        ASSERT_EQ(entry.value(QStringLiteral("site")).toString(), siteOfRow(row));
        ASSERT_EQ(entry.value(QStringLiteral("uuid")).toString(), QStringLiteral("uuid-%1").arg(row));
        ASSERT_EQ(entry.value(QStringLiteral("notes")), QVariant(QString()));
        // The search keys travel in the entries' order.
        ASSERT_EQ(vault.siteKeys[i], siteOfRow(row).toLower());
        ASSERT_EQ(vault.usernameKeys[i], QStringLiteral("user-%1").arg(row));
    }
}
