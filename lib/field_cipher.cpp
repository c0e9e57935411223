/*
 * Encrypts and decrypts single text fields with AES-256-GCM through OpenSSL, storing each as three
 * Base64 parts, nonce:ciphertext:tag, so every field carries the random nonce it was sealed under.
 * The constructor keys one encrypt and one decrypt context, and each call then supplies only a
 * nonce. Calls also reuse a per-instance scratch buffer, so one instance serves one call at a
 * time. Base64 and UTF-8 are checked strictly by hand on the way in, and text decryption reports
 * failure by returning a fixed failure text instead of throwing. seal and open expose the same
 * cipher on raw bytes with a caller's nonce.
 */
#include "field_cipher.h"

#include "app_exception.h"
#include "crypto_service.h"
#include "secure_random.h"

#include <QDebug>

#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

// The 96-bit nonce is the IV length OpenSSL uses for GCM when no other is set; the tag is the full
// 128 bits.
constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;

struct CipherCtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each ASCII code to its index in kAlphabet, and to -1 when the character is not in it; built
// at compile time so decoding is one lookup per character.
constexpr std::array<std::int8_t, 128> makeDecodeTable()
{
    std::array<std::int8_t, 128> table{};
    for (auto &entry : table)
        entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<std::size_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}
constexpr auto kDecodeTable = makeDecodeTable();

// Four characters for every started group of three bytes: 12 bytes give 16, 16 give 24, 1 gives 4
// with padding.
qsizetype encodedLength(qsizetype bytes)
{
    return (bytes + 2) / 3 * 4;
}

// Standard Base64 with padding, written straight into a QChar buffer.
QChar *encodeBase64(const unsigned char *in, qsizetype size, QChar *out)
{
    qsizetype i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | unsigned(in[i + 2]);
        *out++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *out++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *out++ = QLatin1Char(kAlphabet[(v >> 6) & 63]);
        *out++ = QLatin1Char(kAlphabet[v & 63]);
    }
    const qsizetype rest = size - i;
    // One leftover byte fills two characters and two '=' signs; two leftover bytes fill three and
    // one '='.
    if (rest == 1) {
        const unsigned v = unsigned(in[i]) << 16;
        *out++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *out++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *out++ = QLatin1Char('=');
        *out++ = QLatin1Char('=');
    } else if (rest == 2) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8);
        *out++ = QLatin1Char(kAlphabet[(v >> 18) & 63]);
        *out++ = QLatin1Char(kAlphabet[(v >> 12) & 63]);
        *out++ = QLatin1Char(kAlphabet[(v >> 6) & 63]);
        *out++ = QLatin1Char('=');
    }
    return out;
}

