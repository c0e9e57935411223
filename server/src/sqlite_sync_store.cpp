/*
 * Stores accounts, devices and each account's categories and entries in one SQLite file, and
 * brings the schema up to date when the store opens. Every public store call locks one mutex, and
 * each write that spans several statements runs in one SqliteTransaction. Sync merges incoming
 * records by last writer wins on updated_us. It stamps what it writes with a strictly increasing
 * receive time kept in the one-row receive_clock table. It then returns what arrived after the
 * device's position, together with stored copies that beat what the device sent.
 */
#include "sqlite_sync_store.h"

#include <algorithm>
#include <unordered_set>

namespace kelmora::server {

namespace {

// Migration N takes a file from schema version N-1 to N. Append only; never edit a shipped step.
const char *const kMigrations[] = {
    // 1: accounts, devices, the two record tables and the receive clock.
    R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    label TEXT NOT NULL DEFAULT '',
    token_hash BLOB NOT NULL UNIQUE,
    master_key_salt TEXT,
    verification_hash TEXT,
    created_at TEXT NOT NULL
);
CREATE TABLE devices (
    device_id TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    name TEXT NOT NULL,
    os TEXT NOT NULL,
    registered_at TEXT NOT NULL,
    last_seen_at TEXT,
    revoked_at TEXT
);
CREATE INDEX devices_by_account ON devices (account_id);
CREATE TABLE categories (
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    uuid TEXT NOT NULL,
    name TEXT NOT NULL,
    is_deleted INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    updated_us INTEGER NOT NULL,
    received_us INTEGER NOT NULL,
    PRIMARY KEY (account_id, uuid)
);
CREATE INDEX categories_by_receipt ON categories (account_id, received_us);
CREATE TABLE entries (
    account_id INTEGER NOT NULL REFERENCES accounts (id),
    uuid TEXT NOT NULL,
    site TEXT NOT NULL,
    username TEXT NOT NULL,
    password TEXT NOT NULL,
    notes TEXT,
    url TEXT,
    is_deleted INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    updated_us INTEGER NOT NULL,
    received_us INTEGER NOT NULL,
    category_uuid TEXT,
    PRIMARY KEY (account_id, uuid)
);
CREATE INDEX entries_by_receipt ON entries (account_id, received_us);
CREATE TABLE receive_clock (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    last_us INTEGER NOT NULL
);
INSERT INTO receive_clock (id, last_us) VALUES (1, 0);
)sql",
};

// The static_assert ties the number of steps to kSchemaVersion, so adding a step without raising
// the version, or the reverse, fails to build.
constexpr int kMigrationCount = static_cast<int>(sizeof kMigrations / sizeof kMigrations[0]);
static_assert(kMigrationCount == SqliteSyncStore::kSchemaVersion);

// The column order here is the index order readCategory and readEntry read by; changing one means
// changing the other.
constexpr std::string_view kCategoryColumns = "uuid, name, is_deleted, created_at, updated_at, updated_us";
constexpr std::string_view kEntryColumns =
    "uuid, site, username, password, notes, url, is_deleted, created_at, "
    "updated_at, updated_us, category_uuid";

// Used for both the rows received since the device's position and the kept rows, since both select
// kCategoryColumns.
CategoryRecord readCategory(const SqliteStatement &s)
{
    CategoryRecord r;
    r.uuid = s.columnText(0);
    r.name = s.columnText(1);
    r.isDeleted = s.columnInt(2) != 0;
    r.createdAt = s.columnText(3);
    r.updatedAt = s.columnText(4);
    r.updatedMicros = s.columnInt(5);
    return r;
}

// notes, url and category_uuid may be NULL and come back as nullopt; the other text columns read
// NULL as an empty string.
EntryRecord readEntry(const SqliteStatement &s)
{
    EntryRecord r;
    r.uuid = s.columnText(0);
    r.site = s.columnText(1);
    r.username = s.columnText(2);
    r.password = s.columnText(3);
    r.notes = s.columnOptionalText(4);
    r.url = s.columnOptionalText(5);
    r.isDeleted = s.columnInt(6) != 0;
    r.createdAt = s.columnText(7);
    r.updatedAt = s.columnText(8);
    r.updatedMicros = s.columnInt(9);
    r.categoryUuid = s.columnOptionalText(10);
    return r;
}

