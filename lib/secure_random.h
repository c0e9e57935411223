#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>

// The process's cryptographically secure random source (OpenSSL's DRBG). Throws
// AppException when the source fails, rather than handing out weak bytes.
namespace SecureRandom {

void fill(void *buffer, std::size_t size);
[[nodiscard]] QByteArray bytes(qsizetype size);

// A uniform value in [0, bound), by rejection sampling so that no value is more
// likely than another. bound must be at least 1.
[[nodiscard]] std::uint32_t uniform(std::uint32_t bound);

// The same rejection sampling over any source of uniform 32-bit words; lets tests show
// that the biased top range is drawn again.
[[nodiscard]] std::uint32_t uniformFrom(std::uint32_t bound, const std::function<std::uint32_t()> &nextWord);

} // namespace SecureRandom
