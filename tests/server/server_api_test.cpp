// Drives the real kelmora-sync-server process over HTTPS on 127.0.0.1 with requests signed the way
// the app signs them.
#include "sync_test_client.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

using namespace kelmora::servertest;

namespace {

// Vault salt that every fixture device registers with. Registering a different salt under the same
// account is refused with 5002. The log test checks that this text never appears in the server
// log.
const char *const kSalt = "c2FsdHNhbHRzYWx0c2FsdA==";
// Verification hash sent alongside kSalt in each registration. setup-info returns it once the
// first device has set the vault.
const char *const kHash = "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g=";

// Gathers an object's member names into a sorted set, so a test can compare the exact list of
// members regardless of their order. An extra member fails the comparison just as a missing one
// does.
std::set<std::string> memberNames(const Json &object)
{
    std::set<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it) {
        names.insert(it.key());
    }
    return names;
}

// Reads a whole file as text. If the file cannot be opened, nothing is inserted into the string
// stream, so the result is empty.
std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Does a linear scan for the first record whose "uuid" equals the given text, or returns nullptr.
// The pointer refers into the list, so callers keep the parsed reply in a named variable for as
// long as they use it.
const Json *findByUuid(const Json &list, const std::string &uuid)
{
    for (const Json &record : list) {
        if (record["uuid"] == uuid) {
            return &record;
        }
    }
    return nullptr;
}

// Fixture that shares one server process, database and temp directory across every test in the
// suite. Each test creates its own account through createAccount, so records and devices of one
// test stay out of another's replies.
class SyncServerTest : public ::testing::Test
{
protected:
    // The order matters here. The temp directory, then the CA and server certificate files, then
    // the manifest must all exist before ServerProcess starts, because the server is given their
    // paths.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TempDir>();
        makeTestCa(s_dir->path());
        s_db = s_dir->path() + "/sync.db";
        s_log = s_dir->path() + "/server.log";
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // the manifest before the server reads it.
        std::ofstream(s_dir->path() + "/manifest.json")
            << R"({"platforms":{"windows":{"version":"1.2.3","download_url":"https://example.invalid/k.exe"}}})";
        s_server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--db", s_db, "--cert", s_dir->path() + "/server.pem", "--key",
                                     s_dir->path() + "/server.key", "--manifest",
                                     s_dir->path() + "/manifest.json"},
            s_log);
    }
    // The server is stopped before the directory is removed, so the process no longer uses the
    // database and log when they are deleted.
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_dir.reset();
    }

    // Builds a fresh client for each call. It trusts the ca.pem that makeTestCa wrote, against the
    // port of the shared server.
    static SyncClient client() { return SyncClient(s_server->port(), s_dir->path() + "/ca.pem"); }

    // A new account with one registered device.
    struct Vault
    {
        NewAccount account;
        std::string deviceId;
    };
    // Creates the account directly in the database, then registers one device with kSalt and
    // kHash, which fixes the account's vault. EXPECT is used because ASSERT cannot return from a
    // function that returns a value, so a failed registration is recorded and the test goes on.
    static Vault newVault(const std::string &deviceId)
    {
        Vault v{createAccount(s_db), deviceId};
        const Reply r = client().registerDevice(v.account.token, deviceId, kSalt, kHash);
        EXPECT_EQ(r.status, 200) << r.body;
        return v;
    }

    // Static so that SetUpTestSuite and every test reach the same server and paths. They are set
    // once per suite and cleared in TearDownTestSuite.
    static std::unique_ptr<TempDir> s_dir;
    static std::unique_ptr<ServerProcess> s_server;
    static std::string s_db;
    static std::string s_log;
};

std::unique_ptr<TempDir> SyncServerTest::s_dir;
std::unique_ptr<ServerProcess> SyncServerTest::s_server;
std::string SyncServerTest::s_db;
std::string SyncServerTest::s_log;

