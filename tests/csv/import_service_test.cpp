// CsvImportService over a real vault database file: counts, messages (in the catalogue's
// language), stored values, categories, and failures of the database.
#include "app_exception.h"
#include "csv/await_task.h"
#include "database/database_test_support.h"
#include "import_service.h"
#include "l10n/app_localizations.h"

#include <QFile>

#include <algorithm>

namespace {

struct Stored
{
    QString site, username, password, url, notes, category;
};

class ImportServiceTest : public DatabaseTest
{
protected:
    // Writes the bytes into dir, by default as in.csv, so each import within one test overwrites
    // the same file.
    QString writeFile(const QByteArray &bytes, const QString &name = QStringLiteral("in.csv"))
    {
        const QString file = dir.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }

    // Imports the bytes, with messages taken from the catalogue of the given language.
    ImportResult import(const QByteArray &bytes, const QString &language = QStringLiteral("en"))
    {
        const auto l10n = lookupAppLocalizations(language);
        CsvImportService service(*helper);
        return await(service.importPasswordsFromCsv(writeFile(bytes), key, *l10n));
    }

    // Every live entry, decrypted, with its category's name, in insertion order.
    QList<Stored> stored()
    {
        const auto vault = await(helper->loadDecryptedVault(key));
        QHash<qint64, QString> names;
        for (const auto &c : vault.categories)
            names.insert(c.value("id").toLongLong(), c.value("name").toString());
        // Sorting by id gives insertion order, whatever order loadDecryptedVault returns.
        QList<QVariantMap> entries = vault.passwords;
        std::sort(entries.begin(), entries.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value("id").toLongLong() < b.value("id").toLongLong();
        });
        QList<Stored> out;
        for (const auto &e : entries) {
            const QVariant cid = e.value("category_id");
            out.append({e.value("site").toString(), e.value("username").toString(),
                        e.value("password").toString(), e.value("url").toString(),
                        e.value("notes").toString(),
                        cid.isNull() ? QStringLiteral("<none>")
                                     : names.value(cid.toLongLong(), QStringLiteral("<gone>"))});
        }
        return out;
    }

    // Names of all categories, sorted so comparisons do not depend on storage order.
    QStringList categoryNames()
    {
        QStringList names;
        for (const auto &c : await(helper->loadDecryptedVault(key)).categories)
            names.append(c.value("name").toString());
        names.sort();
        return names;
    }
};

// A semicolon separator and header names in another case; the absent url stays empty, and with no
// category column the entry has none.
TEST_F(ImportServiceTest, SemicolonFileWithCaseInsensitiveHeader)
{
    const ImportResult r = import("Site;User;Password\r\nexample.com;me;s3cret");
    EXPECT_EQ(r.totalRows, 1);
    EXPECT_EQ(r.importedCount, 1);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('\n').toStdString();
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].site, "example.com");
    EXPECT_EQ(entries[0].username, "me");
    EXPECT_EQ(entries[0].password, "s3cret");
    EXPECT_EQ(entries[0].url, "");
    EXPECT_EQ(entries[0].category, "<none>");
}

// The leading byte order mark is skipped, header aliases fill all six fields, and a quoted field
// keeps its comma, its doubled quote and its newline.
TEST_F(ImportServiceTest, FullAliasHeaderFillsEveryField)
{
    const ImportResult r = import("\xEF\xBB\xBFTitle,Login Name,Password,Website,Comments,Group\n"
                                  "Bank,me,\"p,w\"\"d\",https://bank.example,\"two\nlines\",Finance\n");
    EXPECT_EQ(r.importedCount, 1);
    EXPECT_TRUE(r.messages.isEmpty());
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].site, "Bank");
    EXPECT_EQ(entries[0].username, "me");
    EXPECT_EQ(entries[0].password, "p,w\"d");
    EXPECT_EQ(entries[0].url, "https://bank.example");
    EXPECT_EQ(entries[0].notes, "two\nlines");
    EXPECT_EQ(entries[0].category, "Finance");
}

