// Time stamps as the app writes them: UTC, ISO 8601, three fraction digits (six when the
// microseconds are not zero), final "Z". Internally the server works in microseconds since
// 1970-01-01 UTC.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelmora::server {

using MicroClock = std::function<int64_t()>;

[[nodiscard]] int64_t systemMicros();

[[nodiscard]] std::string formatTimestamp(int64_t micros);

// Accepts the app's form and the usual ISO 8601 variants a client may send: "T" or a space
// between date and time, seconds optional, 1 to 9 fraction digits (beyond microseconds they are
// dropped), "Z" or a numeric offset; no zone at all counts as UTC. Anything else gives nullopt.
[[nodiscard]] std::optional<int64_t> parseTimestamp(std::string_view text);

} // namespace kelmora::server