// The first registration fixes the account's salt and hash. Later registrations must match them,
// and setup-info reports them.
TEST_F(SyncServerTest, FirstDeviceSetsTheVaultThatSetupInfoReturns)
{
    const NewAccount account = createAccount(s_db);
    const SyncClient c = client();

    // Before any device, the account has no vault yet: the app reports invalid cloud data.
    Reply info = c.get("/kelmora/api/setup-info", account.token);
    ASSERT_EQ(info.status, 200) << info.body;
    EXPECT_TRUE(info.json()["master_key_salt"].is_null());

    ASSERT_EQ(c.registerDevice(account.token, "device-one", kSalt, kHash).status, 200);
    info = c.get("/kelmora/api/setup-info", account.token);
    ASSERT_EQ(info.status, 200);
    EXPECT_EQ(info.contentType, "application/json");
    EXPECT_EQ(info.json()["master_key_salt"], kSalt);
    EXPECT_EQ(info.json()["verification_hash"], kHash);

    // Same vault: another device and a repeated registration are fine. Another vault is not.
    EXPECT_EQ(c.registerDevice(account.token, "device-two", kSalt, kHash).status, 200);
    EXPECT_EQ(c.registerDevice(account.token, "device-one", kSalt, kHash).status, 200);
    // Only the salt differs here, and that alone is enough to be refused.
    const Reply otherVault = c.registerDevice(account.token, "device-three", "b3RoZXI=", kHash);
    EXPECT_EQ(otherVault.errorCode(), 5002) << otherVault.body;
    // The refused registration left the stored salt unchanged.
    EXPECT_EQ(c.get("/kelmora/api/setup-info", account.token).json()["master_key_salt"], kSalt);

    // A wrong token and a missing token get the same 401-style code, 2001.
    EXPECT_EQ(c.get("/kelmora/api/setup-info", std::string("not-a-token")).errorCode(), 2001);
    EXPECT_EQ(c.get("/kelmora/api/setup-info").errorCode(), 2001);
}

// Device ids are bound to one account. Another account can neither register the same id (5002) nor
// sync with it (403, 3001), and a device id never registered is refused the same way.
TEST_F(SyncServerTest, DeviceOfAnotherAccountCannotBeAddedOrUsed)
{
    const Vault first = newVault("shared-machine");
    const NewAccount second = createAccount(s_db);
    const SyncClient c = client();

    EXPECT_EQ(c.registerDevice(second.token, "shared-machine", kSalt, kHash).errorCode(), 5002);
    const Reply r =
        c.sync(second.token, "shared-machine", "1970-01-01T00:00:00.000Z", Json::array(), Json::array());
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.errorCode(), 3001);
    // Even the owning account cannot sync through an id it never registered.
    EXPECT_EQ(c.sync(first.account.token, "never-registered", "1970-01-01T00:00:00.000Z", Json::array(),
                     Json::array())
                  .errorCode(),
              3001);
}

