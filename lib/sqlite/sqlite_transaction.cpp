#include "sqlite/sqlite_transaction.h"

#include "sqlite/sqlite_connection.h"

#include <sqlite3.h>

SqliteTransaction::SqliteTransaction(SqliteConnection &connection)
    : _connection(connection)
{
    _connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteTransaction::~SqliteTransaction()
{
    // A failed COMMIT may already have ended the transaction; only roll back an open one.
    if (!_done && !sqlite3_get_autocommit(_connection.handle()))
        sqlite3_exec(_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    _connection.exec(QStringLiteral("COMMIT"));
    _done = true;
}
