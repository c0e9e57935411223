/*
 * Reads every entry and category from the database, decrypts them on a worker thread with the
 * vault key and lays them out as CSV text. A second step asks for a path and writes that text as
 * UTF-8, again off the calling thread. Failures on worker threads travel back as text and are
 * thrown as AppException on the awaiting side. The master-password check derives a key from the
 * typed password and the stored salt, and accepts it only when its verification hash matches the
 * stored one; that key is what createCsvExport needs.
 */
#include "export_service.h"

#include "app_exception.h"
#include "crypto_service.h"
#include "csv/csv_writer.h"
#include "csv/file_dialogs.h"
#include "database_helper.h"
#include "field_cipher.h"
#include "preference_keys.h"
#include "preference_store.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QHash>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/crypto.h>

namespace {
// The text travels back from the worker thread as a value or as the failure's text.
struct Outcome
{
    QString value;
    std::optional<QString> error;
};

// A null column gives an empty cell; anything else goes to the cipher, whose failure text then
// lands in the cell rather than stopping the export.
QString decryptedOrEmpty(const QVariant &stored, FieldCipher &cipher)
{
    if (stored.isNull())
        return {};
    return cipher.decrypt(stored.toString());
}

// Ids are compared as text, so a category id held as the number 5 still matches a category_id read
// as "5".
QString idKey(const QVariant &id)
{
    return id.toString();
}
} // namespace

const QString ExportService::kSaveDialogTitle = QStringLiteral("Guardar exportación de contraseñas");
const QString ExportService::kProposedFileName = QStringLiteral("kelmora_export.csv");

ExportService::ExportService(DatabaseHelper &database, FileDialogs *dialogs)
    : _database(database)
    , _dialogs(dialogs)
{}

QString ExportService::buildCsv(const QList<QVariantMap> &entryRows, const QList<QVariantMap> &categoryRows,
                                FieldCipher &cipher)
{
    // A repeated category id keeps the name from its last row.
    QHash<QString, QString> categoryNames;
    for (const QVariantMap &category : categoryRows)
        categoryNames.insert(idKey(category.value(QStringLiteral("id"))),
                             decryptedOrEmpty(category.value(QStringLiteral("name")), cipher));

    QString out;
    CsvWriter::appendRow(out,
                         {QStringLiteral("site"), QStringLiteral("url"), QStringLiteral("username"),
                          QStringLiteral("password"), QStringLiteral("notes"), QStringLiteral("category")});
    for (const QVariantMap &entry : entryRows) {
        const QVariant categoryId = entry.value(QStringLiteral("category_id"));
        // An entry without a category, or pointing at an id with no category row, gets an empty
        // category cell.
        const QString category =
            categoryId.isNull() ? QString() : categoryNames.value(idKey(categoryId), QString());
        // The CRLF goes before each entry row, so the text ends without a line break.
        out.append(QStringLiteral("\r\n"));
        CsvWriter::appendRow(out, {decryptedOrEmpty(entry.value(QStringLiteral("site")), cipher),
                                   decryptedOrEmpty(entry.value(QStringLiteral("url")), cipher),
                                   decryptedOrEmpty(entry.value(QStringLiteral("username")), cipher),
                                   decryptedOrEmpty(entry.value(QStringLiteral("password")), cipher),
                                   decryptedOrEmpty(entry.value(QStringLiteral("notes")), cipher), category});
    }
    return out;
}

QCoro::Task<QString> ExportService::createCsvExport(VaultKey vaultKey)
{
    const DatabaseHelper::RecordList entries = co_await _database.getAllPasswords();
    const DatabaseHelper::RecordList categories = co_await _database.getAllCategories();
    // g++ 12 destroys temporaries of a co_await expression twice: name the future first.
    QFuture<Outcome> future = QtConcurrent::run([entries, categories, vaultKey] {
        Outcome result;
        try {
            FieldCipher cipher(*vaultKey);
            result.value = buildCsv(entries, categories, cipher);
        } catch (const std::exception &e) {
            result.error = errorText(e);
        }
        return result;
    });
    const Outcome outcome = co_await future;
    if (outcome.error)
        throw AppException(*outcome.error);
    co_return outcome.value;
}

void ExportService::writeExportFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes into a temporary file and only commit() replaces path, so every early throw
    // leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppException(file.errorString());
    // The temporary file is already private; this keeps a replaced file's wider mode
    // from being carried over to the export.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppException(file.errorString());
    // A short write counts as a failure too, not only a negative result.
    if (file.write(bytes) != bytes.size())
        throw AppException(file.errorString());
    if (!file.commit())
        throw AppException(file.errorString());
}

QCoro::Task<> ExportService::writeCsvFile(QString path, QString csvText)
{
    QFuture<std::optional<QString>> future = QtConcurrent::run([path, csvText]() -> std::optional<QString> {
        QByteArray bytes = csvText.toUtf8();
        std::optional<QString> failure;
        try {
            writeExportFile(path, bytes);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Every password of the vault is in this buffer.
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
        return failure;
    });
    const std::optional<QString> error = co_await future;
    if (error)
        throw AppException(*error);
}

QCoro::Task<bool> ExportService::saveCsvFile(QString csvText)
{
    // Checked before the dialog is shown, so a service built without dialogs fails at once.
    if (!_dialogs)
        throw AppException(QStringLiteral("No file dialog is available here"));
    QCoro::Task<std::optional<QString>> asking =
        _dialogs->saveFile(kSaveDialogTitle, kProposedFileName, QStringLiteral("csv"));
    const std::optional<QString> path = co_await asking;
    if (!path)
        co_return false;
    try {
        QCoro::Task<> writing = writeCsvFile(*path, std::move(csvText));
        co_await writing;
    } catch (const AppException &e) {
        qDebug().noquote() << QStringLiteral("Error al escribir el archivo: ") + e.message();
        throw;
    }
    co_return true;
}

QCoro::Task<bool> ExportService::checkMasterPassword(QString typedPassword)
{
    // A non-null key is the only sign of success; the key itself is dropped here.
    co_return (co_await verifiedVaultKey(std::move(typedPassword))) != nullptr;
}

QCoro::Task<VaultKey> ExportService::verifiedVaultKey(QString typedPassword)
{
    PreferenceStore *store = co_await PreferenceStore::instance();
    const std::optional<QString> salt = store->getString(PreferenceKeys::masterSalt);
    const std::optional<QString> storedHash = store->getString(PreferenceKeys::masterHash);
    if (!salt || !storedHash)
        co_return VaultKey();
    CryptoService crypto;
    const VaultKey key = co_await crypto.deriveKeyFromPassword(std::move(typedPassword),
                                                               QByteArray::fromBase64(salt->toLatin1()));
    const QByteArray hash = co_await crypto.hashKeyForVerification(key);
    // The stored hash is kept in its Base64 form, so the fresh hash is encoded the same way before
    // the two texts are compared.
    if (!CryptoService::constantTimeEquals(hash.toBase64(), storedHash->toUtf8()))
        co_return VaultKey();
    co_return key;
}
