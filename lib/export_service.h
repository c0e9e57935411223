#pragma once

#include "secure_buffer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

class DatabaseHelper;
class FieldCipher;
class FileDialogs;

// Writes the whole vault, decrypted, as one CSV file that the import reads back: a
// readable backup, or the way to another program. The file holds every password in
// clear, so it is written atomically and readable by the user alone.
class ExportService
{
public:
    static const QString kSaveDialogTitle;  // "Guardar exportación de contraseñas"
    static const QString kProposedFileName; // "kelmora_export.csv"

    // dialogs may be null where no file is ever chosen interactively (the command line).
    explicit ExportService(DatabaseHelper &database, FileDialogs *dialogs = nullptr);

    // The file's text: a header row, then one row per live entry in the database's order.
    [[nodiscard]] QCoro::Task<QString> createCsvExport(VaultKey vaultKey);

    // Asks where to save (file-save dialog) and writes the text there as UTF-8 without a
    // byte-order mark. false when the user cancelled; a file that cannot be written
    // throws AppException (after a debug line), so the user is told.
    [[nodiscard]] QCoro::Task<bool> saveCsvFile(QString csvText);

    // Writes the text to path off the UI thread; throws AppException on failure.
    [[nodiscard]] static QCoro::Task<> writeCsvFile(QString path, QString csvText);

    // Replaces path atomically with bytes, the file readable and writable by the owner
    // only (also when it replaces a file with wider permissions). Throws AppException.
    static void writeExportFile(const QString &path, const QByteArray &bytes);

    // The export text built from stored rows (what createCsvExport does after reading).
    [[nodiscard]] static QString buildCsv(const QList<QVariantMap> &entryRows,
                                          const QList<QVariantMap> &categoryRows, FieldCipher &cipher);

    // The master-password check of the export (and of the command line): the typed text,
    // exactly as typed, derived with the stored master salt and compared with the stored
    // verification hash in constant time. false when salt or hash is missing.
    [[nodiscard]] static QCoro::Task<bool> checkMasterPassword(QString typedPassword);
    // The same check, giving the derived vault key when it passes and null otherwise.
    [[nodiscard]] static QCoro::Task<VaultKey> verifiedVaultKey(QString typedPassword);

private:
    DatabaseHelper &_database;
    FileDialogs *_dialogs;
};
