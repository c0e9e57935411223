// The reader and writer of CSV text: the accepted import format and the export format.
#include "csv/csv_reader.h"
#include "csv/csv_writer.h"

#include <gtest/gtest.h>

namespace {
using Rows = QList<QStringList>;

// Brackets each field and spells out CR and LF, so empty fields and line breaks show in a failure
// message. The field is a copy because replace changes it in place.
QString printable(const Rows &rows)
{
    QStringList out;
    for (const QStringList &row : rows) {
        QStringList fields;
        for (QString field : row)
            fields.append(QLatin1Char('[') +
                          field.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n")) +
                          QLatin1Char(']'));
        out.append(fields.join(QLatin1Char(' ')));
    }
    return out.join(QLatin1String(" | "));
}

struct ParseCase
{
    const char *name;
    const char16_t *text;
    char16_t delimiter;
    Rows expected;
};

class CsvParse : public ::testing::TestWithParam<ParseCase>
{
};

// Makes gtest show the case name instead of the raw parameter.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

TEST_P(CsvParse, GivesTheExpectedRows)
{
    const ParseCase &c = GetParam();
    const Rows rows = CsvReader::parse(QString::fromUtf16(c.text), QChar(c.delimiter));
    // Compared through printable, so a mismatch prints readable rows.
    EXPECT_EQ(printable(rows).toStdString(), printable(c.expected).toStdString()) << c.name;
}

const QString kCr = QStringLiteral("\r");

// Quotes are special only at the very start of a field. After a closing quote, the following text
// and any further quotes are kept as content. An unclosed quote takes everything up to the end,
// and a lone CR is plain content.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParse,
    ::testing::Values(
        ParseCase{"empty text has no rows", u"", u',', {}},
        ParseCase{"final line feed starts no row", u"a,b\nc,d\n", u',', {{"a", "b"}, {"c", "d"}}},
        ParseCase{"empty line is a row of one empty field", u"a\n\nb", u',', {{"a"}, {""}, {"b"}}},
        ParseCase{"trailing delimiter gives an empty last field", u"a,", u',', {{"a", ""}}},
        ParseCase{"semicolon delimiter keeps commas as content", u"a,b;c", u';', {{"a,b", "c"}}},
        ParseCase{"quoted delimiter, line feed and doubled quote are content",
                  u"\"x,y\",\"line1\nline2\",\"say \"\"hi\"\"\"\nnext",
                  u',',
                  {{"x,y", "line1\nline2", "say \"hi\""}, {"next"}}},
        ParseCase{"empty quoted field", u"\"\",b", u',', {{"", "b"}}},
        ParseCase{
            "space before the opening quote: an ordinary field", u"a, \"b,c\"", u',', {{"a", " \"b", "c\""}}},
        ParseCase{"quote inside an ordinary field is content", u"ab\"c,d", u',', {{"ab\"c", "d"}}},
        ParseCase{"text after a closing quote is kept", u"\"ab\"cd,e", u',', {{"abcd", "e"}}},
        ParseCase{
            "quotes after a closing quote are kept as content", u"\"ab\"c\"d\",e", u',', {{"abc\"d\"", "e"}}},
        ParseCase{"quote left open runs to the end", u"a,\"b\nc,d", u',', {{"a", "b\nc,d"}}},
        ParseCase{"lone quote", u"\"", u',', {{""}}},
        ParseCase{"lone carriage return is content", u"a\rb,c\rd", u',', {{"a\rb", "c\rd"}}},
        ParseCase{
            "non-ASCII text survives", u"s\u00e9same,\U0001F511", u',', {{"s\u00e9same", "\U0001F511"}}}));

TEST(CsvLineEnds, CrLfBecomesLfAndLoneCrStays)
{
    // Only CR LF pairs change. In "\r\r\n" the first CR is lone and stays, and the pair becomes
    // LF, giving "\r\n".
    EXPECT_EQ(CsvReader::normaliseLineEnds(QStringLiteral("a\r\nb\rc\r\r\n")), QStringLiteral("a\nb\rc\r\n"));
}

