#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The process's cryptographically secure random source (OpenSSL's DRBG). Throws
// AppException when the source fails, rather than handing out weak bytes.
namespace SecureRandom {

void fill(void *buffer, std::size_t size);
[[nodiscard]] QByteArray bytes(qsizetype size);

// A uniform value in [0, bound), by rejection sampling so that no value is more
// likely than another. bound must be at least 1.
[[nodiscard]] std::uint32_t uniform(std::uint32_t bound);

} // namespace SecureRandom
