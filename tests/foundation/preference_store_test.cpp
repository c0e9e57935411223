// The preference store against real files in QStandardPaths' test location.
#include "app_exception.h"
#include "preference_keys.h"
#include "preference_store.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using kelmora_test::awaitTask;

namespace {

QString storeDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString storeFile()
{
    return QDir(storeDirectory()).filePath(QStringLiteral("preferences.json"));
}

void writeRaw(const QByteArray &bytes)
{
    QDir().mkpath(storeDirectory());
    QFile file(storeFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readRaw()
{
    QFile file(storeFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts from a fresh process-wide store and no file, as on a new machine.
class PreferenceStoreTest : public ::testing::Test
{
protected:
    // Other test programs may use the shared test-mode location at the same time (ctest
    // -j): this one removes its folder, so it works below a home of its own.
    static void SetUpTestSuite()
    {
        home = new QTemporaryDir;
        qputenv("HOME", home->path().toUtf8());
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }
    static inline QTemporaryDir *home = nullptr;

    void SetUp() override
    {
        PreferenceStore::resetForTests();
        QDir(storeDirectory()).removeRecursively();
    }
    void TearDown() override
    {
        PreferenceStore::resetForTests();
        QDir(storeDirectory()).removeRecursively();
    }
    static PreferenceStore *open() { return awaitTask(PreferenceStore::instance()); }
};

} // namespace

TEST_F(PreferenceStoreTest, FreshMachineIsEmptyAndCreatesNoFile)
{
    PreferenceStore *store = open();
    EXPECT_EQ(store->getBool(PreferenceKeys::isSetupComplete), std::nullopt);
    EXPECT_EQ(store->getString(PreferenceKeys::masterSalt), std::nullopt);
    EXPECT_EQ(store->getInt(PreferenceKeys::autoLockMinutes), std::nullopt);
    EXPECT_FALSE(QFile::exists(storeFile()));
    EXPECT_EQ(open(), store);
    EXPECT_EQ(store->filePath(), storeFile());
    EXPECT_TRUE(storeFile().startsWith(home->path())) << storeFile().toStdString();
}

TEST_F(PreferenceStoreTest, TypedValuesSurviveAReopen)
{
    PreferenceStore *store = open();
    awaitTask(store->setString(PreferenceKeys::masterSalt, QStringLiteral("AAECAwQFBgcICQoLDA0ODw==")));
    awaitTask(store->setBool(PreferenceKeys::isSetupComplete, true));
    awaitTask(store->setInt(PreferenceKeys::autoLockMinutes, 0));
    awaitTask(store->setString(PreferenceKeys::deviceId, QStringLiteral("ñ 🔑")));

    // The write is on disk when the call returns: a new process (simulated by a reset)
    // reads the same values, each with its own type.
    PreferenceStore::resetForTests();
    PreferenceStore *reopened = open();
    EXPECT_EQ(reopened->getString(PreferenceKeys::masterSalt), QStringLiteral("AAECAwQFBgcICQoLDA0ODw=="));
    EXPECT_EQ(reopened->getBool(PreferenceKeys::isSetupComplete), true);
    EXPECT_EQ(reopened->getInt(PreferenceKeys::autoLockMinutes), 0);
    EXPECT_EQ(reopened->getString(PreferenceKeys::deviceId), QStringLiteral("ñ 🔑"));
    // Booleans and integers are typed values, not texts.
    EXPECT_EQ(reopened->getString(PreferenceKeys::isSetupComplete), std::nullopt);
    EXPECT_EQ(reopened->getInt(PreferenceKeys::isSetupComplete), std::nullopt);
    EXPECT_EQ(reopened->getBool(PreferenceKeys::autoLockMinutes), std::nullopt);
    const QJsonObject onDisk = QJsonDocument::fromJson(readRaw()).object();
    EXPECT_TRUE(onDisk.value(PreferenceKeys::isSetupComplete).isBool());
    EXPECT_TRUE(onDisk.value(PreferenceKeys::autoLockMinutes).isDouble());
}

TEST_F(PreferenceStoreTest, FileIsReadableByOwnerOnly)
{
    awaitTask(open()->setString(PreferenceKeys::masterHash, QStringLiteral("x")));
    EXPECT_EQ(QFileInfo(storeFile()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // No world or group bit, whatever the umask.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                        QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(storeFile()).permissions() & others);
    // No temporary files left beside it.
    EXPECT_EQ(QDir(storeDirectory()).entryList(QDir::Files), QStringList{QStringLiteral("preferences.json")});
}

TEST_F(PreferenceStoreTest, RemoveAndClear)
{
    PreferenceStore *store = open();
    awaitTask(store->setString(PreferenceKeys::apiToken, QStringLiteral("field")));
    awaitTask(store->setBool(PreferenceKeys::isBiometricEnabled, true));
    awaitTask(store->remove(PreferenceKeys::apiToken));
    awaitTask(store->remove(QStringLiteral("never_written")));
    EXPECT_EQ(store->getString(PreferenceKeys::apiToken), std::nullopt);
    EXPECT_EQ(store->getBool(PreferenceKeys::isBiometricEnabled), true);
    awaitTask(store->clear());
    EXPECT_EQ(store->getBool(PreferenceKeys::isBiometricEnabled), std::nullopt);
    PreferenceStore::resetForTests();
    EXPECT_EQ(open()->getBool(PreferenceKeys::isBiometricEnabled), std::nullopt);
}

// Writes started one after the other without awaiting land in order: the last wins.
TEST_F(PreferenceStoreTest, OverlappingWritesKeepTheLastValue)
{
    PreferenceStore *store = open();
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i <= 20; ++i)
        writes.push_back(store->setInt(PreferenceKeys::autoLockMinutes, i));
    for (auto &write : writes)
        awaitTask(std::move(write));
    PreferenceStore::resetForTests();
    EXPECT_EQ(open()->getInt(PreferenceKeys::autoLockMinutes), 20);
}

// The file holds the master salt and verification hash: a damaged one must stop the
// start, not be replaced by an empty store that would look like a fresh machine.
TEST_F(PreferenceStoreTest, DamagedFileIsAnErrorAndStaysUntouched)
{
    const QByteArray cases[] = {"{\"master_salt\": \"AAEC", "[1, 2]", "", "\xff\xfe{}"};
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.toStdString());
        PreferenceStore::resetForTests();
        writeRaw(content);
        EXPECT_THROW(open(), AppException);
        EXPECT_EQ(readRaw(), content);
    }
}

TEST_F(PreferenceStoreTest, UnreadableFileIsAnError)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    writeRaw("{}");
    QFile::setPermissions(storeFile(), QFileDevice::WriteOwner);
    EXPECT_THROW(open(), AppException);
}

TEST_F(PreferenceStoreTest, DirectoryInPlaceOfFileIsAnError)
{
    QDir().mkpath(storeFile());
    EXPECT_THROW(open(), AppException);
}

TEST_F(PreferenceStoreTest, FailedWriteReachesTheCaller)
{
    PreferenceStore *store = open();
    awaitTask(store->setInt(PreferenceKeys::autoLockMinutes, 3));
    QFile::remove(storeFile());
    // A directory where the file should go makes the atomic replace fail.
    QDir().mkpath(storeFile());
    QDir().mkpath(storeFile() + QStringLiteral("/blocker"));
    QCoro::Task<> doomed = store->setBool(PreferenceKeys::isSetupComplete, true);
    // Until the write is done the value is already visible to synchronous readers...
    EXPECT_EQ(store->getBool(PreferenceKeys::isSetupComplete), true);
    EXPECT_THROW(awaitTask(std::move(doomed)), AppException);
    // ...but a failed write leaves no value behind that the file does not hold.
    EXPECT_EQ(store->getBool(PreferenceKeys::isSetupComplete), std::nullopt);
    EXPECT_THROW(awaitTask(store->setInt(PreferenceKeys::autoLockMinutes, 10)), AppException);
    EXPECT_EQ(store->getInt(PreferenceKeys::autoLockMinutes), 3);
    EXPECT_THROW(awaitTask(store->clear()), AppException);
    EXPECT_EQ(store->getInt(PreferenceKeys::autoLockMinutes), 3);
}

TEST_F(PreferenceStoreTest, ConcurrentFirstCallsShareOneStore)
{
    auto a = PreferenceStore::instance();
    auto b = PreferenceStore::instance();
    PreferenceStore *first = awaitTask(std::move(a));
    PreferenceStore *second = awaitTask(std::move(b));
    EXPECT_EQ(first, second);
}
