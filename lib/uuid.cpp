/*
 * Builds a random version-4 UUID string from 16 random bytes, with the version and variant bits
 * forced, written as lower-case hex with dashes.
 */
#include "uuid.h"

#include "secure_random.h"

#include <array>

namespace Uuid {

QString generateV4()
{
    std::array<unsigned char, 16> bytes{};
    SecureRandom::fill(bytes.data(), bytes.size());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    static constexpr char kHex[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 32 hex digits plus 4
        // dashes.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += QLatin1Char('-');
        out += QLatin1Char(kHex[bytes[i] >> 4]);
        out += QLatin1Char(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace Uuid
