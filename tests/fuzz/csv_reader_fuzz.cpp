// libFuzzer target for the CSV reader and the import rules: any bytes a user might pick
// must neither crash the import nor break the reader's promises.
#include "csv/csv_import_rules.h"
#include "csv/csv_reader.h"
#include "csv/csv_writer.h"
#include "csv/utf8_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever the reader makes of a text, writing those rows and reading them back must
// give the same rows, except that reading turns each "\r\n" inside a value into "\n"
// once more (one pass, as on the first read: "\r\r\n" stays "\r\n" the first time). A
// final row of one empty field writes as nothing.
void checkRoundTrip(const QString &text)
{
    QList<QStringList> rows = CsvReader::parse(text, QChar(u','));
    for (const QStringList &row : rows)
        check(!row.isEmpty());
    const QString written = CsvWriter::write(rows);
    QList<QStringList> again = CsvReader::parse(CsvReader::normaliseLineEnds(written), QChar(u','));
    if (!rows.isEmpty() && rows.last() == QStringList{QString()})
        rows.removeLast();
    for (QStringList &row : rows) {
        for (QString &value : row)
            value = CsvReader::normaliseLineEnds(value);
    }
    check(again == rows);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (Utf8Text::firstInvalidOffset(bytes) >= 0)
        return 0;
    const QString text = QString::fromUtf8(bytes);

    const CsvImportPlan plan = planCsvImport(text);
    check(plan.totalRows >= 0);
    if (plan.status == CsvImportPlan::Status::Ready) {
        check(plan.dataRows.size() == plan.totalRows);
        int previous = 1;
        for (const CsvNumberedRow &row : plan.dataRows) {
            check(row.number == previous + 1);
            previous = row.number;
            const CsvRowReading reading = readCsvRow(row.fields, plan.columns, QStringLiteral("default"));
            if (reading.kind == CsvRowReading::Kind::Entry) {
                check(!reading.site.isEmpty());
                (void)csvCategoryName(reading.categoryValue);
            }
        }
    }
    checkRoundTrip(CsvReader::normaliseLineEnds(text));
    return 0;
}
