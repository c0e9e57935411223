#pragma once

#include "secure_buffer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class AppLocalizations;
class DatabaseHelper;
class FileDialogs;

// What one import did.
struct ImportResult
{
    int totalRows = 0;     // non-blank rows of the file minus the header
    int importedCount = 0; // entries stored
    QStringList messages;  // one catalogue text per skipped or failed row, or why the import stopped
};

// Adds entries to the vault from another password manager's (or a spreadsheet's) CSV
// file. It never stops at a bad row and never fails towards its caller: every problem
// becomes a message in the result. Each entry and each new category is its own durable
// write, so what was stored before a failure stays stored.
class CsvImportService
{
public:
    // dialogs may be null where no file is ever picked (the command line).
    explicit CsvImportService(DatabaseHelper &database, FileDialogs *dialogs = nullptr);

    // The file-open dialog, filtered to "csv"; none when cancelled. Throws AppException
    // when this service was made without dialogs.
    [[nodiscard]] QCoro::Task<std::optional<QString>> pickCsvFile();

    // localizations gives every message and the default site name; it must outlive the
    // returned task (the screen hands in a catalogue of its own for that reason).
    [[nodiscard]] QCoro::Task<ImportResult> importPasswordsFromCsv(QString filePath, VaultKey vaultKey,
                                                                   const AppLocalizations &localizations);

private:
    DatabaseHelper &_database;
    FileDialogs *_dialogs;
};
