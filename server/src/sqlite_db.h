// A small RAII layer over the SQLite C API for the sync server. It is independent of the app's
// Qt-based database code on purpose: the server must build and run without Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kelmora::server {

class SqliteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SqliteStatement;

class SqliteDatabase
{
public:
    // Opens (and creates when missing) a database file. A new file is created readable by the
    // owner alone because it holds vault data, even if encrypted.
    explicit SqliteDatabase(const std::string &path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    void exec(const std::string &sql);
    [[nodiscard]] SqliteStatement prepare(std::string_view sql);
    [[nodiscard]] int64_t lastInsertRowId() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&) = delete;
    SqliteStatement(const SqliteStatement &) = delete;

    // Parameters are 1-based, as in SQLite.
    SqliteStatement &bind(int index, int64_t value);
    SqliteStatement &bind(int index, std::string_view value);
    SqliteStatement &bindBlob(int index, std::string_view bytes);
    SqliteStatement &bindOptional(int index, const std::optional<std::string> &value);
    SqliteStatement &bindNull(int index);

    // Returns true while a row is available.
    [[nodiscard]] bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    [[nodiscard]] int64_t columnInt(int column) const;
    [[nodiscard]] std::string columnText(int column) const;
    [[nodiscard]] std::optional<std::string> columnOptionalText(int column) const;
    [[nodiscard]] bool columnIsNull(int column) const;

private:
    void check(int rc, const char *what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Commits on commit(); rolls back when left without committing (an exception on the way).
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase &db, bool immediate = true);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;
    void commit();

private:
    SqliteDatabase &m_db;
    bool m_open = true;
};

} // namespace kelmora::server
