/*
 * Turns rows of text into CSV. write joins rows with "\r\n", appendRow joins fields with ",", and
 * appendField quotes a field only when needsQuoting finds a comma, quote, carriage return or line
 * feed in it.
 */
#include "csv/csv_writer.h"

bool CsvWriter::needsQuoting(QStringView field)
{
    for (const QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

void CsvWriter::appendField(QString &out, QStringView field)
{
    if (!needsQuoting(field)) {
        out.append(field);
        return;
    }
    out.append(u'"');
    for (const QChar c : field) {
        // Each quote inside a quoted field is doubled, so a"b is written as "a""b".
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
}

void CsvWriter::appendRow(QString &out, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out.append(u',');
        appendField(out, fields[i]);
    }
}

QString CsvWriter::write(const QList<QStringList> &rows)
{
    QString out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out.append(QStringLiteral("\r\n"));
        appendRow(out, rows[i]);
    }
    return out;
}
