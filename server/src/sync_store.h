// What the server keeps, behind an interface so that another database can take SQLite's place
// when one machine is no longer enough. Every operation is atomic on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmora::server {

struct Account
{
    int64_t id = 0;
    std::string label;
    std::string createdAt;
    std::optional<std::string> masterKeySalt;
    std::optional<std::string> verificationHash;
};

struct AccountSummary
{
    Account account;
    int64_t deviceCount = 0;
    int64_t entryCount = 0;
    int64_t categoryCount = 0;
};

struct Device
{
    std::string deviceId;
    int64_t accountId = 0;
    std::string name;
    std::string os;
    std::string registeredAt;
    std::optional<std::string> lastSeenAt;
    std::optional<std::string> revokedAt;
};

struct DeviceRegistration
{
    std::string deviceId;
    std::string masterKeySalt;
    std::string verificationHash;
    std::string deviceName;
    std::string deviceOs;
};

enum class RegistrationOutcome
{
    Registered,
    OtherAccount, // the device id belongs to another account
    OtherVault,   // the account's vault has another salt and verification hash
    Revoked,      // the device was revoked and has not been removed
};

// Records as the devices exchange them; texts are encrypted fields the server never reads.
struct CategoryRecord
{
    std::string uuid;
    std::string name;
    bool isDeleted = false;
    std::string createdAt;
    std::string updatedAt;
    int64_t updatedMicros = 0; // updatedAt as an instant, for the conflict rule
};

struct EntryRecord
{
    std::string uuid;
    std::string site;
    std::string username;
    std::string password;
    std::optional<std::string> notes;
    std::optional<std::string> url;
    bool isDeleted = false;
    std::string createdAt;
    std::string updatedAt;
    int64_t updatedMicros = 0;
    std::optional<std::string> categoryUuid;
};

struct SyncChanges
{
    // Position in the server's receive order after which the device wants changes.
    int64_t sinceMicros = 0;
    std::vector<CategoryRecord> categories;
    std::vector<EntryRecord> entries;
};

struct SyncResult
{
    // Receive stamp given to this request; the device sends it back as its next position.
    int64_t syncMicros = 0;
    std::vector<CategoryRecord> categories;
    std::vector<EntryRecord> entries;
};

class SyncStore
{
public:
    virtual ~SyncStore() = default;

    [[nodiscard]] virtual int64_t createAccount(const std::string &label, const std::string &tokenHash) = 0;
    [[nodiscard]] virtual bool replaceTokenHash(int64_t accountId, const std::string &tokenHash) = 0;
    [[nodiscard]] virtual std::optional<Account> findAccountByTokenHash(const std::string &tokenHash) = 0;
    [[nodiscard]] virtual std::vector<AccountSummary> listAccounts() = 0;

    [[nodiscard]] virtual std::optional<Device> findDevice(const std::string &deviceId) = 0;
    [[nodiscard]] virtual std::vector<Device> listDevices(int64_t accountId) = 0;
    // The first device of an account also sets the account's salt and verification hash.
    [[nodiscard]] virtual RegistrationOutcome registerDevice(int64_t accountId,
                                                             const DeviceRegistration &registration) = 0;
    [[nodiscard]] virtual bool revokeDevice(const std::string &deviceId) = 0;
    [[nodiscard]] virtual bool removeDevice(const std::string &deviceId) = 0;

    // Applies the device's changes (per record the later updatedAt wins, ties keep the stored
    // copy) and returns what the device has not seen yet.
    [[nodiscard]] virtual SyncResult sync(int64_t accountId, const std::string &deviceId,
                                          const SyncChanges &changes) = 0;
};

} // namespace kelmora::server