// One case for the parameterised test: the file's bytes, the expected totalRows and importedCount,
// and the expected messages.
struct MessageCase
{
    const char *name;
    QByteArray file;
    int total;
    int imported;
    QStringList messages;
};

// Prints only the case name in test output, instead of the file's bytes.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportMessages : public ImportServiceTest, public ::testing::WithParamInterface<MessageCase>
{
};

// Also checks that the number of stored entries equals importedCount.
TEST_P(ImportMessages, CountsAndMessagesInEnglish)
{
    const MessageCase &c = GetParam();
    const ImportResult r = import(c.file);
    EXPECT_EQ(r.totalRows, c.total);
    EXPECT_EQ(r.importedCount, c.imported);
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(stored().size(), c.imported);
}

// Traced from the expectations: whitespace alone counts as empty; a lone CR does not end a line,
// so that file holds a single header line; a row whose fields are empty or spaces apart from the
// url is reported as completely empty; blank and comma-only lines are dropped before numbering, so
// "d,e" becomes Row 3; in the UTF-8 case the header takes offsets 0 to 22 and "caf" 23 to 25, so
// the bad byte sits at 26.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportMessages,
    ::testing::Values(
        MessageCase{"empty file", "", 0, 0, {"The CSV file is completely empty. ❌"}},
        MessageCase{"white space only", " \r\n\t\n", 0, 0, {"The CSV file is completely empty. ❌"}},
        MessageCase{"header only",
                    "site,username,password\r\n,,\r\n",
                    0,
                    0,
                    {"The CSV file is empty or contains only the header row. ❌"}},
        MessageCase{"carriage returns only",
                    "site,username,password\ra,b,c\r",
                    0,
                    0,
                    {"The CSV file is empty or contains only the header row. ❌"}},
        MessageCase{"blank first line",
                    "\nSite;User;Password\nx;y;z\n",
                    1,
                    0,
                    {"The CSV file must contain at least the columns: 'site', 'username', 'password'. ❌"}},
        MessageCase{"short row",
                    "site,username,password\na,b\nc,d,e\n",
                    2,
                    1,
                    {"Row 2: Skipped due to incorrect format or missing columns. ⚠️"}},
        MessageCase{"blank and URL-only rows",
                    "site,username,password,url\n,,,\n,, ,https://x.example\n,me,pw,\n",
                    2,
                    1,
                    {"Row 2: Skipped because it was completely empty. ⚠️"}},
        MessageCase{"row numbers skip blank lines",
                    "site,username,password\na,b,c\n\n,,\nd,e\n",
                    2,
                    1,
                    {"Row 3: Skipped due to incorrect format or missing columns. ⚠️"}},
        MessageCase{"not UTF-8",
                    "site,username,password\ncaf\xE9,me,pw\n",
                    0,
                    0,
                    {"An unexpected error occurred while processing the file: ❌ Exception: The file is not "
                     "valid UTF-8 (unexpected byte at offset 26)"}}));

// An empty site gets the default name from the catalogue of the import's language, so the English
// and Spanish imports store different names.
TEST_F(ImportServiceTest, EmptySiteGetsTheCataloguesDefaultName)
{
    (void)import("site,username,password\n,me,pw\n");
    (void)import("site,username,password\n,tu,pw\n", QStringLiteral("es"));
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].site, "Imported (no site)");
    EXPECT_EQ(entries[1].site, lookupAppLocalizations(QStringLiteral("es"))->importDefaultSiteName());
    EXPECT_NE(entries[1].site, entries[0].site);
}

// The French catalogue supplies its own wording of the row message.
TEST_F(ImportServiceTest, MessagesFollowTheCataloguesLanguage)
{
    const ImportResult r = import("site,username,password\na\n", QStringLiteral("fr"));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0],
              "Ligne 2 : Ignorée en raison d'un format incorrect ou de colonnes manquantes. ⚠️");
}