// Reads columns in kDeviceColumns order.
Device readDevice(const SqliteStatement &s)
{
    Device d;
    d.deviceId = s.columnText(0);
    d.accountId = s.columnInt(1);
    d.name = s.columnText(2);
    d.os = s.columnText(3);
    d.registeredAt = s.columnText(4);
    d.lastSeenAt = s.columnOptionalText(5);
    d.revokedAt = s.columnOptionalText(6);
    return d;
}

constexpr std::string_view kDeviceColumns =
    "device_id, account_id, name, os, registered_at, last_seen_at, revoked_at";

} // namespace

SqliteSyncStore::SqliteSyncStore(const std::string &path, MicroClock clock)
    : m_db(path)
    , m_clock(std::move(clock))
{
    // WAL lets readers continue while a write transaction is open. With synchronous NORMAL a
    // commit may be lost on power failure, but the file stays consistent.
    m_db.exec("PRAGMA journal_mode = WAL");
    m_db.exec("PRAGMA synchronous = NORMAL");
    // Foreign key enforcement is a per-connection setting in SQLite, so it is set on every open.
    m_db.exec("PRAGMA foreign_keys = ON");
    migrate();
}

int SqliteSyncStore::schemaVersion()
{
    std::lock_guard lock(m_mutex);
    auto s = m_db.prepare("PRAGMA user_version");
    // A new file reads 0, which makes migrate run every step.
    return s.step() ? static_cast<int>(s.columnInt(0)) : 0;
}

void SqliteSyncStore::migrate()
{
    // All steps and the version change share one transaction, so a failing step leaves the file at
    // its old version. A file already too new throws, and the destructor rolls back the empty
    // transaction.
    SqliteTransaction tx(m_db);
    int version = 0;
    {
        auto s = m_db.prepare("PRAGMA user_version");
        version = s.step() ? static_cast<int>(s.columnInt(0)) : 0;
    }
    if (version > kSchemaVersion) {
        throw SqliteError("the database has schema version " + std::to_string(version) +
                          ", newer than this server knows (" + std::to_string(kSchemaVersion) +
                          "); use a newer server");
    }
    // Example: a file at version 0 runs kMigrations[0] and ends at version 1. A file already at
    // kSchemaVersion runs nothing.
    for (int step = version; step < kSchemaVersion; ++step) {
        m_db.exec(kMigrations[step]);
    }
    if (version != kSchemaVersion) {
        // user_version lives in the file header and is written within this transaction, so it
        // commits together with the steps.
        m_db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    }
    tx.commit();
}

int64_t SqliteSyncStore::createAccount(const std::string &label, const std::string &tokenHash)
{
    std::lock_guard lock(m_mutex);
    // token_hash is UNIQUE, so a hash already in use makes run() throw and no account is created.
    m_db.prepare("INSERT INTO accounts (label, token_hash, created_at) VALUES (?, ?, ?)")
        .bind(1, label)
        .bindBlob(2, tokenHash)
        .bind(3, formatTimestamp(m_clock()))
        .run();
    // The id is read while still holding the lock, so no other insert through this store can come
    // between.
    return m_db.lastInsertRowId();
}

bool SqliteSyncStore::replaceTokenHash(int64_t accountId, const std::string &tokenHash)
{
    std::lock_guard lock(m_mutex);
    m_db.prepare("UPDATE accounts SET token_hash = ? WHERE id = ?")
        .bindBlob(1, tokenHash)
        .bind(2, accountId)
        .run();
    // When the id matches no account, nothing changes and the result is false. Once it succeeds,
    // the old token's hash no longer matches any account.
    return m_db.changes() == 1;
}

std::optional<Account> SqliteSyncStore::findAccountByTokenHash(const std::string &tokenHash)
{
    std::lock_guard lock(m_mutex);
    auto s = m_db.prepare("SELECT id, label, created_at, master_key_salt, verification_hash FROM accounts "
                          "WHERE token_hash = ?");
    // Bound as a blob because createAccount stores it as one; SQLite never compares a text value
    // equal to a blob.
    s.bindBlob(1, tokenHash);
    if (!s.step()) {
        return std::nullopt;
    }
    return Account{s.columnInt(0), s.columnText(1), s.columnText(2), s.columnOptionalText(3),
                   s.columnOptionalText(4)};
}

