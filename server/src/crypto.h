// The few cryptographic helpers the server needs, over OpenSSL.
#pragma once

#include <string>
#include <string_view>

namespace kelmora::server {

// Raw 32-byte HMAC-SHA-256.
[[nodiscard]] std::string hmacSha256(std::string_view key, std::string_view data);
// Raw 32-byte SHA-256.
[[nodiscard]] std::string sha256(std::string_view data);
// Standard Base64 with "=" padding.
[[nodiscard]] std::string base64Encode(std::string_view bytes);
// Compares in time that depends only on the lengths, never on where the texts differ.
[[nodiscard]] bool constantTimeEquals(std::string_view a, std::string_view b);
// A new API token: 32 random bytes as URL-safe Base64 without padding (43 characters).
[[nodiscard]] std::string newApiToken();
// What is stored instead of the token itself.
[[nodiscard]] std::string tokenHash(std::string_view token);

} // namespace kelmora::server
