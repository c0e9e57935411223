#pragma once

class SqliteConnection;

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() was called.
// IMMEDIATE takes the write lock up front, so a busy database fails (after the busy
// timeout) before any work is done rather than half-way through.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    void commit();

private:
    SqliteConnection &_connection;
    bool _done = false;
};