// A laptop sends one category and one entry, and a desktop of the same account receives them, and
// later their deletion. Each device keeps the position it was given.
TEST_F(SyncServerTest, ChangesTravelBetweenTwoDevicesOfOneAccount)
{
    const Vault vault = newVault("laptop");
    const SyncClient c = client();
    ASSERT_EQ(c.registerDevice(vault.account.token, "desktop", kSalt, kHash).status, 200);
    // The epoch as position asks for every change the server holds.
    const std::string start = "1970-01-01T00:00:00.000Z";

    const Json categories =
        Json::array({categoryChange(7, "cat-1", "Y2F0:bmFtZQ==:dGFn", "2025-01-01T10:00:00.000Z")});
    // The entry points at the category through its uuid, "cat-1", which comes back unchanged in
    // category_uuid.
    const Json entries = Json::array({entryChange("entry-1", "c2l0ZcOx:w7E=:dGFn", "2025-01-01T10:00:00.500Z",
                                                  false, std::string("cat-1"))});
    Reply r = c.sync(vault.account.token, "laptop", start, entries, categories);
    ASSERT_EQ(r.status, 200) << r.body;
    // The sender's own records do not come back to it.
    EXPECT_TRUE(r.json()["password_changes"].empty());
    EXPECT_TRUE(r.json()["category_changes"].empty());
    // Kept as the laptop's position for its next sync. The regex below accepts three or six
    // fractional digits.
    const std::string laptopPosition = r.json()["new_sync_timestamp"];
    EXPECT_TRUE(
        std::regex_match(laptopPosition, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.(\d{3}|\d{6})Z)")))
        << laptopPosition;

    // The desktop starts from the epoch and so receives both of the laptop's records.
    r = c.sync(vault.account.token, "desktop", start, Json::array(), Json::array());
    ASSERT_EQ(r.status, 200) << r.body;
    const Json reply = r.json();
    ASSERT_EQ(reply["password_changes"].size(), 1u);
    ASSERT_EQ(reply["category_changes"].size(), 1u);
    const Json &entry = reply["password_changes"][0];
    const Json &category = reply["category_changes"][0];
    // Exactly the members the app writes into its tables.
    EXPECT_EQ(memberNames(entry),
              (std::set<std::string>{"uuid", "site", "username", "password", "notes", "url", "is_deleted",
                                     "created_at", "updated_at", "category_uuid"}));
    EXPECT_EQ(memberNames(category),
              (std::set<std::string>{"uuid", "name", "is_deleted", "created_at", "updated_at"}));
    // The encrypted site text is returned byte for byte as sent.
    EXPECT_EQ(entry["site"], entries[0]["site"]);
    EXPECT_EQ(entry["notes"], "");
    EXPECT_TRUE(entry["url"].is_null());
    EXPECT_EQ(entry["is_deleted"], false);
    // updated_at is the client's own time stamp, kept with its three digits, not a server time.
    EXPECT_EQ(entry["updated_at"], "2025-01-01T10:00:00.500Z");
    EXPECT_EQ(entry["category_uuid"], "cat-1");
    EXPECT_EQ(category["is_deleted"], false);
    EXPECT_EQ(category["name"], "Y2F0:bmFtZQ==:dGFn");
    const std::string desktopPosition = reply["new_sync_timestamp"];

    // A deletion on the laptop reaches the desktop as a record with "is_deleted" true.
    Json deletion = entries[0];
    deletion["is_deleted"] = true;
    deletion["updated_at"] = "2025-01-02T08:00:00.000Z";
    Json categoryDeletion = categories[0];
    categoryDeletion["is_deleted"] = 1;
    categoryDeletion["updated_at"] = "2025-01-02T08:00:00.000Z";
    ASSERT_EQ(c.sync(vault.account.token, "laptop", laptopPosition, Json::array({deletion}),
                     Json::array({categoryDeletion}))
                  .status,
              200);
    // Starting from its saved position, the desktop gets only the two deletions, not the earlier
    // versions again.
    r = c.sync(vault.account.token, "desktop", desktopPosition, Json::array(), Json::array());
    ASSERT_EQ(r.status, 200);
    ASSERT_EQ(r.json()["password_changes"].size(), 1u);
    EXPECT_EQ(r.json()["password_changes"][0]["is_deleted"], true);
    ASSERT_EQ(r.json()["category_changes"].size(), 1u);
    // The category was sent with the integer 1, and the reply's flag is compared with true.
    EXPECT_EQ(r.json()["category_changes"][0]["is_deleted"], true);

    // Nothing new since then: an empty reply.
    r = c.sync(vault.account.token, "desktop", r.json()["new_sync_timestamp"], Json::array(), Json::array());
    EXPECT_TRUE(r.json()["password_changes"].empty());
}

// The server keeps the copy with the later updated_at. On a tie, the stored copy stays.
TEST_F(SyncServerTest, NewerUpdateWinsAndTiesKeepTheServerCopy)
{
    const Vault vault = newVault("phone-a");
    const SyncClient c = client();
    ASSERT_EQ(c.registerDevice(vault.account.token, "phone-b", kSalt, kHash).status, 200);
    // The stored copy's time. The cases below are measured against it.
    const std::string t = "2025-06-01T12:00:00.250Z";
    ASSERT_EQ(c.sync(vault.account.token, "phone-a", "1970-01-01T00:00:00.000Z",
                     Json::array({entryChange("e", "server-copy", t)}), Json::array())
                  .status,
              200);

    // replaces: the server takes phone-b's version. serverCopyReturned: the reply to phone-b
    // carries the server's copy of "e".
    struct Case
    {
        const char *what;
        std::string updatedAt;
        bool replaces;
        bool serverCopyReturned;
    };
    // The cases run in order and build on each other. Six digits for the same instant still count
    // as a tie, so times are compared by value, not as text. Only the older case gets the server
    // copy back.
    const Case cases[] = {
        {"same instant (tie)", t, false, false},
        {"same instant written with six digits", "2025-06-01T12:00:00.250000Z", false, false},
        {"older", "2025-06-01T11:59:59.999Z", false, true},
        {"newer by a microsecond", "2025-06-01T12:00:00.250001Z", true, false},
    };
    // Tracks what the server should hold after each case. It changes only when a case replaces.
    std::string expected = "server-copy";
    std::string expectedUpdated = t;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const std::string site = std::string("from-b ") + k.what;
        // phone-b's position is the current time, so the copy of "e" can come back only as the
        // answer to its own conflicting change.
        const Reply sent = c.sync(vault.account.token, "phone-b", appTimestamp(nowMicros()),
                                  Json::array({entryChange("e", site, k.updatedAt)}), Json::array());
        ASSERT_EQ(sent.status, 200) << sent.body;
        const Json sentReply = sent.json();
        const Json *back = findByUuid(sentReply["password_changes"], "e");
        EXPECT_EQ(back != nullptr, k.serverCopyReturned);
        if (back != nullptr) {
            EXPECT_EQ((*back)["site"], expected);
        }
        // The expectation is updated after the reply check, since a returned copy must show the
        // version stored before this case.
        if (k.replaces) {
            expected = site;
            expectedUpdated = k.updatedAt;
        }
        // Pulling from the epoch on phone-a shows what the server currently stores for "e".
        const Reply pulled =
            c.sync(vault.account.token, "phone-a", "1970-01-01T00:00:00.000Z", Json::array(), Json::array());
        const Json pulledReply = pulled.json();
        const Json *stored = findByUuid(pulledReply["password_changes"], "e");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ((*stored)["site"], expected);
        EXPECT_EQ((*stored)["updated_at"], expectedUpdated);
    }
}

