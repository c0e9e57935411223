/*
 * Wraps one SQLite connection, its prepared statements and its transactions in RAII types that
 * throw SqliteError on failure. SqliteDatabase opens the file and hands out SqliteStatement
 * objects through prepare. A statement is bound, stepped, then reset before it is used again.
 * SqliteTransaction issues BEGIN when built and ROLLBACK when destroyed, unless commit ran first.
 */
#include "sqlite_db.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kelmora::server {

namespace {

// Opening the file here before SQLite does is what gives a new file mode 0600; SQLite would
// otherwise create it with its own default mode.
void createPrivateFile(const std::string &path)
{
    // O_EXCL: only a file made here gets its mode set; an existing one keeps the mode its owner chose.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // EEXIST is the normal case for an existing database and falls through; any other error, such
    // as a missing directory, throws.
    if (errno != EEXIST) {
        throw SqliteError("cannot create database file " + path + ": " + std::strerror(errno));
    }
}

} // namespace

SqliteDatabase::SqliteDatabase(const std::string &path)
{
    // An in-memory database has no file to create.
    if (path != ":memory:") {
        createPrivateFile(path);
    }
    // FULLMUTEX opens the connection in serialized mode, so SQLite itself locks around every call
    // on this handle.
    const int rc = sqlite3_open_v2(
        path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that carries the error text, and it must be
        // closed; without a handle only the code's generic text is available.
        std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw SqliteError("cannot open database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Another connection holding a lock makes calls wait up to 10,000 ms before they fail with a
    // busy error.
    sqlite3_busy_timeout(m_db, 10000);
}

SqliteDatabase::~SqliteDatabase()
{
    // close_v2 defers the real close while statements are still unfinalized instead of failing.
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::exec(const std::string &sql)
{
    char *error = nullptr;
    // sqlite3_exec runs every statement in the text, which the multi-statement migration scripts
    // need; its error text must be released with sqlite3_free.
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError("database error: " + message);
    }
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql)
{
    return SqliteStatement(m_db, sql);
}

int64_t SqliteDatabase::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteDatabase::changes() const
{
    return sqlite3_changes(m_db);
}

SqliteStatement::SqliteStatement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    // The explicit length means the text needs no terminating NUL; only the first statement in it
    // is compiled.
    check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr), "prepare");
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    // The moved-from statement's destructor then finalizes a null pointer, which SQLite ignores,
    // so the statement is finalized once.
    other.m_stmt = nullptr;
}

void SqliteStatement::check(int rc, const char *what) const
{
    if (rc != SQLITE_OK) {
        throw SqliteError(std::string("database error (") + what + "): " + sqlite3_errmsg(m_db));
    }
}

SqliteStatement &SqliteStatement::bind(int index, int64_t value)
{
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may end right after the
    // call.
    check(sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
          "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, std::string_view bytes)
{
    check(sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bindOptional(int index, const std::optional<std::string> &value)
{
    return value ? bind(index, std::string_view(*value)) : bindNull(index);
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // Any result other than a row or the end, such as a constraint violation or busy timeout,
    // throws with the connection's message.
    throw SqliteError(std::string("database error (step): ") + sqlite3_errmsg(m_db));
}

void SqliteStatement::run()
{
    while (step()) {
    }
    // Resetting and clearing bindings after each run lets one prepared statement be reused in a
    // loop, but every parameter must be bound again each time.
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    // Parameters left unbound after this are NULL.
    sqlite3_clear_bindings(m_stmt);
}

int64_t SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string SqliteStatement::columnText(int column) const
{
    // The text is fetched before its byte count, as SQLite requires for the count to be the UTF-8
    // length. A NULL column comes back as an empty string.
    const auto *text = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text != nullptr ? std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(size))
                           : std::string();
}

std::optional<std::string> SqliteStatement::columnOptionalText(int column) const
{
    if (columnIsNull(column)) {
        return std::nullopt;
    }
    return columnText(column);
}

bool SqliteStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteDatabase &db, bool immediate)
    : m_db(db)
{
    // IMMEDIATE takes the write lock at BEGIN, so a competing writer waits under the busy timeout
    // here instead of failing partway through the transaction.
    m_db.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction()
{
    // A transaction left without commit, by an early return or an exception, is rolled back here.
    if (m_open) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
            // Nothing more can be done; SQLite rolls back on close anyway.
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    // m_open is cleared only after COMMIT succeeds, so a failed COMMIT still leads to the ROLLBACK
    // in the destructor.
    m_open = false;
}

} // namespace kelmora::server
