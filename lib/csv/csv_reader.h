#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The reader of the CSV files that the import accepts (exports of other password
// managers and spreadsheets). It is deliberately forgiving: whatever bytes a file holds,
// it yields rows of text fields and never fails, because one stray quote in a
// 5,000-line export must not cost the user the other 4,999 entries.
//
// Rules: a field is quoted only when its first character is the double quote (a space
// in front makes it an ordinary field whose quotes are content); inside quotes a doubled
// quote is one quote and the delimiter and line feeds are content; text after a closing
// quote, up to the next delimiter or line end, is appended to the field as it stands; a
// quote left open runs to the end of the text. Only "\n" ends a row: callers turn
// "\r\n" into "\n" first, so a lone "\r" stays content. Values are never converted.
class CsvReader
{
public:
    // Every "\r\n" replaced by "\n"; a lone "\r" is left alone.
    [[nodiscard]] static QString normaliseLineEnds(QString text);

    // The delimiter of a file, judged on its first line as stored (up to the first "\n",
    // even when that line is blank or lies inside a quoted field): ';' when it holds
    // more semicolons than commas, ',' otherwise (ties and no delimiter at all included).
    [[nodiscard]] static QChar detectDelimiter(QStringView text);

    // Every row of the text, blank ones included (a row of one empty field for an empty
    // line). A final "\n" does not start another row; the empty text has no rows.
    [[nodiscard]] static QList<QStringList> parse(QStringView text, QChar delimiter);
};
