#include "csv/csv_reader.h"

namespace {
constexpr QChar kQuote = u'"';
constexpr QChar kLineFeed = u'\n';
} // namespace

QString CsvReader::normaliseLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QChar CsvReader::detectDelimiter(QStringView text)
{
    const qsizetype end = text.indexOf(kLineFeed);
    const QStringView firstLine = end < 0 ? text : text.first(end);
    const qsizetype commas = firstLine.count(u',');
    const qsizetype semicolons = firstLine.count(u';');
    return semicolons > commas ? QChar(u';') : QChar(u',');
}

QList<QStringList> CsvReader::parse(QStringView text, QChar delimiter)
{
    enum class State
    {
        FieldStart, // nothing of the current field read yet
        Unquoted,   // inside an ordinary field; quotes are content
        Quoted,     // inside a quoted field
        AfterQuote, // just read a quote inside a quoted field: closing, or the first of a pair
    };

    QList<QStringList> rows;
    QStringList row;
    QString field;
    State state = State::FieldStart;
    bool rowStarted = false;

    const auto endField = [&] {
        row.append(field);
        field.clear();
        state = State::FieldStart;
    };
    const auto endRow = [&] {
        endField();
        rows.append(row);
        row.clear();
        rowStarted = false;
    };

    for (const QChar c : text) {
        rowStarted = true;
        switch (state) {
        case State::FieldStart:
            if (c == kQuote) {
                state = State::Quoted;
                break;
            }
            state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted:
            if (c == delimiter)
                endField();
            else if (c == kLineFeed)
                endRow();
            else
                field.append(c);
            break;
        case State::Quoted:
            if (c == kQuote)
                state = State::AfterQuote;
            else
                field.append(c);
            break;
        case State::AfterQuote:
            if (c == kQuote) {
                field.append(kQuote);
                state = State::Quoted;
            } else if (c == delimiter) {
                endField();
            } else if (c == kLineFeed) {
                endRow();
            } else {
                // Malformed: text after the closing quote. Keep it rather than lose the row.
                field.append(c);
                state = State::Unquoted;
            }
            break;
        }
    }
    if (rowStarted)
        endRow();
    return rows;
}