// The spaces around a quoted field are removed along with its quotes.
TEST_F(ImportServiceTest, SpaceBeforeQuoteIsCleanedAway)
{
    const ImportResult r = import("site,username,password\nx, \"quoted user\" , \"pw\"\n");
    EXPECT_EQ(r.importedCount, 1);
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].username, "quoted user");
    EXPECT_EQ(entries[0].password, "pw");
}

// Categories match ignoring case, so "Banking" reuses "banking". Only the part after the last
// slash becomes the category: "Work/Email" gives "Email", which "email" then reuses; "Personal /
// Home" gives " Home" with its space kept, "Trailing/" gives an empty name, and an empty value
// gives no category.
TEST_F(ImportServiceTest, CategoriesAreReusedIgnoringCaseAndPathsAreSplit)
{
    (void)await(helper->addCategory(QStringLiteral("banking"), key));
    const ImportResult r = import("site,username,password,category\n"
                                  "a,u,p,Banking\n"
                                  "b,u,p,Work/Email\n"
                                  "c,u,p,email\n"
                                  "d,u,p,Personal / Home\n"
                                  "e,u,p,Trailing/\n"
                                  "f,u,p,\n");
    EXPECT_EQ(r.importedCount, 6);
    EXPECT_TRUE(r.messages.isEmpty());
    EXPECT_EQ(categoryNames(), (QStringList{"", " Home", "Email", "banking"}));
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0].category, "banking");
    EXPECT_EQ(entries[1].category, "Email");
    EXPECT_EQ(entries[2].category, "Email");
    EXPECT_EQ(entries[3].category, " Home");
    EXPECT_EQ(entries[4].category, "");
    EXPECT_EQ(entries[5].category, "<none>");
}

// A trigger makes every category insert fail; the entries are still stored without a category, and
// each row reports its own failure with the name as typed.
TEST_F(ImportServiceTest, CategoryThatCannotBeCreatedLeavesTheEntryWithout)
{
    await(helper->database());
    // Awaiting database() first makes the categories table exist before the trigger is created on
    // it.
    rawExec("CREATE TRIGGER no_categories BEFORE INSERT ON categories BEGIN SELECT RAISE(ABORT, 'no'); END");
    const ImportResult r = import("site,username,password,category\na,u,p,Work\nb,u,p,work\n");
    EXPECT_EQ(r.totalRows, 2);
    EXPECT_EQ(r.importedCount, 2);
    // The second row tries again, and says so again.
    EXPECT_EQ(r.messages, (QStringList{"Row 2: Could not create category 'Work'. ⚠️",
                                       "Row 3: Could not create category 'work'. ⚠️"}));
    const auto entries = stored();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].category, "<none>");
}

// The trigger aborts any insert once one entry exists, so Row 3 fails with the database's text in
// its message, and the import goes on instead of stopping.
TEST_F(ImportServiceTest, EntryThatCannotBeStoredIsReportedAndTheNextRowsGoOn)
{
    await(helper->database());
    rawExec(
        "CREATE TRIGGER one_entry_only BEFORE INSERT ON passwords WHEN (SELECT count(*) FROM passwords) = 1 "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    const ImportResult r = import("site,username,password\na,u,p\nb,u,p\n");
    EXPECT_EQ(r.totalRows, 2);
    EXPECT_EQ(r.importedCount, 1);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(r.messages[0].startsWith("Row 3: Error saving to database: ❌ Exception: "))
        << r.messages[0].toStdString();
    EXPECT_TRUE(r.messages[0].contains("disk says no"));
}

// A path to a missing file gives zero counts and one generic message.
TEST_F(ImportServiceTest, MissingFileIsAGenericError)
{
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    CsvImportService service(*helper);
    const ImportResult r =
        await(service.importPasswordsFromCsv(dir.filePath(QStringLiteral("nope.csv")), key, *l10n));
    EXPECT_EQ(r.totalRows, 0);
    EXPECT_EQ(r.importedCount, 0);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(
        r.messages[0].startsWith("An unexpected error occurred while processing the file: ❌ Exception: "));
}

// Dropping the categories table makes the whole import fail: totalRows is still 1, nothing is
// imported, and one generic message is given.
TEST_F(ImportServiceTest, UnreadableCategoriesEndTheImportKeepingTotals)
{
    await(helper->database());
    rawExec("DROP TABLE categories");
    const ImportResult r = import("site,username,password\na,u,p\n");
    EXPECT_EQ(r.totalRows, 1);
    EXPECT_EQ(r.importedCount, 0);
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_TRUE(
        r.messages[0].startsWith("An unexpected error occurred while processing the file: ❌ Exception: "));
}

// Without a dialogs object, pickCsvFile throws AppException.
TEST_F(ImportServiceTest, PickingWithoutDialogsIsRefusedPlainly)
{
    CsvImportService service(*helper);
    EXPECT_THROW((void)awaitTask(service.pickCsvFile()), AppException);
}
} // namespace

