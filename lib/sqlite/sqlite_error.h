#pragma once

#include "app_exception.h"

// A failure reported by SQLite. The message is SQLite's own text (sqlite3_errmsg), so the
// user sees what really went wrong ("database is locked", "file is not a database", ...).
class SqliteError : public AppException
{
public:
    SqliteError(int code, QString message)
        : AppException(std::move(message))
        , _code(code)
    {}

    // The extended result code (SQLITE_BUSY, SQLITE_NOTADB, SQLITE_CONSTRAINT_UNIQUE, ...).
    int code() const noexcept { return _code; }

private:
    int _code;
};
