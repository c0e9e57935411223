/*
 * Keeps each accepted signature twice under one mutex: in a hash set for the duplicate test and in
 * a multimap ordered by expiry for pruning. Every remember call first drops the signatures that
 * have expired.
 */
#include "replay_cache.h"

namespace kelmora::server {

bool ReplayCache::remember(const std::string &signature, int64_t expiresAtMicros, int64_t nowMicros)
{
    std::lock_guard lock(m_mutex);
    dropExpired(nowMicros);
    if (!m_seen.insert(signature).second) {
        return false;
    }
    m_byExpiry.emplace(expiresAtMicros, signature);
    return true;
}

size_t ReplayCache::size() const
{
    std::lock_guard lock(m_mutex);
    return m_seen.size();
}

void ReplayCache::dropExpired(int64_t nowMicros)
{
    auto it = m_byExpiry.begin();
    // Strictly earlier only: a signature whose expiry equals nowMicros is still held and still
    // refused.
    while (it != m_byExpiry.end() && it->first < nowMicros) {
        m_seen.erase(it->second);
        it = m_byExpiry.erase(it);
    }
}

} // namespace kelmora::server
