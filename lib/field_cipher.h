#pragma once

#include "secure_buffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <memory>

// AES-256-GCM field encryption with one reused cipher context: the fast path for
// encrypting or decrypting many fields under one key (vault load, import, export).
// Not thread-safe; make one per thread.
class FieldCipher
{
public:
    explicit FieldCipher(const SecureBuffer &key);
    ~FieldCipher();
    FieldCipher(const FieldCipher &) = delete;
    FieldCipher &operator=(const FieldCipher &) = delete;

    // Throws AppException when the key is not 32 bytes or encryption fails.
    [[nodiscard]] QString encrypt(QStringView plainText);
    // Never throws: failures give CryptoService::kDecryptionFailureText and one debug line.
    [[nodiscard]] QString decrypt(QStringView encryptedText);
    // The same for a field read as bytes (the stored form is ASCII): no UTF-16 copy first.
    [[nodiscard]] QString decrypt(QLatin1StringView encryptedText);

    // Raw AES-256-GCM under this key, no AAD, 16-byte tag: the layer under the field form.
    // seal() throws AppException on a bad key or nonce; open() returns false when the
    // key, nonce or tag is wrong, in which case plain is left empty.
    struct Sealed
    {
        QByteArray cipherText;
        QByteArray tag;
    };
    [[nodiscard]] Sealed seal(QByteArrayView nonce, QByteArrayView plain);
    [[nodiscard]] bool open(QByteArrayView nonce, QByteArrayView cipherText, QByteArrayView tag,
                            QByteArray &plain);

private:
    template <typename View> QString decryptView(View encryptedText);

    struct Impl;
    std::unique_ptr<Impl> _impl;
};
