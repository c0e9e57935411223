// The default store: one SQLite file. One connection, used by one request at a time; SQLite
// would serialise the writers anyway, and every sync writes.
#pragma once

#include "sqlite_db.h"
#include "sync_store.h"
#include "timestamp.h"

#include <mutex>

namespace kelmora::server {

class SqliteSyncStore : public SyncStore
{
public:
    // The schema version this build writes; older files are migrated on open, newer ones refused.
    static constexpr int kSchemaVersion = 1;

    explicit SqliteSyncStore(const std::string &path, MicroClock clock = systemMicros);

    int64_t createAccount(const std::string &label, const std::string &tokenHash) override;
    bool replaceTokenHash(int64_t accountId, const std::string &tokenHash) override;
    std::optional<Account> findAccountByTokenHash(const std::string &tokenHash) override;
    std::vector<AccountSummary> listAccounts() override;

    std::optional<Device> findDevice(const std::string &deviceId) override;
    std::vector<Device> listDevices(int64_t accountId) override;
    RegistrationOutcome registerDevice(int64_t accountId, const DeviceRegistration &registration) override;
    bool revokeDevice(const std::string &deviceId) override;
    bool removeDevice(const std::string &deviceId) override;

    SyncResult sync(int64_t accountId, const std::string &deviceId, const SyncChanges &changes) override;

    [[nodiscard]] int schemaVersion();

private:
    void migrate();
    int64_t nextReceiveStamp();

    std::mutex m_mutex;
    SqliteDatabase m_db;
    MicroClock m_clock;
};

} // namespace kelmora::server
