/*
 * Wraps one raw sqlite3 handle. The constructor opens it with extended result codes, exec, prepare
 * and the query helpers run SQL on it, and check turns each SQLite failure into a SqliteError.
 * Statements from prepare share the handle. close() fails while any of them is unfinalised, while
 * the destructor and move assignment use sqlite3_close_v2, which defers the close until they are
 * finalised.
 */
#include "sqlite/sqlite_connection.h"

#include "sqlite/sqlite_error.h"
#include "sqlite/sqlite_statement.h"

#include <sqlite3.h>

#include <utility>

void SqliteConnection::check(sqlite3 *db, int rc)
{
    // SQLITE_ROW and SQLITE_DONE are normal step results, so step codes can pass through check
    // without a throw.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError(db ? sqlite3_extended_errcode(db) : rc, QString::fromUtf8(message));
}

SqliteConnection::SqliteConnection(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc =
        sqlite3_open_v2(utf8.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 hands back a handle even on failure; it carries the message.
        const QString message =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        // The handle returned on failure still has to be released before throwing.
        sqlite3_close_v2(db);
        throw SqliteError(code, message);
    }
    // Later errors then carry extended codes such as SQLITE_CONSTRAINT_UNIQUE instead of plain
    // SQLITE_CONSTRAINT.
    sqlite3_extended_result_codes(db, 1);
    _db = db;
}

SqliteConnection::~SqliteConnection()
{
    if (_db)
        sqlite3_close_v2(_db);
}

SqliteConnection::SqliteConnection(SqliteConnection &&other) noexcept
    : _db(std::exchange(other._db, nullptr))
{}

SqliteConnection &SqliteConnection::operator=(SqliteConnection &&other) noexcept
{
    if (this != &other) {
        if (_db)
            sqlite3_close_v2(_db);
        _db = std::exchange(other._db, nullptr);
    }
    return *this;
}

void SqliteConnection::exec(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // sqlite3_exec allocates the error text, so it is copied into a QString before it is
        // freed.
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw SqliteError(sqlite3_extended_errcode(_db), message);
    }
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    check(_db, sqlite3_prepare_v3(_db, utf8.constData(), static_cast<int>(utf8.size()),
                                  SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
    return SqliteStatement(_db, stmt);
}

QString SqliteConnection::queryText(const QString &sql)
{
    SqliteStatement statement = prepare(sql);
    return statement.step() ? statement.text(0) : QString();
}

qint64 SqliteConnection::queryInt(const QString &sql)
{
    SqliteStatement statement = prepare(sql);
    // No row gives 0, the same as a stored 0 or NULL, so callers cannot tell these apart.
    return statement.step() ? statement.integer(0) : 0;
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(_db);
}

void SqliteConnection::close()
{
    if (!_db)
        return;
    // Plain sqlite3_close returns SQLITE_BUSY while statements are unfinalised; check then throws
    // before _db is cleared, so the connection stays open.
    const int rc = sqlite3_close(_db);
    if (rc != SQLITE_OK)
        check(_db, rc); // the handle stays open and usable; the caller learns why
    _db = nullptr;
}