// Strict standard Base64: length a multiple of four, only the standard alphabet,
// "=" only as the final one or two characters. Returns the decoded length or -1.
template <typename View> qsizetype decodeBase64(View in, unsigned char *out, qsizetype capacity)
{
    const qsizetype n = in.size();
    if (n % 4 != 0)
        return -1;
    qsizetype padding = 0;
    // Padding is read only from the end; an '=' anywhere else is not in the table and fails the
    // lookup below.
    if (n >= 4 && in[n - 1] == QLatin1Char('=')) {
        padding = in[n - 2] == QLatin1Char('=') ? 2 : 1;
    }
    // E.g. "QQ==" has n 4 and padding 2, so one byte is decoded: Q is 16, the triple is 16 << 18,
    // and its top byte is 0x40.
    const qsizetype decoded = n / 4 * 3 - padding;
    if (decoded > capacity)
        return -1;
    qsizetype o = 0;
    for (qsizetype i = 0; i < n; i += 4) {
        int v[4];
        const bool last = i + 4 == n;
        for (int k = 0; k < 4; ++k) {
            const char16_t c = static_cast<char16_t>(in[i + k].unicode());
            // Padding positions are skipped only in the final group, so an '=' in an earlier group
            // still fails.
            if (last && k >= 4 - padding) {
                v[k] = 0; // the '=' already counted above
                continue;
            }
            // Characters above 127 are rejected before indexing, so the 128-entry table is never
            // overrun.
            if (c >= 128 || kDecodeTable[c] < 0)
                return -1;
            v[k] = kDecodeTable[c];
        }
        const unsigned triple =
            (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
        const int produce = last ? 3 - static_cast<int>(padding) : 3;
        if (produce >= 1)
            out[o++] = static_cast<unsigned char>(triple >> 16);
        if (produce >= 2)
            out[o++] = static_cast<unsigned char>(triple >> 8);
        if (produce >= 3)
            out[o++] = static_cast<unsigned char>(triple);
    }
    return o;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const unsigned char *s, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned min;
        unsigned cp;
        // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 and above could
        // only start values past U+10FFFF, so they fall to the final else along with stray
        // continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs its extra bytes inside the buffer, that is i + extra < n.
        if (n - i <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // E.g. E0 80 80 gives cp 0, below the 0x800 minimum, so the overlong form fails; ED A0 80
        // gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000, past the top.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool gcmSeal(EVP_CIPHER_CTX *ctx, const unsigned char *nonce, const unsigned char *plain, qsizetype size,
             unsigned char *cipher, unsigned char *tag)
{
    int len = 0;
    // Passing null cipher and key keeps the key set in the constructor and changes only the nonce;
    // GCM adds no padding, so Final writes nothing and the ciphertext is as long as the plaintext.
    return EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
           EVP_EncryptUpdate(ctx, cipher, &len, plain, static_cast<int>(size)) == 1 &&
           EVP_EncryptFinal_ex(ctx, cipher + len, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLength, tag) == 1;
}

// False when the tag does not authenticate the nonce and ciphertext under this key.
bool gcmOpen(EVP_CIPHER_CTX *ctx, const unsigned char *nonce, const unsigned char *cipher, qsizetype size,
             const unsigned char *tag, unsigned char *plain)
{
    int len = 0;
    int finalLen = 0;
    // The expected tag must be set before DecryptFinal_ex, which is where GCM compares it; until
    // that returns 1 the bytes in plain are not authenticated.
    return EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
           EVP_DecryptUpdate(ctx, plain, &len, cipher, static_cast<int>(size)) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLength, const_cast<unsigned char *>(tag)) ==
               1 &&
           EVP_DecryptFinal_ex(ctx, plain + len, &finalLen) == 1;
}

// Carries a fixed reason out of decryptView's checks so its catch can log it apart from other
// exceptions.
struct DecryptError
{
    const char *reason;
};

} // namespace

struct FieldCipher::Impl
{
    // Stays false unless the key has the right length and both contexts were created and keyed;
    // every entry point checks it before using a context.
    bool keyValid = false;
    CipherCtx encryptCtx;
    CipherCtx decryptCtx;
    // Scratch space reused between calls: a vault load decrypts thousands of fields.
    QByteArray scratch;
    // Fresh nonces drawn from the secure source a batch at a time: each draw costs about
    // as much as the encryption of a field, whatever its size. A nonce is used once and
    // is public in the field it makes, so holding a few in advance reveals nothing.
    static constexpr std::size_t kNoncesPerDraw = 8;
    std::array<unsigned char, kNoncesPerDraw * kNonceLength> nonces{};
    std::size_t noncesLeft = 0;

    // Hands out the batch from its last slot downwards, zeroing each slot once copied, and refills
    // all eight only when none is left: the first call draws a batch and takes bytes 84 to 95.
    void nextNonce(unsigned char *nonce)
    {
        if (noncesLeft == 0) {
            SecureRandom::fill(nonces.data(), nonces.size());
            noncesLeft = kNoncesPerDraw;
        }
        --noncesLeft;
        unsigned char *taken = nonces.data() + noncesLeft * kNonceLength;
        std::memcpy(nonce, taken, kNonceLength);
        std::memset(taken, 0, kNonceLength);
    }
};