// A device whose clock runs behind sends an edit stamped well before the other device's position.
// The edit must still reach that device.
TEST_F(SyncServerTest, ChangesOfADeviceWhoseClockIsBehindStillReachTheOthers)
{
    const Vault vault = newVault("fast-clock");
    const SyncClient c = client();
    ASSERT_EQ(c.registerDevice(vault.account.token, "slow-clock", kSalt, kHash).status, 200);
    // The fast device's position is taken before the slow device's edit arrives.
    Reply r =
        c.sync(vault.account.token, "fast-clock", "1970-01-01T00:00:00.000Z", Json::array(), Json::array());
    const std::string position = r.json()["new_sync_timestamp"];

    // The slow device stamps its edit a day in the past and signs four minutes late (inside the window).
    const int64_t now = nowMicros();
    // One day in microseconds: 86,400 seconds times 1,000,000.
    const int64_t dayAgo = now - 86'400LL * 1'000'000;
    Json body;
    body["last_sync_timestamp"] = "1970-01-01T00:00:00.000Z";
    // This updated_at lies before `position`, so delivery by updated_at alone would skip it.
    body["password_changes"] = Json::array({entryChange("late-edit", "c2xvdw==", appTimestamp(dayAgo))});
    body["category_changes"] = Json::array();
    // Four minutes behind is accepted, as the authentication cases show: four minutes old passes,
    // six minutes is refused.
    const int64_t slowNow = now - 4 * 60 * 1'000'000LL;
    // postSigned signs with slowNow as the request time stamp, as the slow device would.
    r = c.postSigned("/kelmora/api/sync", vault.account.token, "slow-clock", appBody(body), slowNow);
    ASSERT_EQ(r.status, 200) << r.body;
    // The slow device picks its next changes by its own clock: an edit it makes right after this
    // sync must lie after the position it was given, or it would never be sent.
    const std::string slowPosition = r.json()["new_sync_timestamp"];
    // Allows 1000 microseconds of slack. The comparison is made on the text, which depends on both
    // values having the same layout.
    EXPECT_LE(slowPosition, appTimestamp(slowNow + 1000)) << "position ahead of the device's own clock";

    // The fast device syncs from its earlier position and must receive late-edit.
    r = c.sync(vault.account.token, "fast-clock", position, Json::array(), Json::array());
    ASSERT_EQ(r.status, 200);
    ASSERT_NE(findByUuid(r.json()["password_changes"], "late-edit"), nullptr)
        << "a change received after the device's position must reach it whatever its updated_at";
}

