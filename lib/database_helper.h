#pragma once

// DatabaseHelper: the vault database, one SQLite file "passwords.db".
//
// Where: DatabaseHelper::instance() keeps the file in the per-user data directory
// (QStandardPaths::AppLocalDataLocation, created on demand with mode 0700; the file is
// 0600). Other instances exist only for tests and benchmarks (explicit path).
//
// How to call: every operation returns a QCoro::Task; co_await it on the UI thread. The
// SQLite work runs on the helper's own single worker thread over one connection, so calls
// are serialised and the UI thread never blocks on disk. Failures are thrown from the
// awaited task as AppException (SqliteError, a subclass, carries SQLite's own message:
// "database is locked", "file is not a database", "UNIQUE constraint failed: ...").
// An existing file that cannot be opened or read is reported, never replaced.
// Once an operation's task has completed, its change is on disk (WAL, synchronous=FULL).
//
// Records are QVariantMap from column name to value, values as stored: qint64 for
// INTEGER, QString for TEXT, a null QVariant for NULL.
//   Entry row:      id, uuid, category_id, site, username, password, notes, url,
//                   is_deleted, created_at, updated_at (secret texts encrypted).
//   Category row:   id, uuid, name, icon_name, is_deleted, created_at, updated_at.
//   Entry input:    "site", "username", "password", "notes", "url" (plain texts; missing
//                   or null = ""), "category_id" (integer; missing or null = no category).
//   Entry record / category record: a row whose secret texts are decrypted (notes and url
//                   "" when NULL), see decryptPasswordRow / decryptCategoryRow.
//
// Operations:
//   getAllCategories()              live categories ordered by the stored (encrypted) name
//   getAllPasswords()               live entries in table order
//   loadDecryptedVault(key)         the main screen's load in one awaited batch: all live
//                                   entries and categories decrypted, entries sorted by
//                                   lower-cased site, categories by lower-cased name
//   addCategory(name, key)          → new row id
//   updateCategory(id, name, key)   → rows changed (0 for an unknown id)
//   deleteCategory(id)              soft delete → rows changed
//   addPassword(entry, key)         → new row id
//   updatePassword(id, entry, key)  → rows changed; replaces the five texts and category_id
//   deletePassword(id)              soft delete → rows changed
//   getPasswordChangesSince(since)  entry change records (members: kPasswordChangeMembers,
//                                   is_deleted as bool, category_uuid text or null)
//   getCategoryChangesSince(since)  category rows whose updated_at > since (as text)
//   applyServerChanges(entries, categories)
//                                   merges the sync service's records: categories, then
//                                   entries, each one transaction; newer updated_at wins
//   closeAndDeleteDatabase()        closes the handle and deletes the file and its
//                                   -wal/-shm/-journal companions (the next call recreates)
//
// Every change writes a fresh updated_at (TimeStamp::now()); deletes are soft.

#include "secure_buffer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class FieldCipher;
class QThreadPool;

class DatabaseHelper
{
public:
    using Record = QVariantMap;
    using RecordList = QList<QVariantMap>;

    struct DecryptedVault
    {
        RecordList passwords;  // entry records, sorted by lower-cased site
        RecordList categories; // category records, sorted by lower-cased name
        // Per entry, in the same order: the site and the user name lower-cased, as the
        // main screen sorts and searches them (made here, off the UI thread).
        QList<QString> siteKeys;
        QList<QString> usernameKeys;
    };

    static constexpr int kSchemaVersion = 1;
    static const QString kFileName; // "passwords.db"

    // JSON member order of an entry change record and of a category change record, for
    // callers that write them out in order (QVariantMap iterates alphabetically).
    static const QStringList kPasswordChangeMembers;
    static const QStringList kCategoryChangeMembers;

    // The process-wide instance over defaultDatabasePath().
    static DatabaseHelper &instance();
    // <per-user data directory>/passwords.db
    static QString defaultDatabasePath();

    // An independent helper over another file (tests, benchmarks).
    explicit DatabaseHelper(QString path);
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper &) = delete;
    DatabaseHelper &operator=(const DatabaseHelper &) = delete;

    const QString &databasePath() const { return _path; }

    // Opens the database (creating file and schema) if it is not open yet.
    [[nodiscard]] QCoro::Task<> database();

    [[nodiscard]] QCoro::Task<RecordList> getAllCategories();
    [[nodiscard]] QCoro::Task<RecordList> getAllPasswords();
    [[nodiscard]] QCoro::Task<DecryptedVault> loadDecryptedVault(VaultKey key);

    [[nodiscard]] QCoro::Task<qint64> addCategory(QString name, VaultKey key);
    [[nodiscard]] QCoro::Task<int> updateCategory(qint64 id, QString name, VaultKey key);
    [[nodiscard]] QCoro::Task<int> deleteCategory(qint64 id);

    [[nodiscard]] QCoro::Task<qint64> addPassword(Record entry, VaultKey key);
    [[nodiscard]] QCoro::Task<int> updatePassword(qint64 id, Record entry, VaultKey key);
    [[nodiscard]] QCoro::Task<int> deletePassword(qint64 id);

    [[nodiscard]] QCoro::Task<> closeAndDeleteDatabase();

    [[nodiscard]] QCoro::Task<RecordList> getPasswordChangesSince(QString since);
    [[nodiscard]] QCoro::Task<RecordList> getCategoryChangesSince(QString since);
    [[nodiscard]] QCoro::Task<> applyServerChanges(RecordList entryRecords, RecordList categoryRecords);

    // Row → record with one cipher (reuse it for a batch; one per thread). A site,
    // username or password (name for categories) that is not text throws AppException;
    // a field that does not decrypt becomes CryptoService::kDecryptionFailureText.
    static Record decryptPasswordRow(const Record &row, FieldCipher &cipher);
    static Record decryptCategoryRow(const Record &row, FieldCipher &cipher);

    struct Worker; // the connection and its statements; lives on the worker thread

private:
    QString _path;
    std::shared_ptr<Worker> _worker;
    std::unique_ptr<QThreadPool> _pool;
};