TEST(CsvLineEnds, CrOnlyFileIsOneRow)
{
    // With no LF the CRs stay as content, so the whole file parses as one row of five fields, the
    // last one "c\r".
    const QString text = CsvReader::normaliseLineEnds(QStringLiteral("site,username,password\ra,b,c\r"));
    const Rows rows = CsvReader::parse(text, CsvReader::detectDelimiter(text));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{"site", "username", "password\ra", "b", "c\r"}));
}

TEST(CsvDelimiter, ChosenFromTheFirstLineOnly)
{
    struct Case
    {
        const char16_t *text;
        char16_t expected;
    };
    // Only the first line, up to the first LF, is counted. This holds even inside quotes, so
    // "\"a;b;c" counts 2 semicolons and no commas. The semicolon wins only with strictly more
    // occurrences; a tie or no delimiter at all gives the comma.
    const Case cases[] = {
        {u"Site;User;Password\nx;y;z", u';'},
        {u"a;b,c", u','},                // tie
        {u"abc", u','},                  // none
        {u"a;b;c,d", u';'},              // more semicolons
        {u"\nSite;User;Password", u','}, // blank first line
        {u"\"a;b;c\nd\",e,f", u';'},     // the first line as stored, inside quotes
        {u"a,b\nc;d;e;f;g", u','},       // later lines do not count
    };
    for (const Case &c : cases)
        EXPECT_EQ(CsvReader::detectDelimiter(QString::fromUtf16(c.text)), QChar(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt)
{
    struct Case
    {
        const char16_t *field;
        const char16_t *written;
    };
    // Only a comma, a quote, a CR or an LF forces quotes, with any quote doubled. Semicolons,
    // spaces and non-ASCII text are written as they are.
    const Case cases[] = {
        {u"plain", u"plain"},           {u"", u""},
        {u" spaced ", u" spaced "},     {u"semi;colon", u"semi;colon"},
        {u"a,b", u"\"a,b\""},           {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
        {u"cr\rhere", u"\"cr\rhere\""}, {u"lf\nhere", u"\"lf\nhere\""},
        {u"\u00fcber", u"\u00fcber"},
    };
    for (const Case &c : cases) {
        QString out;
        CsvWriter::appendField(out, QString::fromUtf16(c.field));
        EXPECT_EQ(out, QString::fromUtf16(c.written)) << QString::fromUtf16(c.field).toStdString();
    }
}

TEST(CsvWriter, CrLfBetweenRowsAndNoneAfterTheLast)
{
    // An empty last field leaves a trailing comma ("a,"). Writing no rows gives an empty string.
    EXPECT_EQ(CsvWriter::write({{"site", "url"}, {"a", ""}, {"", "b,c"}}),
              QStringLiteral("site,url\r\na,\r\n,\"b,c\""));
    EXPECT_EQ(CsvWriter::write({{"site", "url"}}), QStringLiteral("site,url"));
    EXPECT_EQ(CsvWriter::write({}), QString());
}

TEST(CsvRoundTrip, WrittenRowsReadBackUnchanged)
{
    // The CR inside the password is followed by "w", not by LF, so normaliseLineEnds leaves it
    // alone. Only the writer's CRLF row separators become LF before parsing. Leading and trailing
    // spaces survive because the reader does not trim.
    const Rows rows{{"site", "url", "username", "password", "notes", "category"},
                    {"Bank", "", "me", "p,a\"s\rw\nd", "multi\nline \"notes\"", "Work"},
                    {"", " lead", "trail ", "\"\"", ",", "\u00e9\U0001F511"}};
    const QString text = CsvReader::normaliseLineEnds(CsvWriter::write(rows));
    EXPECT_EQ(CsvReader::parse(text, CsvReader::detectDelimiter(text)), rows);
}
} // namespace