// Each case changes one part of the identity (token, time stamp or signature) against the same
// body. Every refusal is a 401 with code 2001 in JSON.
TEST_F(SyncServerTest, RefusesRequestsWhoseIdentityCannotBeVerified)
{
    const Vault vault = newVault("auth-device");
    const SyncClient c = client();
    // A fixed body, so only the headers differ between cases.
    const std::string body =
        R"({"last_sync_timestamp":"1970-01-01T00:00:00.000Z","password_changes":[],"category_changes":[]})";
    const std::string token = vault.account.token;
    const int64_t minute = 60 * 1'000'000LL;

    struct Case
    {
        const char *what;
        std::string token;
        std::string timestamp;
        std::string signature; // empty: sign correctly
        int status;
        int code;
    };
    // Taken once, so the "correct" case and the cases that sign with `now` share one time stamp.
    const std::string now = appTimestamp(nowMicros());
    // The window is bounded on both sides: six minutes old and six minutes ahead are refused, and
    // four minutes old is accepted.
    const Case cases[] = {
        {"correct", token, now, "", 200, -1},
        {"unknown token", token + "x", now, "", 401, 2001},
        {"empty token", "", now, "", 401, 2001},
        {"signature of another body", token, now, appSignature(token, now, body + " "), 401, 2001},
        {"signature keyed with another token", token, now, appSignature("other", now, body), 401, 2001},
        {"signature not Base64", token, now, "!!", 401, 2001},
        {"six minutes old", token, appTimestamp(nowMicros() - 6 * minute), "", 401, 2001},
        {"six minutes ahead", token, appTimestamp(nowMicros() + 6 * minute), "", 401, 2001},
        {"four minutes old", token, appTimestamp(nowMicros() - 4 * minute), "", 200, -1},
        {"time stamp not a time", token, "yesterday", "", 401, 2001},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The correct signature is computed with the case's own token and time stamp, so the token
        // cases fail on the token itself, not on a mismatched signature.
        const std::string signature =
            k.signature.empty() ? appSignature(k.token, k.timestamp, body) : k.signature;
        const Reply r = c.postRaw("/kelmora/api/sync",
                                  {{"auth-token", k.token},
                                   {"device-id", "auth-device"},
                                   {"X-Request-Timestamp", k.timestamp},
                                   {"X-Request-Signature", signature}},
                                  body);
        EXPECT_EQ(r.status, k.status) << r.body;
        EXPECT_EQ(r.errorCode(), k.code) << r.body;
        // -1 stands for no error code expected. Every refusal must still be JSON.
        if (k.code != -1) {
            EXPECT_EQ(r.contentType, "application/json");
        }
    }

    // Missing signature headers.
    EXPECT_EQ(c.postRaw("/kelmora/api/sync", {{"auth-token", token}, {"device-id", "auth-device"}}, body)
                  .errorCode(),
              2001);

    // The very same signed request a second time is a replay.
    const std::string ts = appTimestamp(nowMicros());
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"auth-token", token},
        {"device-id", "auth-device"},
        {"X-Request-Timestamp", ts},
        {"X-Request-Signature", appSignature(token, ts, body)}};
    EXPECT_EQ(c.postRaw("/kelmora/api/sync", headers, body).status, 200);
    // The identical headers and body are sent again, and the server refuses them as already seen.
    const Reply replay = c.postRaw("/kelmora/api/sync", headers, body);
    EXPECT_EQ(replay.status, 401);
    EXPECT_EQ(replay.errorCode(), 2001);
}

// The command-line tool revokes a device in the same database the running server uses. The
// revocation takes effect on the next request.
TEST_F(SyncServerTest, RevokedDeviceIsToldToWipeUntilItIsRemoved)
{
    const Vault vault = newVault("lost-laptop");
    const SyncClient c = client();

    CommandResult cmd = runServerCommand({"device", "revoke", "lost-laptop", "--db", s_db});
    ASSERT_EQ(cmd.exitCode, 0) << cmd.err;
    const Reply r =
        c.sync(vault.account.token, "lost-laptop", "1970-01-01T00:00:00.000Z", Json::array(), Json::array());
    EXPECT_EQ(r.status, 403);
    // A revoked device gets plain text, not a JSON error, on both sync and registration.
    EXPECT_EQ(r.body, "Device has been revoked");
    EXPECT_EQ(c.registerDevice(vault.account.token, "lost-laptop", kSalt, kHash).body,
              "Device has been revoked");

    // The device list for the account shows the id together with its revoked state.
    cmd = runServerCommand({"device", "list", "--account", std::to_string(vault.account.id), "--db", s_db});
    EXPECT_NE(cmd.out.find("lost-laptop"), std::string::npos);
    EXPECT_NE(cmd.out.find("revoked"), std::string::npos);

    // Removing the revoked device frees its id, so it can register again.
    ASSERT_EQ(runServerCommand({"device", "remove", "lost-laptop", "--db", s_db}).exitCode, 0);
    EXPECT_EQ(c.registerDevice(vault.account.token, "lost-laptop", kSalt, kHash).status, 200);
    // An unknown device id makes the tool exit with code 1.
    EXPECT_EQ(runServerCommand({"device", "revoke", "no-such-device", "--db", s_db}).exitCode, 1);
}

