/*
 * Owns one prepared statement plus the connection handle it came from, which is used only to turn
 * result codes into SqliteError through SqliteConnection::check. Use follows a fixed order: bind
 * parameters, step until it returns false (or call run), read columns while a row is current, then
 * reset to bind again. The destructor and move assignment finalise the statement. Values cross as
 * QVariant in bind and value, mapped to SQLite's storage classes.
 */
#include "sqlite/sqlite_statement.h"

#include "sqlite/sqlite_connection.h"
#include "sqlite/sqlite_error.h"

#include <sqlite3.h>

#include <utility>

SqliteStatement::~SqliteStatement()
{
    finalize();
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : _db(std::exchange(other._db, nullptr))
    , _stmt(std::exchange(other._stmt, nullptr))
{}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held before is finalised first so assignment does not leak it.
        finalize();
        _db = std::exchange(other._db, nullptr);
        _stmt = std::exchange(other._stmt, nullptr);
    }
    return *this;
}

void SqliteStatement::finalize() noexcept
{
    if (_stmt)
        sqlite3_finalize(_stmt);
    // Clearing the pointer makes a second finalize, such as the destructor after a move, do
    // nothing.
    _stmt = nullptr;
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    // Null is tested before the type, so a null QVariant of any type binds NULL.
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        bindInt(index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        bindInt(index, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        // When the conversion to qint64 reports failure, nothing is bound and AppException is
        // thrown.
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            throw AppException(QStringLiteral("Integer value out of range"));
        bindInt(index, number);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        SqliteConnection::check(_db, sqlite3_bind_double(_stmt, index, value.toDouble()));
        return;
    case QMetaType::QString:
        bindText(index, value.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        SqliteConnection::check(_db, sqlite3_bind_blob(_stmt, index, bytes.constData(),
                                                       static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return;
    }
    default:
        throw AppException(QStringLiteral("Invalid argument %1 with type %2")
                               .arg(index)
                               .arg(QString::fromLatin1(value.typeName())));
    }
}

void SqliteStatement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // Passing the byte length also keeps embedded NUL characters in the text.
    SqliteConnection::check(_db, sqlite3_bind_text(_stmt, index, utf8.constData(),
                                                   static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
}

void SqliteStatement::bindInt(int index, qint64 value)
{
    SqliteConnection::check(_db, sqlite3_bind_int64(_stmt, index, value));
}

void SqliteStatement::bindNull(int index)
{
    SqliteConnection::check(_db, sqlite3_bind_null(_stmt, index));
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_reset returns the same error and leaves the statement reusable.
    sqlite3_reset(_stmt);
    SqliteConnection::check(_db, rc);
    return false;
}

void SqliteStatement::run()
{
    // Any rows produced are discarded; an error still throws from step.
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(_stmt);
    // reset alone keeps the old bindings; clearing them sets every parameter back to NULL for the
    // next use.
    sqlite3_clear_bindings(_stmt);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(_stmt);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(_stmt, column));
}

QVariant SqliteStatement::value(int column) const
{
    switch (sqlite3_column_type(_stmt, column)) {
    case SQLITE_INTEGER:
        // SQLite types each value separately, so the same column can give a different QVariant
        // type on each row.
        return QVariant(static_cast<qint64>(sqlite3_column_int64(_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(_stmt, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(_stmt, column);
        // The blob pointer is fetched before its length, as SQLite requires; the QByteArray copies
        // the data so it outlives the row.
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(_stmt, column)));
    }
    default:
        return QVariant();
    }
}

QString SqliteStatement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(_stmt, column));
}

QByteArrayView SqliteStatement::textBytes(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, column));
    return QByteArrayView(data, sqlite3_column_bytes(_stmt, column));
}

qint64 SqliteStatement::integer(int column) const
{
    // NULL reads as 0, so isNull is needed wherever 0 is a meaningful value.
    return sqlite3_column_int64(_stmt, column);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

bool SqliteStatement::isText(int column) const
{
    return sqlite3_column_type(_stmt, column) == SQLITE_TEXT;
}
