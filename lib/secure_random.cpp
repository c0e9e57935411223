#include "secure_random.h"

#include "app_exception.h"

#include <openssl/rand.h>

#include <climits>
#include <limits>

namespace SecureRandom {

void fill(void *buffer, std::size_t size)
{
    auto *out = static_cast<unsigned char *>(buffer);
    while (size > 0) {
        const int chunk = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
        if (RAND_bytes(out, chunk) != 1)
            throw AppException(QStringLiteral("the secure random source failed"));
        out += chunk;
        size -= static_cast<std::size_t>(chunk);
    }
}

QByteArray bytes(qsizetype size)
{
    QByteArray result(size, Qt::Uninitialized);
    fill(result.data(), static_cast<std::size_t>(size));
    return result;
}

std::uint32_t uniformFrom(std::uint32_t bound, const std::function<std::uint32_t()> &nextWord)
{
    if (bound <= 1)
        return 0;
    // 2^32 words; the top (2^32 mod bound) of them would favour the low residues, so a
    // word in that range is drawn again. limit = 2^32 - (2^32 mod bound), computed in 32 bits.
    constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t excess = (max % bound + 1) % bound;
    const std::uint32_t limit = max - excess + 1; // wraps to 0 when excess is 0: every word is fine
    for (;;) {
        const std::uint32_t word = nextWord();
        if (limit == 0 || word < limit)
            return word % bound;
    }
}

std::uint32_t uniform(std::uint32_t bound)
{
    return uniformFrom(bound, [] {
        std::uint32_t word = 0;
        fill(&word, sizeof word);
        return word;
    });
}

} // namespace SecureRandom