// Each refused body gets 400 and code 1001, with a message naming the member. None of them stores
// anything, which the pull at the end checks.
TEST_F(SyncServerTest, MalformedBodiesAreRefusedWithoutHarm)
{
    const Vault vault = newVault("sloppy-client");
    const SyncClient c = client();
    const Json goodEntry = entryChange("ok", "c2l0ZQ==", "2025-01-01T00:00:00.000Z");
    const Json goodCategory = categoryChange(1, "cat", "bmFtZQ==", "2025-01-01T00:00:00.000Z");
    // Copies a valid record and replaces one member, so each case breaks exactly one rule.
    auto entryWith = [&](const char *member, const Json &value) {
        Json e = goodEntry;
        e[member] = value;
        return e;
    };
    auto categoryWith = [&](const char *member, const Json &value) {
        Json e = goodCategory;
        e[member] = value;
        return e;
    };
    // Defaults to the epoch. Passing `since` lets the last_sync_timestamp cases give a wrong type
    // or value.
    auto syncBody = [](const Json &entries, const Json &categories,
                       const Json &since = "1970-01-01T00:00:00.000Z") {
        Json b;
        b["last_sync_timestamp"] = since;
        b["password_changes"] = entries;
        b["category_changes"] = categories;
        return appBody(b);
    };
    Json withoutUpdated = goodEntry;
    withoutUpdated.erase("updated_at");

    // The message names the member and, inside a list, the record's place.
    struct Case
    {
        const char *what;
        std::string body;
        std::string message;
    };
    // The types differ by record kind: an entry's is_deleted must be a boolean and a category's
    // must be the integer 0 or 1. The index in the message counts from 0, so a bad record after
    // goodEntry is reported at [1].
    const Case cases[] = {
        {"not JSON", "{\"last_sync_timestamp\":", "The body is not valid JSON"},
        {"a JSON array", "[]", "The body is not a JSON object"},
        {"invalid UTF-8", "{\"last_sync_timestamp\":\"\xff\"}", "The body is not valid JSON"},
        {"password_changes is an object", syncBody(Json::object(), Json::array()),
         "\"password_changes\" must be an array"},
        {"entry is a text", syncBody(Json::array({"x"}), Json::array()),
         "password_changes[0] must be an object"},
        {"entry is_deleted as a number",
         syncBody(Json::array({goodEntry, entryWith("is_deleted", 1)}), Json::array()),
         "password_changes[1]: \"is_deleted\" must be true or false"},
        {"entry uuid as a number", syncBody(Json::array({entryWith("uuid", 5)}), Json::array()),
         "password_changes[0]: \"uuid\" must be a text"},
        {"entry notes as a number", syncBody(Json::array({entryWith("notes", 5)}), Json::array()),
         "password_changes[0]: \"notes\" must be a text or null"},
        {"entry without updated_at", syncBody(Json::array({withoutUpdated}), Json::array()),
         "password_changes[0]: \"updated_at\" must be a text"},
        {"entry updated_at not a time",
         syncBody(Json::array({entryWith("updated_at", "2025-13-40")}), Json::array()),
         "password_changes[0]: \"updated_at\" must be an ISO 8601 time stamp"},
        {"category is_deleted as a boolean",
         syncBody(Json::array(), Json::array({categoryWith("is_deleted", true)})),
         "category_changes[0]: \"is_deleted\" must be the integer 0 or 1"},
        {"category is_deleted 2", syncBody(Json::array(), Json::array({categoryWith("is_deleted", 2)})),
         "category_changes[0]: \"is_deleted\" must be the integer 0 or 1"},
        {"category name null", syncBody(Json::array(), Json::array({categoryWith("name", nullptr)})),
         "category_changes[0]: \"name\" must be a text"},
        {"last_sync_timestamp a number", syncBody(Json::array(), Json::array(), 0),
         "\"last_sync_timestamp\" must be a text"},
        {"last_sync_timestamp not a time", syncBody(Json::array(), Json::array(), "soon"),
         "\"last_sync_timestamp\" must be an ISO 8601 time stamp"},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), "The body nests too deeply"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // postSigned signs each body correctly, so the request passes authentication and fails
        // only on its content.
        const Reply r = c.postSigned("/kelmora/api/sync", vault.account.token, "sloppy-client", k.body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.errorCode(), 1001) << r.body;
        EXPECT_EQ(Json::parse(r.body)["error"]["message"], k.message) << r.body;
    }
    // Nothing of a refused request was stored, and text that looks like SQL is just text.
    const std::string sqlish = "x'); DROP TABLE entries; --";
    Reply r = c.sync(vault.account.token, "sloppy-client", "1970-01-01T00:00:00.000Z",
                     Json::array({entryChange(sqlish, sqlish, "2025-01-01T00:00:00.000Z")}), Json::array());
    ASSERT_EQ(r.status, 200) << r.body;
    // A new device sees exactly one entry and no category. The valid goodEntry and goodCategory
    // sent inside refused requests were not stored either.
    ASSERT_EQ(c.registerDevice(vault.account.token, "second-look", kSalt, kHash).status, 200);
    r = c.sync(vault.account.token, "second-look", "1970-01-01T00:00:00.000Z", Json::array(), Json::array());
    ASSERT_EQ(r.json()["password_changes"].size(), 1u);
    EXPECT_EQ(r.json()["password_changes"][0]["uuid"], sqlish);
    EXPECT_TRUE(r.json()["category_changes"].empty());

    // The registration endpoint checks its body's types too.
    const Json badRegistration = {{"device_id", 42}};
    EXPECT_EQ(c.postSigned("/kelmora/api/device/register", vault.account.token, "x", appBody(badRegistration))
                  .errorCode(),
              1001);
}

