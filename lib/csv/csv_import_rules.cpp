/*
 * Turns the text of a CSV export into an import plan. planCsvImport normalises line endings,
 * detects the delimiter, parses rows, drops blank ones and maps header cells to fields through
 * alias lists, returning a status together with numbered data rows. Callers then pass each data
 * row with the plan's columns to readCsvRow, which extracts and cleans the fields and marks the
 * row as too short or empty. Trimming treats the byte-order mark as white space, so a BOM before
 * the first header cell does not hide its name.
 */
#include "csv/csv_import_rules.h"

#include "csv/csv_reader.h"

#include <algorithm>

namespace {
// The white space that the import trims: Unicode white space and the byte-order mark.
bool isTrimmable(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

std::optional<qsizetype> columnOf(const QStringList &header, const QStringList &aliases)
{
    // Aliases are tried in list order, so the first alias present wins wherever its column is: a
    // header with both "title" and "name" uses "name" for site. If an alias repeats, indexOf takes
    // its leftmost column.
    for (const QString &alias : aliases) {
        const qsizetype index = header.indexOf(alias);
        if (index >= 0)
            return index;
    }
    return std::nullopt;
}

QString fieldAt(const QStringList &fields, const std::optional<qsizetype> &column)
{
    // An absent column, or a row too short to reach it, reads as an empty field.
    if (!column || *column >= fields.size())
        return {};
    return cleanCsvField(fields[*column]);
}
} // namespace

const QStringList CsvAliasTable::site{QStringLiteral("site"), QStringLiteral("account"),
                                      QStringLiteral("name"), QStringLiteral("title")};
const QStringList CsvAliasTable::username{QStringLiteral("username"), QStringLiteral("login name"),
                                          QStringLiteral("user")};
const QStringList CsvAliasTable::password{QStringLiteral("password")};
const QStringList CsvAliasTable::url{QStringLiteral("url"), QStringLiteral("web site"),
                                     QStringLiteral("website")};
const QStringList CsvAliasTable::notes{QStringLiteral("notes"), QStringLiteral("comments"),
                                       QStringLiteral("comment")};
const QStringList CsvAliasTable::category{QStringLiteral("category"), QStringLiteral("group")};

QString trimCsvText(QStringView value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isTrimmable(value[begin]))
        ++begin;
    while (end > begin && isTrimmable(value[end - 1]))
        --end;
    return value.sliced(begin, end - begin).toString();
}

QString cleanCsvField(QStringView value)
{
    QString cleaned = trimCsvText(value);
    // Removes one pair of enclosing quotes after trimming: '  "abc" ' gives 'abc' and '""' gives
    // an empty string, while a lone '"' is kept.
    if (cleaned.size() > 1 && cleaned.startsWith(u'"') && cleaned.endsWith(u'"'))
        return cleaned.sliced(1, cleaned.size() - 2);
    return cleaned;
}

QString normaliseCsvHeaderCell(QStringView cell)
{
    // Trims again after the quotes come off, then lower-cases, so '" Site "' matches the alias
    // "site".
    return trimCsvText(cleanCsvField(cell)).toLower();
}

bool isBlankCsvRow(const QStringList &fields)
{
    // A row with no fields at all also counts as blank.
    for (const QString &field : fields) {
        for (const QChar c : field) {
            if (!isTrimmable(c))
                return false;
        }
    }
    return true;
}

QString csvCategoryName(QStringView value)
{
    const QString trimmed = trimCsvText(value);
    // Keeps only the last path segment under either separator: "Work/Mail" gives "Mail" and
    // "a\b/c" gives "c". With no separator, both lookups give -1 and the whole trimmed text is
    // kept.
    const qsizetype cut = std::max(trimmed.lastIndexOf(u'/'), trimmed.lastIndexOf(u'\\'));
    return cut < 0 ? trimmed : trimmed.sliced(cut + 1);
}

CsvColumns findCsvColumns(const QStringList &headerRow)
{
    QStringList header;
    header.reserve(headerRow.size());
    for (const QString &cell : headerRow)
        header.append(normaliseCsvHeaderCell(cell));

    CsvColumns columns;
    columns.site = columnOf(header, CsvAliasTable::site);
    columns.username = columnOf(header, CsvAliasTable::username);
    columns.password = columnOf(header, CsvAliasTable::password);
    columns.url = columnOf(header, CsvAliasTable::url);
    columns.notes = columnOf(header, CsvAliasTable::notes);
    columns.category = columnOf(header, CsvAliasTable::category);
    return columns;
}

CsvRowReading readCsvRow(const QStringList &fields, const CsvColumns &columns, const QString &defaultSiteName)
{
    CsvRowReading reading;
    const qsizetype count = fields.size();
    // Expects the site, username and password columns to have been found, as planCsvImport ensures
    // through hasRequired(), because they are dereferenced directly. A row ending before any of
    // them is TooShort, while missing optional columns just read as empty.
    if (*columns.site >= count || *columns.username >= count || *columns.password >= count) {
        reading.kind = CsvRowReading::Kind::TooShort;
        return reading;
    }
    reading.site = fieldAt(fields, columns.site);
    reading.username = fieldAt(fields, columns.username);
    reading.password = fieldAt(fields, columns.password);
    reading.url = fieldAt(fields, columns.url);
    reading.notes = fieldAt(fields, columns.notes);
    reading.categoryValue = fieldAt(fields, columns.category);

    // Only the three required fields decide emptiness, so a row holding just a URL or notes is
    // still Empty.
    if (reading.site.isEmpty() && reading.username.isEmpty() && reading.password.isEmpty()) {
        reading.kind = CsvRowReading::Kind::Empty;
        return reading;
    }
    // A row with a user name or password but no site takes the caller's default name.
    if (reading.site.isEmpty())
        reading.site = defaultSiteName;
    return reading;
}

CsvImportPlan planCsvImport(const QString &text)
{
    CsvImportPlan plan;
    // Text made only of white space or a BOM is reported before any parsing.
    if (trimCsvText(text).isEmpty()) {
        plan.status = CsvImportPlan::Status::CompletelyEmpty;
        return plan;
    }

    const QString normalised = CsvReader::normaliseLineEnds(text);
    const QChar delimiter = CsvReader::detectDelimiter(normalised);
    QList<QStringList> rows = CsvReader::parse(normalised, delimiter);
    rows.removeIf(isBlankCsvRow);

    // Once blank rows are dropped, fewer than two rows means at most a header remains.
    if (rows.size() < 2) {
        plan.status = CsvImportPlan::Status::EmptyOrHeaderOnly;
        return plan;
    }

    // Counted before the column check, so the number of data rows is known even when the plan is
    // rejected.
    plan.totalRows = static_cast<int>(rows.size() - 1);
    plan.columns = findCsvColumns(rows.first());
    if (!plan.columns.hasRequired()) {
        plan.status = CsvImportPlan::Status::MissingRequiredColumns;
        return plan;
    }

    plan.status = CsvImportPlan::Status::Ready;
    plan.dataRows.reserve(rows.size() - 1);
    for (qsizetype i = 1; i < rows.size(); ++i)
        plan.dataRows.append({static_cast<int>(i + 1), std::move(rows[i])});
    return plan;
}
