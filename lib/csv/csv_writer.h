#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The writer of export files: "," between fields, "\r\n" between rows and none after
// the last, and a field put in double quotes (its quotes doubled) only when it holds a
// comma, a double quote, a carriage return or a line feed; every other field, the
// empty one included, is written as it is. Encoding is the caller's (UTF-8, no BOM).
class CsvWriter
{
public:
    [[nodiscard]] static QString write(const QList<QStringList> &rows);

    // Appends one row (without a line break) to out.
    static void appendRow(QString &out, const QStringList &fields);
    static void appendField(QString &out, QStringView field);

    [[nodiscard]] static bool needsQuoting(QStringView field);
};
