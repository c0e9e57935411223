// Remembers the signatures of accepted requests for as long as their time stamps would still be
// accepted, so that a captured request cannot be sent a second time.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

namespace kelmora::server {

class ReplayCache
{
public:
    // Returns false when the signature was already seen and has not expired yet; otherwise
    // remembers it until expiresAtMicros and returns true. Expired signatures are dropped here.
    [[nodiscard]] bool remember(const std::string &signature, int64_t expiresAtMicros, int64_t nowMicros);
    [[nodiscard]] size_t size() const;

private:
    void dropExpired(int64_t nowMicros);

    mutable std::mutex m_mutex;
    std::unordered_set<std::string> m_seen;
    std::multimap<int64_t, std::string> m_byExpiry;
};

} // namespace kelmora::server