std::vector<AccountSummary> SqliteSyncStore::listAccounts()
{
    std::lock_guard lock(m_mutex);
    // The counts include records marked deleted, because deleted rows stay in their tables.
    auto s = m_db.prepare("SELECT a.id, a.label, a.created_at, a.master_key_salt, a.verification_hash,"
                          " (SELECT COUNT(*) FROM devices d WHERE d.account_id = a.id),"
                          " (SELECT COUNT(*) FROM entries e WHERE e.account_id = a.id),"
                          " (SELECT COUNT(*) FROM categories c WHERE c.account_id = a.id)"
                          " FROM accounts a ORDER BY a.id");
    std::vector<AccountSummary> result;
    while (s.step()) {
        result.push_back({Account{s.columnInt(0), s.columnText(1), s.columnText(2), s.columnOptionalText(3),
                                  s.columnOptionalText(4)},
                          s.columnInt(5), s.columnInt(6), s.columnInt(7)});
    }
    return result;
}

std::optional<Device> SqliteSyncStore::findDevice(const std::string &deviceId)
{
    std::lock_guard lock(m_mutex);
    auto s = m_db.prepare("SELECT " + std::string(kDeviceColumns) + " FROM devices WHERE device_id = ?");
    s.bind(1, deviceId);
    if (!s.step()) {
        return std::nullopt;
    }
    // Revoked devices are returned too; their revoked_at is set.
    return readDevice(s);
}

std::vector<Device> SqliteSyncStore::listDevices(int64_t accountId)
{
    std::lock_guard lock(m_mutex);
    auto s = m_db.prepare("SELECT " + std::string(kDeviceColumns) +
                          " FROM devices WHERE account_id = ? ORDER BY registered_at, device_id");
    s.bind(1, accountId);
    std::vector<Device> result;
    while (s.step()) {
        result.push_back(readDevice(s));
    }
    return result;
}

RegistrationOutcome SqliteSyncStore::registerDevice(int64_t accountId, const DeviceRegistration &registration)
{
    std::lock_guard lock(m_mutex);
    // Every early return below leaves the transaction uncommitted, so nothing is written in those
    // cases.
    SqliteTransaction tx(m_db);
    const std::string now = formatTimestamp(m_clock());

    {
        auto s = m_db.prepare("SELECT account_id, revoked_at FROM devices WHERE device_id = ?");
        s.bind(1, registration.deviceId);
        // No row means a device id never seen, or one removed, which registers as new.
        if (s.step()) {
            if (s.columnInt(0) != accountId) {
                return RegistrationOutcome::OtherAccount;
            }
            if (!s.columnIsNull(1)) {
                return RegistrationOutcome::Revoked;
            }
        }
    }
    {
        auto s = m_db.prepare("SELECT master_key_salt, verification_hash FROM accounts WHERE id = ?");
        s.bind(1, accountId);
        if (!s.step()) {
            throw SqliteError("account " + std::to_string(accountId) + " does not exist");
        }
        // An account's vault is fixed by its first registration. Once either value is stored, both
        // must equal what the device sends; a NULL column reads as an empty string here. Example:
        // a stored salt with a different incoming salt gives OtherVault.
        if (!s.columnIsNull(0) || !s.columnIsNull(1)) {
            if (s.columnText(0) != registration.masterKeySalt ||
                s.columnText(1) != registration.verificationHash) {
                return RegistrationOutcome::OtherVault;
            }
        }
    }
    // On first registration this sets the vault; on later ones it rewrites the same values, since
    // they matched above.
    m_db.prepare("UPDATE accounts SET master_key_salt = ?, verification_hash = ? WHERE id = ?")
        .bind(1, registration.masterKeySalt)
        .bind(2, registration.verificationHash)
        .bind(3, accountId)
        .run();
    // A device already registered to this account keeps its registered_at and its unrevoked state;
    // only name and os are refreshed.
    m_db.prepare("INSERT INTO devices (device_id, account_id, name, os, registered_at) VALUES (?, ?, ?, ?, ?)"
                 " ON CONFLICT (device_id) DO UPDATE SET name = excluded.name, os = excluded.os")
        .bind(1, registration.deviceId)
        .bind(2, accountId)
        .bind(3, registration.deviceName)
        .bind(4, registration.deviceOs)
        .bind(5, now)
        .run();
    tx.commit();
    return RegistrationOutcome::Registered;
}

