#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement. Move-only; finalised on destruction.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3 *db, sqlite3_stmt *stmt) noexcept
        : _db(db)
        , _stmt(stmt)
    {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are 1-based, as in SQLite. A null QVariant binds NULL; booleans bind 0/1;
    // integers, doubles and texts bind as such. Other types (lists, maps) throw AppException.
    void bind(int index, const QVariant &value);
    void bindText(int index, const QString &value);
    void bindInt(int index, qint64 value);
    void bindNull(int index);

    // Advances to the next row: true when a row is available, false when done. Throws SqliteError.
    bool step();
    // Runs a statement that returns no rows to completion.
    void run();
    // Makes the statement reusable and clears its bindings.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The stored value with its storage class: NULL → null QVariant, INTEGER → qint64,
    // REAL → double, TEXT → QString, BLOB → QByteArray.
    QVariant value(int column) const;
    QString text(int column) const;
    // The column as UTF-8 text bytes, without a copy: valid until the next step() or reset().
    QByteArrayView textBytes(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;
    bool isText(int column) const;

    bool isValid() const noexcept { return _stmt != nullptr; }

private:
    void finalize() noexcept;

    sqlite3 *_db = nullptr;
    sqlite3_stmt *_stmt = nullptr;
};
