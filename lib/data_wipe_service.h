#pragma once

#include <QCoro/QCoroTask>

class DatabaseHelper;

// Removes the vault from this machine: every preference, then the database file with its
// companions. Afterwards the machine is in the first-start state. Does not navigate.
// Stateless; callers make one when they need it.
class DataWipeService
{
public:
    // `database` defaults to DatabaseHelper::instance(); tests pass their own.
    explicit DataWipeService(DatabaseHelper *database = nullptr);

    // Clears the preference store, then DatabaseHelper::closeAndDeleteDatabase(). A failure
    // of either step ends the wipe and reaches the caller; a later wipe repeats both.
    [[nodiscard]] QCoro::Task<> wipeAllData();

private:
    DatabaseHelper *_database;
};
