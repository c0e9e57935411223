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

std::uint32_t uniform(std::uint32_t bound)
{
    if (bound <= 1)
        return 0;
    // Values at or above the largest multiple of bound would favour the low residues;
    // drawing again keeps every residue equally likely.
    const std::uint32_t limit =
        std::numeric_limits<std::uint32_t>::max() - (std::numeric_limits<std::uint32_t>::max() % bound);
    for (;;) {
        std::uint32_t value = 0;
        fill(&value, sizeof value);
        if (value < limit)
            return value % bound;
    }
}

} // namespace SecureRandom
