// How a CSV file's text becomes entries: cleaning, header aliases, blank rows, row
// numbers, category names.
#include "csv/csv_import_rules.h"

#include <gtest/gtest.h>

namespace {
// Passed to readCsvRow as the site for rows whose site cell is blank.
const QString kDefaultSite = QStringLiteral("Imported (no site)");

TEST(CleanCsvField, TrimsAndStripsOnePairOfQuotes)
{
    struct Case
    {
        const char16_t *in;
        const char16_t *out;
    };
    // Trimming covers Unicode white space and the byte-order mark. Afterwards a single pair of
    // quotes is removed only when the trimmed text starts and ends with one and is at least two
    // characters long. A lone quote, length 1, therefore stays, and the text inside a stripped
    // pair is not trimmed again.
    const Case cases[] = {
        {u"  plain  ", u"plain"},
        {u"\t\u00a0\u2003x\u3000\n", u"x"}, // Unicode white space
        {u"\ufeffsite", u"site"},           // byte-order mark
        {u"\"quoted\"", u"quoted"},
        {u"  \"spaced before\"  ", u"spaced before"}, // a space before the quote: not quoted for the reader
        {u"\"  inner  \"", u"  inner  "},             // nothing trimmed after stripping
        {u"\"\"\"x\"\"\"", u"\"\"x\"\""},             // one pair only
        {u"\"", u"\""},                               // a single quote stays
        {u"\"\"", u""},
        {u"\"open", u"\"open"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanCsvField(QString::fromUtf16(c.in)), QString::fromUtf16(c.out))
            << QString::fromUtf16(c.in).toStdString();
}

TEST(CsvHeader, NormalisedCellsMatchAliasesExactly)
{
    // The BOM, outer quotes and surrounding spaces go, and the rest is lowercased, including
    // non-ASCII letters such as Í to í. The hyphen in "e-mail" stays, so it matches only an alias
    // spelled with one.
    EXPECT_EQ(normaliseCsvHeaderCell(u"\ufeff\" Login Name \""), QStringLiteral("login name"));
    EXPECT_EQ(normaliseCsvHeaderCell(u"E-mail"), QStringLiteral("e-mail"));
    EXPECT_EQ(normaliseCsvHeaderCell(u"T\u00cdTLE"), QStringLiteral("t\u00edtle"));
}

TEST(CsvHeader, FullAliasHeaderIsRecognised)
{
    // Every field gets its column index from the alias header, one column each.
    const CsvColumns c = findCsvColumns({"Title", "Login Name", "Password", "Website", "Comments", "Group"});
    EXPECT_EQ(c.site, 0);
    EXPECT_EQ(c.username, 1);
    EXPECT_EQ(c.password, 2);
    EXPECT_EQ(c.url, 3);
    EXPECT_EQ(c.notes, 4);
    EXPECT_EQ(c.category, 5);
}

TEST(CsvHeader, EarlierAliasWinsOverEarlierColumnAndLeftmostCellOverLater)
{
    // "name" comes before "title" among the aliases, whatever the column order.
    const CsvColumns a = findCsvColumns({"title", "name", "user", "username", "password", "password"});
    // For username, "username" at 3 wins over "user" at 2, so "username" comes earlier among the
    // aliases. For password, two identical cells tie and the leftmost, 4, wins. Fields with no
    // matching cell are unset.
    EXPECT_EQ(a.site, 1);
    EXPECT_EQ(a.username, 3);
    EXPECT_EQ(a.password, 4);
    EXPECT_FALSE(a.url);
    EXPECT_FALSE(a.notes);
    EXPECT_FALSE(a.category);
}

TEST(CsvHeader, UnknownSpellingsMatchNothing)
{
    // "E-mail" and "login_password" are not aliases, so username and password stay unset and the
    // required set is incomplete.
    const CsvColumns c = findCsvColumns({"site", "E-mail", "login_password"});
    EXPECT_TRUE(c.site);
    EXPECT_FALSE(c.username);
    EXPECT_FALSE(c.password);
    EXPECT_FALSE(c.hasRequired());
}

TEST(CsvCategoryName, LastPathSegmentAsItStands)
{
    struct Case
    {
        const char16_t *value;
        const char16_t *name;
    };
    // The value is trimmed as a whole, then the text after the last slash is taken without
    // trimming. So "Personal / Banking" gives " Banking", and "Work/" gives an empty name. A
    // backslash does not split, and quotes left after trimming stay.
    const Case cases[] = {
        {u"Banking", u"Banking"},   {u"Work/Email", u"Email"}, {u"Personal / Banking", u" Banking"},
        {u"a\\b/c", u"c"},          {u"Work/", u""},           {u" \"x\" ", u"\"x\""},
        {u"  Spaced  ", u"Spaced"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csvCategoryName(QString::fromUtf16(c.value)), QString::fromUtf16(c.name))
            << QString::fromUtf16(c.value).toStdString();
}

TEST(CsvRow, ReadThroughTheColumns)
{
    // The column indexes are url 0, site 1, username 2, password 3, notes 4, category 5.
    const CsvColumns columns = findCsvColumns({"url", "site", "username", "password", "notes", "category"});
    struct Case
    {
        QStringList fields;
        CsvRowReading::Kind kind;
        const char *site;
        const char *url;
        const char *category;
    };
    // Three fields stop short of password at index 3, so the row is TooShort. Four fields reach
    // it, and the missing optional cells read as empty. A row whose site, username and password
    // are all blank is Empty, though its url is still read. A blank site gets the default, and a
    // quoted site is cleaned.
    const Case cases[] = {
        {{"u", "s", "n", "p", "x", "c"}, CsvRowReading::Kind::Entry, "s", "u", "c"},
        {{"u", "s", "n"}, CsvRowReading::Kind::TooShort, "", "", ""},
        {{"u", "s", "n", "p"}, CsvRowReading::Kind::Entry, "s", "u", ""}, // short of the optional ones
        {{"https://only.example", "", " ", ""}, CsvRowReading::Kind::Empty, "", "https://only.example", ""},
        {{"", "", "me", "pw"}, CsvRowReading::Kind::Entry, "Imported (no site)", "", ""},
        {{"", " \"quoted\"", "me", "pw"}, CsvRowReading::Kind::Entry, "quoted", "", ""},
    };
    for (const Case &c : cases) {
        const CsvRowReading r = readCsvRow(c.fields, columns, kDefaultSite);
        EXPECT_EQ(r.kind, c.kind) << c.fields.join(',').toStdString();
        // A too-short row has no field values to check.
        if (r.kind == CsvRowReading::Kind::TooShort)
            continue;
        EXPECT_EQ(r.site, QString::fromUtf8(c.site));
        EXPECT_EQ(r.url, QString::fromUtf8(c.url));
        EXPECT_EQ(r.categoryValue, QString::fromUtf8(c.category));
    }
}

TEST(CsvRow, PasswordsAreCleanedLikeEveryField)
{
    const CsvColumns columns = findCsvColumns({"site", "username", "password"});
    // The password's outer spaces and quotes are removed; the inner space stays.
    const CsvRowReading r = readCsvRow({"s", "u", "  \"p w\"  "}, columns, kDefaultSite);
    EXPECT_EQ(r.password, QStringLiteral("p w"));
}

struct PlanCase
{
    const char *name;
    const char16_t *text;
    CsvImportPlan::Status status;
    int totalRows;
    std::vector<int> rowNumbers;
};

class CsvPlan : public ::testing::TestWithParam<PlanCase>
{
};

// Lets gtest name a failing case by its name instead of dumping the raw bytes.
void PrintTo(const PlanCase &c, std::ostream *os)
{
    *os << c.name;
}

TEST_P(CsvPlan, DecidesStatusCountsAndRowNumbers)
{
    const PlanCase &c = GetParam();
    const CsvImportPlan plan = planCsvImport(QString::fromUtf16(c.text));
    EXPECT_EQ(plan.status, c.status) << c.name;
    EXPECT_EQ(plan.totalRows, c.totalRows) << c.name;
    std::vector<int> numbers;
    for (const CsvNumberedRow &row : plan.dataRows)
        numbers.push_back(row.number);
    EXPECT_EQ(numbers, c.rowNumbers) << c.name;
}

using S = CsvImportPlan::Status;
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvPlan,
    ::testing::Values(
        PlanCase{"empty", u"", S::CompletelyEmpty, 0, {}},
        PlanCase{"white space and BOM only", u"\ufeff \r\n\t\n", S::CompletelyEmpty, 0, {}},
        PlanCase{"header only", u"site,username,password\r\n", S::EmptyOrHeaderOnly, 0, {}},
        PlanCase{
            "header and blank rows", u"site,username,password\n,,\n  ,\t\n", S::EmptyOrHeaderOnly, 0, {}},
        PlanCase{"carriage returns only: one row",
                 u"site,username,password\ra,b,c\rd,e,f",
                 S::EmptyOrHeaderOnly,
                 0,
                 {}},
        PlanCase{"semicolons", u"Site;User;Password\r\nexample.com;me;secret", S::Ready, 1, {2}},
        PlanCase{"blank first line chooses the comma",
                 u"\nSite;User;Password\nx;y;z",
                 S::MissingRequiredColumns,
                 1,
                 {}},
        PlanCase{"missing password column", u"site,username\na,b\nc,d", S::MissingRequiredColumns, 2, {}},
        PlanCase{"blank lines are not counted and numbers skip them",
                 u"site,username,password\na,b,c\n\n,,\nd,e,f\n",
                 S::Ready,
                 2,
                 {2, 3}},
        PlanCase{"quoted line breaks do not advance the count",
                 u"site,username,password,notes\na,b,c,\"x\ny\nz\"\nd,e,f",
                 S::Ready,
                 2,
                 {2, 3}},
        PlanCase{
            "blank lines before the header", u"\n\n,,\nsite,username,password\na,b,c", S::Ready, 1, {2}}));

TEST(CsvPlan, RowsKeepTheirFields)
{
    const CsvImportPlan plan =
        planCsvImport(QStringLiteral("\ufeff\"site\",\"username\",\"password\"\r\na,\"b,c\",\"d\"\"e\""));
    ASSERT_EQ(plan.status, CsvImportPlan::Status::Ready);
    EXPECT_EQ(plan.columns.site, 0);
    ASSERT_EQ(plan.dataRows.size(), 1);
    EXPECT_EQ(plan.dataRows[0].fields, (QStringList{"a", "b,c", "d\"e"}));
}
} // namespace