bool SqliteSyncStore::revokeDevice(const std::string &deviceId)
{
    std::lock_guard lock(m_mutex);
    m_db.prepare("UPDATE devices SET revoked_at = ? WHERE device_id = ? AND revoked_at IS NULL")
        .bind(1, formatTimestamp(m_clock()))
        .bind(2, deviceId)
        .run();
    return m_db.changes() == 1;
}

bool SqliteSyncStore::removeDevice(const std::string &deviceId)
{
    std::lock_guard lock(m_mutex);
    m_db.prepare("DELETE FROM devices WHERE device_id = ?").bind(1, deviceId).run();
    return m_db.changes() == 1;
}

int64_t SqliteSyncStore::nextReceiveStamp()
{
    // Strictly increasing even when the system clock steps back, so that a position handed to a
    // device never lies after a change received later.
    auto s = m_db.prepare("SELECT last_us FROM receive_clock WHERE id = 1");
    // Migration 1 inserts the single row; 0 only stands in if that row is missing.
    const int64_t last = s.step() ? s.columnInt(0) : 0;
    // Example: last 1500 and clock 1000 give 1501; clock 2000 gives 2000. sync calls this inside
    // its lock and transaction, so the read and the update cannot interleave with another sync.
    const int64_t stamp = std::max(m_clock(), last + 1);
    m_db.prepare("UPDATE receive_clock SET last_us = ? WHERE id = 1").bind(1, stamp).run();
    return stamp;
}