TEST_F(SyncServerTest, ManifestIsServedWithoutAuthenticationAndUnknownPathsGetJsonErrors)
{
    const SyncClient c = client();
    // The manifest is fetched with no token. Its contents are those written in SetUpTestSuite.
    const Reply manifest = c.get("/kelmora/api/version_manifest.json");
    EXPECT_EQ(manifest.status, 200);
    EXPECT_EQ(manifest.contentType, "application/json");
    EXPECT_EQ(manifest.json()["platforms"]["windows"]["version"], "1.2.3");

    // An unknown path gets 404 with a JSON error code, not an HTML page.
    const Reply missing = c.get("/kelmora/api/nothing-here");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.errorCode(), 1001);
}

// After rotation, the old token is refused and the new one reaches the same vault and devices.
TEST_F(SyncServerTest, TokenRotationRetiresTheOldToken)
{
    const Vault vault = newVault("rotating");
    const CommandResult cmd =
        runServerCommand({"token", "rotate", "--account", std::to_string(vault.account.id), "--db", s_db});
    ASSERT_EQ(cmd.exitCode, 0) << cmd.err;
    // The new token is read from the command output after the last ": ", so that output format
    // must stay as it is.
    const std::string fresh = cmd.out.substr(cmd.out.rfind(": ") + 2, 43);
    const SyncClient c = client();
    EXPECT_EQ(c.get("/kelmora/api/setup-info", vault.account.token).errorCode(), 2001);
    EXPECT_EQ(c.get("/kelmora/api/setup-info", fresh).json()["master_key_salt"], kSalt);
    EXPECT_EQ(c.sync(fresh, "rotating", "1970-01-01T00:00:00.000Z", Json::array(), Json::array()).status,
              200);

    const CommandResult list = runServerCommand({"account", "list", "--db", s_db});
    // The account list reports accounts that have a vault as "vault set".
    EXPECT_NE(list.out.find("vault set"), std::string::npos);
    // The rotation output must not show the retired token.
    EXPECT_EQ(cmd.out.find(vault.account.token), std::string::npos);
}

// The shared log holds the requests of every test run so far, so the checks search the whole file.
TEST_F(SyncServerTest, LogHasOneLinePerRequestAndNoSecrets)
{
    const Vault vault = newVault("logged-device");
    const SyncClient c = client();
    const std::string secretSite = "VGhpcy1pcy1lbmNyeXB0ZWQtc2l0ZQ==:bG9n:dGFn";
    const std::string ts = appTimestamp(nowMicros());
    Json body;
    body["last_sync_timestamp"] = "1970-01-01T00:00:00.000Z";
    body["password_changes"] =
        Json::array({entryChange("logged-entry", secretSite, "2025-01-01T00:00:00.000Z")});
    body["category_changes"] = Json::array();
    const std::string text = appBody(body);
    const std::string signature = appSignature(vault.account.token, ts, text);
    ASSERT_EQ(c.postRaw("/kelmora/api/sync",
                        {{"auth-token", vault.account.token},
                         {"device-id", "logged-device"},
                         {"X-Request-Timestamp", ts},
                         {"X-Request-Signature", signature}},
                        text)
                  .status,
              200);
    // %0A is an encoded newline in the path. If it were written to the log decoded, it would start
    // a forged line.
    ASSERT_EQ(c.get("/kelmora/api/setup-info%0Aforged line").status, 404);

    const std::string log = readFile(s_log);
    // None of the token, the signature, the encrypted site, the salt or the entry uuid may appear
    // in the log.
    EXPECT_EQ(log.find(vault.account.token), std::string::npos);
    EXPECT_EQ(log.find(signature), std::string::npos);
    EXPECT_EQ(log.find(secretSite), std::string::npos);
    EXPECT_EQ(log.find(kSalt), std::string::npos);
    EXPECT_EQ(log.find("logged-entry"), std::string::npos);
    EXPECT_EQ(log.find("\nforged line"), std::string::npos);
    // Expected line: a time stamp ending in Z, method, path, status, account id, and duration in
    // milliseconds.
    const std::regex line("\\S+Z POST /kelmora/api/sync 200 account=" + std::to_string(vault.account.id) +
                          " [0-9.]+ms");
    // On failure, only the last 2000 characters of the log are printed.
    EXPECT_TRUE(std::regex_search(log, line)) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
}

