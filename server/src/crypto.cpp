/*
 * Thin wrappers over OpenSSL for HMAC-SHA-256, SHA-256, Base64, constant-time comparison and new
 * API tokens. Each throws std::runtime_error when OpenSSL reports a failure. Digests come back as
 * raw binary strings, not hex.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace kelmora::server {

namespace {

const unsigned char *bytes(std::string_view s)
{
    // An empty string_view may carry a null data pointer, so the address of a static byte is
    // passed instead.
    static const unsigned char empty = 0;
    return s.empty() ? &empty : reinterpret_cast<const unsigned char *>(s.data());
}

} // namespace

std::string hmacSha256(std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), bytes(key), static_cast<int>(key.size()), bytes(data), data.size(), out,
             &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    return std::string(reinterpret_cast<const char *>(out), length);
}

std::string sha256(std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes(data), data.size(), out, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return std::string(reinterpret_cast<const char *>(out), length);
}

std::string base64Encode(std::string_view data)
{
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating NUL, hence
    // the extra byte that the resize drops. For 32 bytes the buffer is 45 and the result 44
    // characters.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), bytes(data),
                                  static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b)
{
    // Different lengths return at once; only equal-length inputs are compared in constant time.
    if (a.size() != b.size()) {
        return false;
    }
    return CRYPTO_memcmp(bytes(a), bytes(b), a.size()) == 0;
}

std::string newApiToken()
{
    unsigned char raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        throw std::runtime_error("the random source failed");
    }
    // 32 bytes encode to 44 characters ending in one '='. Stripping it and mapping '+' to '-' and
    // '/' to '_' leaves a 43-character URL-safe token.
    std::string token = base64Encode(std::string_view(reinterpret_cast<const char *>(raw), sizeof raw));
    OPENSSL_cleanse(raw, sizeof raw);
    while (!token.empty() && token.back() == '=') {
        token.pop_back();
    }
    for (char &c : token) {
        if (c == '+') {
            c = '-';
        } else if (c == '/') {
            c = '_';
        }
    }
    return token;
}

std::string tokenHash(std::string_view token)
{
    // Plain unkeyed SHA-256 of the token, returned as 32 raw bytes.
    return sha256(token);
}

} // namespace kelmora::server
