#pragma once

#include <QString>

#include <memory>

struct sqlite3;
class SqliteStatement;

// One open SQLite database. Move-only; closes the handle on destruction. Not thread-safe:
// the owner serialises every use (DatabaseHelper keeps it on one worker thread).
class SqliteConnection
{
public:
    // Opens `path` read-write, creating it when missing. Throws SqliteError.
    explicit SqliteConnection(const QString &path);
    ~SqliteConnection();
    SqliteConnection(SqliteConnection &&other) noexcept;
    SqliteConnection &operator=(SqliteConnection &&other) noexcept;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Runs one or more statements without parameters or results. Throws SqliteError.
    void exec(const QString &sql);
    // Prepares one statement. Throws SqliteError.
    [[nodiscard]] SqliteStatement prepare(const QString &sql);
    // First column of the first row of `sql` as text (for PRAGMAs); empty when no row.
    [[nodiscard]] QString queryText(const QString &sql);
    [[nodiscard]] qint64 queryInt(const QString &sql);

    [[nodiscard]] qint64 lastInsertRowId() const;
    [[nodiscard]] int changes() const;

    // Closes now and reports a failure (a statement still open, ...) instead of hiding it.
    void close();
    bool isOpen() const noexcept { return _db != nullptr; }

    sqlite3 *handle() const noexcept { return _db; }

    // Throws SqliteError with SQLite's message for `db` when `rc` is an error code.
    static void check(sqlite3 *db, int rc);

private:
    sqlite3 *_db = nullptr;
};