// Starting without --cert is a usage error, with exit code 2 and a message naming --cert. An
// unreadable certificate exits with 1. Plain HTTP works only when asked for.
TEST(SyncServerProgram, RefusesToStartWithoutCertificateUnlessToldToServePlainHttp)
{
    TempDir dir;
    const std::string db = dir.path() + "/plain.db";
    const CommandResult refused = runServerCommand({"serve", "--port", "0", "--db", db});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--cert"), std::string::npos) << refused.err;

    makeTestCa(dir.path());
    std::ofstream(dir.path() + "/broken.pem") << "not a certificate";
    const CommandResult broken =
        runServerCommand({"serve", "--port", "0", "--db", db, "--cert", dir.path() + "/broken.pem", "--key",
                          dir.path() + "/server.key"});
    EXPECT_EQ(broken.exitCode, 1);

    // This server has no certificate and was started with --plain-http, so the client below has no
    // CA file.
    ServerProcess plain({"--db", db, "--plain-http"}, dir.path() + "/plain.log");
    const NewAccount account = createAccount(db);
    const SyncClient c(plain.port(), "", false);
    EXPECT_EQ(c.registerDevice(account.token, "behind-proxy", kSalt, kHash).status, 200);
    // stop returns the process's exit code, which is 0 here.
    EXPECT_EQ(plain.stop(), 0);
}

// With the limit set to 4096 bytes, larger bodies get 413 and code 1001, however they are sent.
TEST(SyncServerProgram, BodiesOverTheLimitAreRefused)
{
    TempDir dir;
    makeTestCa(dir.path());
    const std::string db = dir.path() + "/limit.db";
    ServerProcess server({"--db", db, "--cert", dir.path() + "/server.pem", "--key",
                          dir.path() + "/server.key", "--max-body-bytes", "4096"},
                         dir.path() + "/limit.log");
    const NewAccount account = createAccount(db);
    const SyncClient c(server.port(), dir.path() + "/ca.pem");
    ASSERT_EQ(c.registerDevice(account.token, "big", kSalt, kHash).status, 200);
    // The 8000-character site alone pushes the body past 4096 bytes.
    const Reply r =
        c.sync(account.token, "big", "1970-01-01T00:00:00.000Z",
               Json::array({entryChange("large", std::string(8000, 'A'), "2025-01-01T00:00:00.000Z")}),
               Json::array());
    // transportError is printed because an over-limit request may end at the connection rather
    // than with a reply.
    EXPECT_EQ(r.status, 413) << r.transportError;
    EXPECT_EQ(r.errorCode(), 1001);

    // Bodies without a length, and compressed ones, are held to the same limit by what arrives.
    struct Case
    {
        const char *what;
        SyncClient::BodyForm form;
        size_t padding;
        int status;
    };
    // Chunked bodies carry no length, and gzip bodies are small on the wire. In both, the limit
    // applies to what is received and inflated: 200,000 'A's compress small but inflate past 4096.
    const Case cases[] = {
        {"small, chunked", SyncClient::BodyForm::Chunked, 0, 200},
        {"large, chunked", SyncClient::BodyForm::Chunked, 8000, 413},
        {"small, gzip", SyncClient::BodyForm::Gzip, 0, 200},
        {"inflates past the limit, gzip", SyncClient::BodyForm::Gzip, 200000, 413},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Json body;
        // The small cases expect 200, so an empty last_sync_timestamp and the extra "padding"
        // member are accepted.
        body["last_sync_timestamp"] = "";
        body["password_changes"] = Json::array();
        body["category_changes"] = Json::array();
        body["padding"] = std::string(k.padding, 'A');
        const std::string text = appBody(body);
        // A new time stamp for each request, so no case repeats an earlier signed request.
        const std::string ts = appTimestamp(nowMicros());
        const Reply reply = c.postRaw("/kelmora/api/sync",
                                      {{"auth-token", account.token},
                                       {"device-id", "big"},
                                       {"X-Request-Timestamp", ts},
                                       {"X-Request-Signature", appSignature(account.token, ts, text)}},
                                      text, k.form);
        EXPECT_EQ(reply.status, k.status) << reply.transportError << reply.body;
    }
}

} // namespace
