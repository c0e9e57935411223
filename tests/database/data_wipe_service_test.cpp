/*
 * Checks that DataWipeService clears stored preferences and removes the vault database together
 * with its companion files, and that a second wipe also completes. The fixture points HOME at a
 * subdirectory of the test's temporary directory before resetting the preference store singleton,
 * so the store's file lives there. TearDown resets the singleton again so no later test sees this
 * store. After the wipe, the test rebuilds the store from disk to confirm the cleared state was
 * persisted.
 */
#include "database/database_test_support.h"

#include "data_wipe_service.h"
#include "preference_keys.h"
#include "preference_store.h"

#include <QFileInfo>

class DataWipeTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so the fixture's directory, helper and key are ready before
        // HOME is pointed below that directory.
        DatabaseTest::SetUp();
        // The preference store lives below HOME (test mode); keep it in this test's directory.
        qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
        PreferenceStore::resetForTests();
    }
    void TearDown() override { PreferenceStore::resetForTests(); }
};

TEST_F(DataWipeTest, RemovesEveryPreferenceAndTheDatabaseAndCanRepeat)
{
    PreferenceStore *store = await(PreferenceStore::instance());
    await(store->setBool(PreferenceKeys::isSetupComplete, true));
    await(store->setString(PreferenceKeys::deviceId, QStringLiteral("device")));
    await(store->setInt(PreferenceKeys::autoLockMinutes, 3));
    await(helper->addPassword({{QStringLiteral("site"), QStringLiteral("s")}}, key));

    // The service gets a plain pointer, and the fixture's unique_ptr keeps ownership of the
    // helper.
    DataWipeService wipe(helper.get());
    await(wipe.wipeAllData());
    EXPECT_FALSE(store->getBool(PreferenceKeys::isSetupComplete).has_value());
    EXPECT_FALSE(store->getString(PreferenceKeys::deviceId).has_value());
    EXPECT_FALSE(store->getInt(PreferenceKeys::autoLockMinutes).has_value());
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(path + QLatin1String(suffix))) << suffix;

    // A wipe with nothing left to remove must still finish without throwing.
    await(wipe.wipeAllData());
    // The store reopened from disk agrees: the next start is a first start.
    PreferenceStore::resetForTests();
    EXPECT_FALSE(await(PreferenceStore::instance())->getBool(PreferenceKeys::isSetupComplete).has_value());
    // After the wipe, the helper's next read starts from an empty database.
    EXPECT_TRUE(await(helper->getAllPasswords()).isEmpty());
}