FieldCipher::FieldCipher(const SecureBuffer &key)
    : _impl(std::make_unique<Impl>())
{
    // On a wrong length or any OpenSSL failure the constructor returns early with keyValid false,
    // so the object exists but cannot encrypt or decrypt.
    if (key.size() != static_cast<std::size_t>(CryptoService::kKeyLength))
        return;
    _impl->encryptCtx.reset(EVP_CIPHER_CTX_new());
    _impl->decryptCtx.reset(EVP_CIPHER_CTX_new());
    if (!_impl->encryptCtx || !_impl->decryptCtx)
        return;
    // The key schedule is computed once here; each field only sets a fresh nonce.
    if (EVP_EncryptInit_ex(_impl->encryptCtx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1)
        return;
    if (EVP_DecryptInit_ex(_impl->decryptCtx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr) != 1)
        return;
    _impl->keyValid = true;
}

FieldCipher::~FieldCipher() = default;

QString FieldCipher::encrypt(QStringView plainText)
{
    // Empty text encrypts to empty text, with no nonce drawn, and before the key is checked;
    // decryptView likewise returns empty for empty input.
    if (plainText.isEmpty())
        return {};
    if (!_impl->keyValid)
        throw AppException(QStringLiteral("Invalid key length: the vault key must be 32 bytes"));

    QByteArray &buffer = _impl->scratch;
    const QByteArray plain = plainText.toUtf8();
    const qsizetype size = plain.size();
    // OpenSSL counts lengths in int.
    if (size > INT_MAX - kTagLength)
        throw AppException(QStringLiteral("text too long to encrypt"));
    // Scratch layout: the nonce, then a ciphertext as long as the plaintext, then the tag, so one
    // buffer feeds all three Base64 parts.
    buffer.resize(kNonceLength + size + kTagLength);
    auto *nonce = reinterpret_cast<unsigned char *>(buffer.data());
    unsigned char *cipher = nonce + kNonceLength;
    unsigned char *tag = cipher + size;
    _impl->nextNonce(nonce);

    if (!gcmSeal(_impl->encryptCtx.get(), nonce, reinterpret_cast<const unsigned char *>(plain.constData()),
                 size, cipher, tag))
        throw AppException(QStringLiteral("AES-GCM encryption failed"));

    // E.g. a 3-byte plaintext gives 16 + 1 + 4 + 1 + 24 = 46 characters, so the string is sized
    // exactly and filled in place.
    QString result(encodedLength(kNonceLength) + 1 + encodedLength(size) + 1 + encodedLength(kTagLength),
                   Qt::Uninitialized);
    QChar *out = result.data();
    out = encodeBase64(nonce, kNonceLength, out);
    *out++ = QLatin1Char(':');
    out = encodeBase64(cipher, size, out);
    *out++ = QLatin1Char(':');
    encodeBase64(tag, kTagLength, out);
    return result;
}

template <typename View> QString FieldCipher::decryptView(View encryptedText)
{
    if (encryptedText.isEmpty())
        return {};
    try {
        const qsizetype first = encryptedText.indexOf(QLatin1Char(':'));
        const qsizetype second = first < 0 ? -1 : encryptedText.indexOf(QLatin1Char(':'), first + 1);
        // Exactly two colons are required; a third, or fewer than two, is a format error.
        if (first < 0 || second < 0 || encryptedText.indexOf(QLatin1Char(':'), second + 1) >= 0)
            throw DecryptError{"Formato de texto cifrado inválido"};
        const View nonceText = encryptedText.first(first);
        const View cipherText = encryptedText.sliced(first + 1, second - first - 1);
        const View tagText = encryptedText.sliced(second + 1);

        unsigned char nonce[kNonceLength + 3];
        unsigned char tag[kTagLength + 3];
        // The buffers hold three spare bytes, yet only an exact 12-byte nonce or 16-byte tag
        // passes: any other encoding gives -1 or another count.
        if (decodeBase64(nonceText, nonce, sizeof nonce) != kNonceLength)
            throw DecryptError{"invalid nonce"};
        if (decodeBase64(tagText, tag, sizeof tag) != kTagLength)
            throw DecryptError{"invalid authentication tag"};
        QByteArray &buffer = _impl->scratch;
        // The most bytes decodeBase64 could produce, so the plain half that follows always has
        // room for the decoded ciphertext.
        const qsizetype capacity = cipherText.size() / 4 * 3;
        // Cipher bytes in the first half, plain bytes in the second.
        buffer.resize(2 * capacity + 1);
        auto *cipher = reinterpret_cast<unsigned char *>(buffer.data());
        unsigned char *plain = cipher + capacity;
        const qsizetype size = decodeBase64(cipherText, cipher, capacity);
        if (size < 0)
            throw DecryptError{"invalid ciphertext encoding"};
        if (size > INT_MAX)
            throw DecryptError{"ciphertext too long"};
        // The key is checked only after the format, so a malformed field reports its format error
        // even under a bad key.
        if (!_impl->keyValid)
            throw DecryptError{"invalid key length"};

        if (!gcmOpen(_impl->decryptCtx.get(), nonce, cipher, size, tag, plain))
            throw DecryptError{"authentication failed (wrong key or damaged data)"};
        // Authenticated bytes may still be invalid UTF-8, which QString::fromUtf8 would replace
        // silently, so they are refused here.
        if (!isValidUtf8(plain, size))
            throw DecryptError{"invalid UTF-8"};
        QString result = QString::fromUtf8(reinterpret_cast<const char *>(plain), size);
        // The plaintext half of the scratch buffer is zeroed once the QString holds its copy.
        std::memset(plain, 0, static_cast<std::size_t>(size));
        return result;
    } catch (const DecryptError &error) {
        qDebug().noquote() << QStringLiteral("Error al descifrar: ") + QString::fromUtf8(error.reason);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error al descifrar: ") + QString::fromUtf8(error.what());
    }
    // Every caught failure ends here, so callers get the failure text in place of the field rather
    // than an exception.
    return CryptoService::kDecryptionFailureText;
}

QString FieldCipher::decrypt(QStringView encryptedText)
{
    return decryptView(encryptedText);
}

QString FieldCipher::decrypt(QLatin1StringView encryptedText)
{
    return decryptView(encryptedText);
}

// Works on raw bytes with a nonce from the caller and returns ciphertext and tag apart; unlike
// encrypt, it also seals empty input.
FieldCipher::Sealed FieldCipher::seal(QByteArrayView nonce, QByteArrayView plain)
{
    if (!_impl->keyValid)
        throw AppException(QStringLiteral("Invalid key length: the vault key must be 32 bytes"));
    if (nonce.size() != kNonceLength)
        throw AppException(QStringLiteral("AES-GCM nonce must be 12 bytes"));
    if (plain.size() > INT_MAX)
        throw AppException(QStringLiteral("text too long to encrypt"));
    Sealed sealed{QByteArray(plain.size(), Qt::Uninitialized), QByteArray(kTagLength, Qt::Uninitialized)};
    if (!gcmSeal(_impl->encryptCtx.get(), reinterpret_cast<const unsigned char *>(nonce.data()),
                 reinterpret_cast<const unsigned char *>(plain.data()), plain.size(),
                 reinterpret_cast<unsigned char *>(sealed.cipherText.data()),
                 reinterpret_cast<unsigned char *>(sealed.tag.data())))
        throw AppException(QStringLiteral("AES-GCM encryption failed"));
    return sealed;
}

bool FieldCipher::open(QByteArrayView nonce, QByteArrayView cipherText, QByteArrayView tag, QByteArray &plain)
{
    // Cleared first so every false result leaves plain empty; the decrypted bytes are moved in
    // only after the tag has been verified.
    plain.clear();
    if (!_impl->keyValid || nonce.size() != kNonceLength || tag.size() != kTagLength ||
        cipherText.size() > INT_MAX)
        return false;
    QByteArray out(cipherText.size(), Qt::Uninitialized);
    if (!gcmOpen(_impl->decryptCtx.get(), reinterpret_cast<const unsigned char *>(nonce.data()),
                 reinterpret_cast<const unsigned char *>(cipherText.data()), cipherText.size(),
                 reinterpret_cast<const unsigned char *>(tag.data()),
                 reinterpret_cast<unsigned char *>(out.data())))
        return false;
    plain = std::move(out);
    return true;
}
