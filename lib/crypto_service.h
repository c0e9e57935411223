#pragma once

#include "secure_buffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>

// Key derivation, verification hash and field encryption. Stateless: every screen
// or service makes its own instance.
//
// Field form: Base64(nonce 12) ":" Base64(ciphertext) ":" Base64(tag 16), AES-256-GCM,
// no AAD; "" stands for "". decrypt() never throws: any failure gives
// kDecryptionFailureText and one debug line "Error al descifrar: ...".
class CryptoService
{
public:
    static const QString kDecryptionFailureText; // "Error: no se pudo descifrar"

    static constexpr int kSaltLength = 16;
    static constexpr int kKeyLength = 32;

    struct Argon2Parameters
    {
        std::uint32_t passes;
        std::uint32_t memoryKiB;
        std::uint32_t lanes;
        std::uint32_t tagLength;
    };
    // The vault key's parameters; changing any of them locks every user out of their vault.
    static constexpr Argon2Parameters kVaultArgon2{10, 65536, 4, 32};

    // Argon2id v19 through libargon2, with threads = min(lanes, hardware threads). The one
    // path every derivation takes; exposed with all inputs so known-answer tests can use it.
    // Throws AppException on any library error (for example a salt shorter than 8 bytes).
    [[nodiscard]] static SecureBuffer argon2id(QByteArrayView password, QByteArrayView salt,
                                               const Argon2Parameters &parameters, QByteArrayView secret = {},
                                               QByteArrayView associatedData = {});

    // 16 bytes from the secure random source.
    [[nodiscard]] QByteArray generateSalt() const;

    // Argon2id, v19, 4 lanes, 64 MiB, 10 passes, 32-byte tag; runs off the UI thread.
    [[nodiscard]] QCoro::Task<VaultKey> deriveKeyFromPassword(QString password, QByteArray salt) const;

    // SHA-256 of the 32 key bytes.
    [[nodiscard]] QCoro::Task<QByteArray> hashKeyForVerification(VaultKey key) const;

    // Throws AppException when the key is not 32 bytes.
    [[nodiscard]] QCoro::Task<QString> encrypt(QString plainText, VaultKey key) const;
    [[nodiscard]] QCoro::Task<QString> decrypt(QString encryptedText, VaultKey key) const;

    // Synchronous forms for batch work that already runs off the UI thread.
    [[nodiscard]] static SecureBuffer deriveKeySync(const QString &password, const QByteArray &salt);
    [[nodiscard]] static QByteArray hashKeySync(const SecureBuffer &key);

    // Constant-time comparison of two verification hashes: unequal lengths fail at
    // once, otherwise every byte pair is compared without stopping early.
    [[nodiscard]] static bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
};
