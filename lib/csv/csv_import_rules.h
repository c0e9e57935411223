#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The rules by which a CSV file becomes vault entries, free of any database or
// catalogue so that they can run off the UI thread and be tested on their own.

// Trimmed of Unicode white space and U+FEFF (a byte-order mark glued to the first header
// cell goes with it); then, when longer than one character and both starting and ending
// with a double quote, stripped of that one pair. Nothing is trimmed after that.
[[nodiscard]] QString cleanCsvField(QStringView value);

// Unicode white space and U+FEFF removed from both ends.
[[nodiscard]] QString trimCsvText(QStringView value);

// A header cell as compared with the aliases: cleaned, trimmed again, lower-cased
// without regard to the user's locale.
[[nodiscard]] QString normaliseCsvHeaderCell(QStringView cell);

// A row is blank when every field is empty after trimming.
[[nodiscard]] bool isBlankCsvRow(const QStringList &fields);

// The category name a category value stands for: the value trimmed and cut at every "/"
// and "\", of which the last segment is kept as it stands (so "Personal / Banking" gives
// " Banking", and "Work/" the empty name).
[[nodiscard]] QString csvCategoryName(QStringView value);

// Column positions of the recognised fields, found through the alias table.
struct CsvColumns
{
    std::optional<qsizetype> site;
    std::optional<qsizetype> username;
    std::optional<qsizetype> password;
    std::optional<qsizetype> url;
    std::optional<qsizetype> notes;
    std::optional<qsizetype> category;

    [[nodiscard]] bool hasRequired() const { return site && username && password; }
};

// For each field the aliases are tried in their fixed order; the first one that equals
// some normalised header cell wins, at the leftmost cell equal to it.
[[nodiscard]] CsvColumns findCsvColumns(const QStringList &headerRow);

// The accepted header names of each field, in the order they are tried.
struct CsvAliasTable
{
    static const QStringList site;
    static const QStringList username;
    static const QStringList password;
    static const QStringList url;
    static const QStringList notes;
    static const QStringList category;
};

// One data row read through the columns.
struct CsvRowReading
{
    enum class Kind
    {
        Entry,    // store it
        TooShort, // a required column lies beyond the row's last field
        Empty,    // site, user name and password all empty
    };
    Kind kind = Kind::Entry;
    QString site; // defaultSiteName when the row's own site is empty
    QString username;
    QString password;
    QString url;
    QString notes;
    QString categoryValue; // cleaned; empty means no category
};

// columns must have every required column.
[[nodiscard]] CsvRowReading readCsvRow(const QStringList &fields, const CsvColumns &columns,
                                       const QString &defaultSiteName);

// A data row with its number among the non-blank rows (the header is row 1).
struct CsvNumberedRow
{
    int number = 0;
    QStringList fields;
};

// Everything that can be decided about a file's text before touching the vault.
struct CsvImportPlan
{
    enum class Status
    {
        Ready,
        CompletelyEmpty,        // nothing but white space
        EmptyOrHeaderOnly,      // fewer than two non-blank rows
        MissingRequiredColumns, // no site, user name or password column
    };
    Status status = Status::CompletelyEmpty;
    int totalRows = 0; // data rows; 0 unless a header was found
    CsvColumns columns;
    QList<CsvNumberedRow> dataRows; // only when Ready
};

// text is the whole file as decoded from UTF-8.
[[nodiscard]] CsvImportPlan planCsvImport(const QString &text);
