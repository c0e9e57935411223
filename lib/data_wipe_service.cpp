/*
 * Clears the preference store, then closes and deletes the database, using the injected helper or
 * else the shared instance.
 */
#include "data_wipe_service.h"

#include "database_helper.h"
#include "preference_store.h"

DataWipeService::DataWipeService(DatabaseHelper *database)
    : _database(database)
{}

QCoro::Task<> DataWipeService::wipeAllData()
{
    PreferenceStore *store = co_await PreferenceStore::instance();
    co_await store->clear();
    DatabaseHelper &database = _database ? *_database : DatabaseHelper::instance();
    co_await database.closeAndDeleteDatabase();
}