SyncResult SqliteSyncStore::sync(int64_t accountId, const std::string &deviceId, const SyncChanges &changes)
{
    std::lock_guard lock(m_mutex);
    SqliteTransaction tx(m_db);
    SyncResult result;
    result.syncMicros = nextReceiveStamp();
    // Every record written by this request carries this stamp, which later lets the output queries
    // leave them out.
    const int64_t stamp = result.syncMicros;

    // Stored copies that won against what the device sent go back to it even when the device
    // should already have them, so that it converges.
    std::unordered_set<std::string> keptCategories;
    std::unordered_set<std::string> keptEntries;

    // One upsert per record; only when it changed nothing (the stored copy is as new or newer) is
    // the stored copy looked at, to decide whether the device must get it back.
    auto keepIfNewer = [&](SqliteStatement &find, const std::string &uuid, int64_t updatedMicros,
                           std::unordered_set<std::string> &kept) {
        find.bind(1, accountId).bind(2, uuid);
        if (find.step()) {
            const int64_t storedUpdated = find.columnInt(0);
            const int64_t storedReceived = find.columnInt(1);
            // Example: the device sends updated 100 with position 500, and the stored copy has
            // updated 200 and received 400. The device should have had it but sent an older one,
            // so it goes back. A copy received after 500 is returned by the output query anyway. A
            // copy received at this request's stamp was written earlier in this same request, by a
            // duplicate uuid.
            if (storedUpdated > updatedMicros && storedReceived <= changes.sinceMicros &&
                storedReceived != stamp) {
                kept.insert(uuid);
            }
        }
        // Reset clears the bindings, so find can be reused for the next record.
        find.reset();
    };
    {
        // The WHERE on the update makes the newer updated_us win. With equal values the stored
        // copy stays, and keepIfNewer does not return it either, since it needs a strictly newer
        // copy.
        auto upsert = m_db.prepare(
            "INSERT INTO categories (account_id, uuid, name, is_deleted, created_at, updated_at, updated_us,"
            " received_us) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
            " ON CONFLICT (account_id, uuid) DO UPDATE SET name = ?3, is_deleted = ?4, created_at = ?5,"
            " updated_at = ?6, updated_us = ?7, received_us = ?8 WHERE categories.updated_us < ?7");
        auto find =
            m_db.prepare("SELECT updated_us, received_us FROM categories WHERE account_id = ? AND uuid = ?");
        for (const CategoryRecord &r : changes.categories) {
            // All eight parameters are bound again for each record, because run() clears the
            // bindings.
            upsert.bind(1, accountId)
                .bind(2, r.uuid)
                .bind(3, r.name)
                .bind(4, int64_t{r.isDeleted})
                .bind(5, r.createdAt)
                .bind(6, r.updatedAt)
                .bind(7, r.updatedMicros)
                .bind(8, stamp)
                .run();
            // Zero changes means the conflict update was skipped, so the stored copy is as new as
            // the incoming one or newer.
            if (m_db.changes() == 0) {
                keepIfNewer(find, r.uuid, r.updatedMicros, keptCategories);
            }
        }
    }
    {
        auto upsert = m_db.prepare("INSERT INTO entries (account_id, uuid, site, username, password, notes, "
                                   "url, is_deleted, created_at,"
                                   " updated_at, updated_us, received_us, category_uuid)"
                                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"
                                   " ON CONFLICT (account_id, uuid) DO UPDATE SET site = ?3, username = ?4, "
                                   "password = ?5, notes = ?6,"
                                   " url = ?7, is_deleted = ?8, created_at = ?9, updated_at = ?10, "
                                   "updated_us = ?11, received_us = ?12,"
                                   " category_uuid = ?13 WHERE entries.updated_us < ?11");
        auto find =
            m_db.prepare("SELECT updated_us, received_us FROM entries WHERE account_id = ? AND uuid = ?");
        for (const EntryRecord &r : changes.entries) {
            // Optional fields bind NULL when absent.
            upsert.bind(1, accountId)
                .bind(2, r.uuid)
                .bind(3, r.site)
                .bind(4, r.username)
                .bind(5, r.password)
                .bindOptional(6, r.notes)
                .bindOptional(7, r.url)
                .bind(8, int64_t{r.isDeleted})
                .bind(9, r.createdAt)
                .bind(10, r.updatedAt)
                .bind(11, r.updatedMicros)
                .bind(12, stamp)
                .bindOptional(13, r.categoryUuid)
                .run();
            if (m_db.changes() == 0) {
                keepIfNewer(find, r.uuid, r.updatedMicros, keptEntries);
            }
        }
    }

    // Everything received after the device's position, except what this request itself wrote.
    {
        auto s = m_db.prepare("SELECT " + std::string(kCategoryColumns) +
                              " FROM categories WHERE account_id = ? AND received_us > ? AND received_us < ?"
                              " ORDER BY received_us, uuid");
        // The upper bound stamp drops rows this request wrote; every other row was stamped
        // earlier, since stamps only grow.
        s.bind(1, accountId).bind(2, changes.sinceMicros).bind(3, stamp);
        while (s.step()) {
            result.categories.push_back(readCategory(s));
        }
        auto kept = m_db.prepare("SELECT " + std::string(kCategoryColumns) +
                                 " FROM categories WHERE account_id = ? AND uuid = ?");
        // Kept rows come after the ordered rows and never repeat them: a kept row was received at
        // or before sinceMicros, and the query above returns only later ones.
        for (const std::string &uuid : keptCategories) {
            kept.bind(1, accountId).bind(2, uuid);
            if (kept.step()) {
                result.categories.push_back(readCategory(kept));
            }
            kept.reset();
        }
    }
    {
        auto s = m_db.prepare("SELECT " + std::string(kEntryColumns) +
                              " FROM entries WHERE account_id = ? AND received_us > ? AND received_us < ?"
                              " ORDER BY received_us, uuid");
        s.bind(1, accountId).bind(2, changes.sinceMicros).bind(3, stamp);
        while (s.step()) {
            result.entries.push_back(readEntry(s));
        }
        auto kept = m_db.prepare("SELECT " + std::string(kEntryColumns) +
                                 " FROM entries WHERE account_id = ? AND uuid = ?");
        for (const std::string &uuid : keptEntries) {
            kept.bind(1, accountId).bind(2, uuid);
            if (kept.step()) {
                result.entries.push_back(readEntry(kept));
            }
            kept.reset();
        }
    }

    // last_seen_at takes the clock time, not the receive stamp, and is written in the same
    // transaction as the sync.
    m_db.prepare("UPDATE devices SET last_seen_at = ? WHERE device_id = ?")
        .bind(1, formatTimestamp(m_clock()))
        .bind(2, deviceId)
        .run();
    tx.commit();
    return result;
}

} // namespace kelmora::server
