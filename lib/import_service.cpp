/*
 * Reads a CSV file into an import plan on a worker thread, then stores each usable row of that
 * plan as a vault entry, finding or creating its category on the way. loadPlan and categoryLookup
 * run through QtConcurrent; importPasswordsFromCsv awaits them and then each database call in
 * turn, so rows are stored one at a time in file order. Failures thrown as std::exception, whether
 * from reading, parsing or the database, are turned into localized messages in the returned
 * ImportResult instead of leaving the task.
 */
#include "import_service.h"

#include "app_exception.h"
#include "csv/csv_import_rules.h"
#include "csv/file_dialogs.h"
#include "csv/utf8_text.h"
#include "database_helper.h"
#include "field_cipher.h"
#include "l10n/app_localizations.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The file read and parsed off the UI thread. Exceptions do not cross QtConcurrent in a
// usable form, so a failure travels back as its text.
struct LoadedPlan
{
    CsvImportPlan plan;
    // Set only when opening, reading, decoding or parsing threw; the plan is then left
    // default-constructed and must not be used.
    std::optional<QString> error;
};

// Everything derived from std::exception is caught here, including what Utf8Text::decode and
// planCsvImport throw, and is reduced to its errorText.
LoadedPlan loadPlan(const QString &path)
{
    LoadedPlan loaded;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Cannot open the file: %1").arg(file.errorString()));
        const QByteArray bytes = file.readAll();
        // readAll returns whatever it managed to read even when the read fails, so the device
        // error is checked separately; without this a cut-off file would be parsed as if it were
        // complete.
        if (file.error() != QFileDevice::NoError)
            throw AppException(QStringLiteral("Cannot read the file: %1").arg(file.errorString()));
        loaded.plan = planCsvImport(Utf8Text::decode(bytes));
    } catch (const std::exception &e) {
        loaded.error = errorText(e);
    }
    return loaded;
}

// Lower-cased plain name → id; for equal lower-cased names the first one is kept.
QHash<QString, qint64> categoryLookup(const DatabaseHelper::RecordList &rows, const VaultKey &key)
{
    QHash<QString, qint64> lookup;
    // One cipher built from the vault key serves every row.
    FieldCipher cipher(*key);
    for (const QVariantMap &row : rows) {
        // Category names are stored encrypted, so each is decrypted before it is lowered; lookups
        // are then case-insensitive.
        const QString name = cipher.decrypt(row.value(QStringLiteral("name")).toString()).toLower();
        // Example: rows "Work" (id 3) and then "work" (id 7) leave only "work" → 3.
        if (!lookup.contains(name))
            lookup.insert(name, row.value(QStringLiteral("id")).toLongLong());
    }
    return lookup;
}
} // namespace

CsvImportService::CsvImportService(DatabaseHelper &database, FileDialogs *dialogs)
    : _database(database)
    , _dialogs(dialogs)
{}

QCoro::Task<std::optional<QString>> CsvImportService::pickCsvFile()
{
    // Checked before anything else, so a service built without dialogs fails at once and never
    // reaches openFile.
    if (!_dialogs)
        throw AppException(QStringLiteral("No file dialog is available here"));
    co_return co_await _dialogs->openFile(QStringLiteral("csv"));
}