namespace {
// Files shaped like the CSV exports of other password managers, with their exact header
// rows. docs/csv-compatibility.md records the same outcomes.
struct RealWorldCase
{
    const char *file;
    int total;
    int imported;
    // When set, the only expected message is the one for missing required columns; otherwise no
    // messages are expected.
    bool missingColumns;
    Stored first; // the first stored entry, when any
};

void PrintTo(const RealWorldCase &c, std::ostream *os)
{
    *os << c.file;
}

class RealWorldFiles : public ImportServiceTest, public ::testing::WithParamInterface<RealWorldCase>
{
};

// Reads the fixture bytes from the folder named by the build-time macro and imports them, then
// compares the first stored entry field by field.
TEST_P(RealWorldFiles, ImportAsRecorded)
{
    const RealWorldCase &c = GetParam();
    QFile file(QStringLiteral(KELMORA_CSV_FIXTURES "/") + QString::fromUtf8(c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    const ImportResult r = import(file.readAll());
    EXPECT_EQ(r.totalRows, c.total);
    EXPECT_EQ(r.importedCount, c.imported);
    if (c.missingColumns)
        EXPECT_EQ(
            r.messages,
            QStringList{lookupAppLocalizations(QStringLiteral("en"))->importErrorMissingRequiredColumns()});
    else
        EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join('\n').toStdString();
    const auto entries = stored();
    ASSERT_EQ(entries.size(), c.imported);
    // With no stored entries there is no first entry to compare.
    if (entries.isEmpty())
        return;
    EXPECT_EQ(entries[0].site, c.first.site);
    EXPECT_EQ(entries[0].username, c.first.username);
    EXPECT_EQ(entries[0].password, c.first.password);
    EXPECT_EQ(entries[0].url, c.first.url);
    EXPECT_EQ(entries[0].notes, c.first.notes);
    EXPECT_EQ(entries[0].category, c.first.category);
}

// Files lacking one of the site, username and password columns under a recognised name import
// nothing and give the missing-columns message, yet their rows are still counted.
INSTANTIATE_TEST_SUITE_P(
    Managers, RealWorldFiles,
    ::testing::Values(
        RealWorldCase{
            "chrome.csv",
            2,
            2,
            false,
            // "note" is no alias of notes: the notes are not carried over.
            {"example.com", "alice@example.com", "pa,ss\"word", "https://example.com/login", "", "<none>"}},
        RealWorldCase{"keepassxc.csv",
                      2,
                      2,
                      false,
                      {"My Bank", "alice", "s3cr3t!", "https://bank.example", "PIN in safe", "Banking"}},
        RealWorldCase{"keepass2.csv",
                      2,
                      2,
                      false,
                      {"Sample Entry", "User Name", "Password", "https://keepass.info/", "Notes", "<none>"}},
        RealWorldCase{"bitwarden.csv", 2, 0, true, {}}, RealWorldCase{"firefox.csv", 1, 0, true, {}},
        RealWorldCase{"onepassword8.csv",
                      2,
                      2,
                      false,
                      {"GitHub", "octocat", "correct horse battery staple", "https://github.com",
                       "Recovery codes in the safe", "<none>"}}));
} // namespace
