// Pieces of the sync server that have rules of their own: time stamps, the replay cache, the
// store's schema and receive order, and the config file.
#include "config.h"
#include "replay_cache.h"
#include "sqlite_db.h"
#include "sqlite_sync_store.h"
#include "timestamp.h"

#include "sync_test_client.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kelmora::server;

namespace {

// Each case is checked both ways: formatting the micros must give the text, and parsing the text
// must give back the micros. A whole-millisecond fraction prints three digits (.123). Any other
// fraction prints six (.123456, .000001). Zero still prints ".000".
TEST(ServerTimestamp, FormatsAsTheAppDoes)
{
    struct Case
    {
        int64_t micros;
        const char *text;
    };
    // The -1 row formats as 23:59:59.999999 on the previous day, so the seconds are taken toward
    // minus infinity and not toward zero; the leap-day row covers 2000-02-29.
    const Case cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1'709'647'629'123'000, "2024-03-05T14:07:09.123Z"},
        {1'709'647'629'123'456, "2024-03-05T14:07:09.123456Z"},
        {1'709'647'629'000'001, "2024-03-05T14:07:09.000001Z"},
        {951'782'400'000'000, "2000-02-29T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999999Z"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatTimestamp(c.micros), c.text);
        EXPECT_EQ(parseTimestamp(c.text), c.micros) << c.text;
    }
}

// Accepted forms include a space in place of T, one to nine fraction digits with digits past the
// sixth dropped (.123456789 gives 123456), and offsets with or without a colon, subtracted to
// reach UTC (16:07 at +02:00 is 14:07Z). Text with no zone reads as UTC, and missing seconds read
// as zero (14:07Z is base minus 9 s).
TEST(ServerTimestamp, ParsesIsoVariantsAndRefusesTheRest)
{
    const int64_t base = 1'709'647'629'000'000; // 2024-03-05T14:07:09Z
    struct Case
    {
        const char *text;
        std::optional<int64_t> micros;
    };
    // Refused forms are empty text, a day the month lacks, hour 24, a dot with no digits, anything
    // after the zone, an unpadded month or day, and ten fraction digits.
    const Case cases[] = {
        {"2024-03-05T14:07:09Z", base},
        {"2024-03-05 14:07:09.5Z", base + 500'000},
        {"2024-03-05T14:07:09.123456789Z", base + 123'456},
        {"2024-03-05T16:07:09+02:00", base},
        {"2024-03-05T13:07:09-0100", base},
        {"2024-03-05T14:07:09", base},
        {"2024-03-05T14:07Z", base - 9'000'000},
        {"", std::nullopt},
        {"2024-02-30T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T14:07:09.Z", std::nullopt},
        {"2024-03-05T14:07:09Zjunk", std::nullopt},
        {"2024-3-5T14:07:09Z", std::nullopt},
        {"2024-03-05T14:07:09.1234567890Z", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseTimestamp(c.text), c.micros) << c.text;
    }
}

// The second argument acts as the entry's expiry and the third as the current time. At 999 the
// first "sig" (expiring at 1000) is still held and refused. At 1001 it has been purged, leaving
// "other" and "third", so size is 2 and "sig" is accepted again.
TEST(ServerReplayCache, RefusesASignatureUntilItExpires)
{
    ReplayCache cache;
    EXPECT_TRUE(cache.remember("sig", 1000, 0));
    EXPECT_FALSE(cache.remember("sig", 1000, 999));
    EXPECT_TRUE(cache.remember("other", 5000, 999));
    // Past its expiry the entry is dropped, so memory stays bounded by the window.
    EXPECT_TRUE(cache.remember("third", 9000, 1001));
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.remember("sig", 9000, 1001));
}

// Each test gets its own temporary directory, so every store opens a new file that the TempDir
// destructor deletes with the directory.
class ServerStoreTest : public ::testing::Test
{
protected:
    kelmora::servertest::TempDir m_dir;
    std::string path() const { return m_dir.path() + "/store.db"; }
};

// The inner scope destroys the first store before the file mode is read and before the same path
// is opened again.
TEST_F(ServerStoreTest, NewFileIsPrivateAndAtTheCurrentSchemaVersion)
{
    {
        SqliteSyncStore store(path());
        EXPECT_EQ(store.schemaVersion(), SqliteSyncStore::kSchemaVersion);
    }
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Opening again keeps the data.
    SqliteSyncStore again(path());
    const int64_t id = again.createAccount("x", "hash");
    EXPECT_EQ(again.findAccountByTokenHash("hash")->id, id);
    // A hash with no account gives an empty optional, not an exception.
    EXPECT_FALSE(again.findAccountByTokenHash("other").has_value());
}

TEST_F(ServerStoreTest, RefusesAFileFromANewerServer)
{
    {
        SqliteDatabase db(path());
        // A user_version above kSchemaVersion marks a file from a newer server; opening it must
        // throw SqliteError and not go on with the data.
        db.exec("PRAGMA user_version = 99");
    }
    EXPECT_THROW(SqliteSyncStore store(path()), SqliteError);
}

TEST_F(ServerStoreTest, ReceiveOrderKeepsIncreasingWhenTheClockStepsBack)
{
    int64_t now = 2'000'000'000'000'000;
    // The lambda captures now by reference, so every later change to now moves the store's clock.
    SqliteSyncStore store(path(), [&now] { return now; });
    const int64_t account = store.createAccount("", "h");
    // Two devices on one account: a pushes both changes, b only pulls.
    ASSERT_EQ(store.registerDevice(account, {"a", "s", "v", "A", "Linux"}), RegistrationOutcome::Registered);
    ASSERT_EQ(store.registerDevice(account, {"b", "s", "v", "B", "Linux"}), RegistrationOutcome::Registered);

    SyncChanges first;
    first.entries.push_back(
        {"e1", "s", "u", "p", std::nullopt, std::nullopt, false, "c", "u", 10, std::nullopt});
    const SyncResult r1 = store.sync(account, "a", first);

    now -= 3'600'000'000; // the system clock is set back an hour
    SyncChanges second;
    // The second push starts from the first sync's time, as a client would.
    second.sinceMicros = r1.syncMicros;
    second.entries.push_back(
        {"e2", "s", "u", "p", std::nullopt, std::nullopt, false, "c", "u", 10, std::nullopt});
    const SyncResult r2 = store.sync(account, "a", second);
    // Even with the clock an hour behind, the second receive time must be above the first;
    // otherwise a device positioned at r1.syncMicros would never see e2.
    EXPECT_GT(r2.syncMicros, r1.syncMicros);

    // Device b, positioned after the first change, still gets the second one.
    SyncChanges pull;
    pull.sinceMicros = r1.syncMicros;
    const SyncResult r3 = store.sync(account, "b", pull);
    // Exactly one entry comes back: e1 is at or before r1.syncMicros and is not sent again.
    ASSERT_EQ(r3.entries.size(), 1u);
    EXPECT_EQ(r3.entries[0].uuid, "e2");
}

TEST(ServerConfig, ReadsSettingsAndReportsBadLines)
{
    ServerConfig config;
    // Lines are key = value with or without spaces around '=', and lines starting with '#' are
    // skipped.
    applyConfigText(
        config,
        "# comment\nlisten = 0.0.0.0\nport=9443\ncert = /etc/k/cert.pem\nkey = /etc/k/key.pem\n"
        "database = /var/lib/k.db\nmanifest = /srv/m.json\nthreads = 8\nmax_body_bytes = 1048576\n"
        "plain_http = no\n",
        "k.conf");
    EXPECT_EQ(config.http.host, "0.0.0.0");
    EXPECT_EQ(config.http.port, 9443);
    EXPECT_EQ(config.databasePath, "/var/lib/k.db");
    EXPECT_EQ(config.http.threads, 8);
    EXPECT_EQ(config.http.maxBodyBytes, 1048576u);
    EXPECT_FALSE(config.http.plainHttp);
    // A default config allows bodies of 16 MiB.
    EXPECT_EQ(ServerConfig{}.http.maxBodyBytes, 16u * 1024 * 1024);

    // Each line must throw UsageError: a port past 65535, an unknown key, a line with no '=', and
    // a thread count that is not a number.
    for (const char *bad : {"port = 70000\n", "colour = blue\n", "just words\n", "threads = many\n"}) {
        ServerConfig c;
        EXPECT_THROW(applyConfigText(c, bad, "k.conf"), UsageError) << bad;
    }
    // Flags alone produce a config through loadConfig, and --plain-http is a switch that takes no
    // value.
    const CommandLine line = parseCommandLine({"serve", "--port", "1234", "--plain-http"});
    const ServerConfig fromFlags = loadConfig(line);
    EXPECT_EQ(fromFlags.http.port, 1234);
    EXPECT_TRUE(fromFlags.http.plainHttp);
    // A flag missing its value and an unknown flag are both refused while parsing, before any
    // config is built.
    EXPECT_THROW((void)parseCommandLine({"serve", "--port"}), UsageError);
    EXPECT_THROW((void)parseCommandLine({"serve", "--bogus", "1"}), UsageError);
}

} // namespace