QCoro::Task<ImportResult> CsvImportService::importPasswordsFromCsv(QString filePath, VaultKey vaultKey,
                                                                   const AppLocalizations &localizations)
{
    ImportResult result;
    try {
        // g++ 12 destroys temporaries of a co_await expression twice: name the futures first.
        QFuture<LoadedPlan> reading = QtConcurrent::run(loadPlan, filePath);
        // The coroutine suspends here while the worker thread reads and parses, so the caller's
        // event loop keeps running.
        const LoadedPlan loaded = co_await reading;
        // A file that cannot be opened, read or parsed yields exactly one generic message, with
        // totalRows and importedCount left at 0.
        if (loaded.error) {
            result.messages.append(localizations.importErrorGeneric(*loaded.error));
            co_return result;
        }
        const CsvImportPlan &plan = loaded.plan;
        switch (plan.status) {
        case CsvImportPlan::Status::CompletelyEmpty:
            result.messages.append(localizations.importErrorCsvCompletelyEmpty());
            co_return result;
        case CsvImportPlan::Status::EmptyOrHeaderOnly:
            result.messages.append(localizations.importErrorCsvEmptyOrHeaderOnly());
            co_return result;
        case CsvImportPlan::Status::MissingRequiredColumns:
            // totalRows is reported even though nothing is stored, so the result shows how many
            // rows were left out.
            result.totalRows = plan.totalRows;
            result.messages.append(localizations.importErrorMissingRequiredColumns());
            co_return result;
        case CsvImportPlan::Status::Ready:
            result.totalRows = plan.totalRows;
            break;
        }

        // Categories are read once, before the loop; the hash built from them is then updated in
        // place as new categories are created.
        const DatabaseHelper::RecordList existing = co_await _database.getAllCategories();
        // Decrypting every category name runs off the calling thread, like the file reading.
        QFuture<QHash<QString, qint64>> lookup = QtConcurrent::run(categoryLookup, existing, vaultKey);
        QHash<QString, qint64> categories = co_await lookup;

        const QString defaultSite = localizations.importDefaultSiteName();
        for (const CsvNumberedRow &row : plan.dataRows) {
            const CsvRowReading reading = readCsvRow(row.fields, plan.columns, defaultSite);
            if (reading.kind == CsvRowReading::Kind::TooShort) {
                result.messages.append(localizations.importErrorRowSkippedFormat(row.number));
                continue;
            }
            if (reading.kind == CsvRowReading::Kind::Empty) {
                result.messages.append(localizations.importErrorRowSkippedEmpty(row.number));
                continue;
            }

            QVariant categoryId;
            // An empty category value leaves categoryId as a null QVariant, so the entry is stored
            // without a category.
            if (!reading.categoryValue.isEmpty()) {
                const QString name = csvCategoryName(reading.categoryValue);
                // Example: rows with "Bank" and then "bank" both map to "bank"; the first one
                // creates the category and the second reuses its id.
                const QString lookupName = name.toLower();
                const auto found = categories.constFind(lookupName);
                if (found != categories.constEnd()) {
                    categoryId = *found;
                } else {
                    try {
                        const qint64 id = co_await _database.addCategory(name, vaultKey);
                        // Only a category that was actually created is remembered; a failed
                        // creation is not inserted, which is why a later row with the same name
                        // tries again.
                        categories.insert(lookupName, id);
                        categoryId = id;
                    } catch (const std::exception &) {
                        // The entry is still worth keeping; a later row with this name tries again.
                        result.messages.append(
                            localizations.importErrorCannotCreateCategory(row.number, name));
                    }
                }
            }

            QVariantMap entry;
            entry.insert(QStringLiteral("site"), reading.site);
            entry.insert(QStringLiteral("username"), reading.username);
            entry.insert(QStringLiteral("password"), reading.password);
            entry.insert(QStringLiteral("url"), reading.url);
            entry.insert(QStringLiteral("notes"), reading.notes);
            entry.insert(QStringLiteral("category_id"), categoryId);
            // A failed save adds one message naming the row and leaves importedCount unchanged, so
            // importedCount counts only the entries that were stored.
            try {
                (void)co_await _database.addPassword(std::move(entry), vaultKey);
                ++result.importedCount;
            } catch (const std::exception &e) {
                result.messages.append(localizations.importErrorRowDbSave(row.number, errorText(e)));
            }
        }
    } catch (const std::exception &e) {
        // Reached for failures outside the per-row handlers, such as reading the categories; the
        // import stops, but the entries stored so far stay and are still counted.
        result.messages.append(localizations.importErrorGeneric(errorText(e)));
    }
    co_return result;
}
