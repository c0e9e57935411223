#include "crypto_service.h"

#include "app_exception.h"
#include "field_cipher.h"
#include "secure_random.h"

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <thread>

const QString CryptoService::kDecryptionFailureText = QStringLiteral("Error: no se pudo descifrar");

namespace {

std::uint32_t argonThreads(std::uint32_t lanes)
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp<std::uint32_t>(hardware == 0 ? 1 : hardware, 1, std::max<std::uint32_t>(lanes, 1));
}

// What a derivation on a worker thread hands back: the key, or the reason it failed.
// Exceptions do not cross QtConcurrent::run unless they are QExceptions.
struct DerivationResult
{
    VaultKey key;
    QString error;
};

} // namespace

QByteArray CryptoService::generateSalt() const
{
    return SecureRandom::bytes(kSaltLength);
}

SecureBuffer CryptoService::argon2id(QByteArrayView password, QByteArrayView salt,
                                     const Argon2Parameters &parameters, QByteArrayView secret,
                                     QByteArrayView associatedData)
{
    SecureBuffer tag(parameters.tagLength);
    // libargon2 takes non-const pointers but only writes through them when asked to
    // clear the password or secret (ARGON2_FLAG_CLEAR_*), which is not set here.
    auto bytes = [](QByteArrayView view) {
        return const_cast<std::uint8_t *>(reinterpret_cast<const std::uint8_t *>(view.data()));
    };
    argon2_context context{};
    context.out = tag.data();
    context.outlen = parameters.tagLength;
    context.pwd = bytes(password);
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = bytes(salt);
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.secret = secret.isEmpty() ? nullptr : bytes(secret);
    context.secretlen = static_cast<std::uint32_t>(secret.size());
    context.ad = associatedData.isEmpty() ? nullptr : bytes(associatedData);
    context.adlen = static_cast<std::uint32_t>(associatedData.size());
    context.t_cost = parameters.passes;
    context.m_cost = parameters.memoryKiB;
    context.lanes = parameters.lanes;
    context.threads = argonThreads(parameters.lanes);
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;

    // The library allocates and frees its working memory inside this call, also on failure.
    const int rc = argon2_ctx(&context, Argon2_id);
    if (rc != ARGON2_OK)
        throw AppException(
            QStringLiteral("Argon2id failed: %1").arg(QString::fromUtf8(argon2_error_message(rc))));
    return tag;
}

SecureBuffer CryptoService::deriveKeySync(const QString &password, const QByteArray &salt)
{
    QByteArray utf8 = password.toUtf8();
    SecureBuffer passwordBytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    OPENSSL_cleanse(utf8.data(), static_cast<std::size_t>(utf8.size()));
    return argon2id(passwordBytes.view(), salt, kVaultArgon2);
}

QByteArray CryptoService::hashKeySync(const SecureBuffer &key)
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256(key.data(), key.size(), reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

bool CryptoService::constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char accumulated = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        accumulated |= static_cast<unsigned char>(a[i] ^ b[i]);
    return accumulated == 0;
}

QCoro::Task<VaultKey> CryptoService::deriveKeyFromPassword(QString password, QByteArray salt) const
{
    // 64 MiB and ten passes take most of a second: keep the UI thread drawing.
    // g++ 12 destroys the captures of a lambda temporary inside a co_await expression
    // twice: the lambda and the future are named first.
    auto work = [password = std::move(password), salt = std::move(salt)]() {
        DerivationResult out;
        try {
            out.key = std::make_shared<const SecureBuffer>(deriveKeySync(password, salt));
        } catch (const AppException &error) {
            out.error = error.message();
        } catch (const std::exception &error) {
            out.error = QString::fromUtf8(error.what());
        }
        return out;
    };
    QFuture<DerivationResult> future = QtConcurrent::run(std::move(work));
    DerivationResult result = co_await future;
    if (!result.key)
        throw AppException(result.error);
    co_return result.key;
}

QCoro::Task<QByteArray> CryptoService::hashKeyForVerification(VaultKey key) const
{
    if (!key)
        throw AppException(QStringLiteral("no vault key"));
    co_return hashKeySync(*key);
}

QCoro::Task<QString> CryptoService::encrypt(QString plainText, VaultKey key) const
{
    if (plainText.isEmpty())
        co_return QString();
    if (!key)
        throw AppException(QStringLiteral("Invalid key length: the vault key must be 32 bytes"));
    // One field takes microseconds: cheaper to do here than to hop threads.
    FieldCipher cipher(*key);
    co_return cipher.encrypt(plainText);
}

QCoro::Task<QString> CryptoService::decrypt(QString encryptedText, VaultKey key) const
{
    if (encryptedText.isEmpty())
        co_return QString();
    if (!key) {
        qDebug().noquote() << QStringLiteral("Error al descifrar: no vault key");
        co_return kDecryptionFailureText;
    }
    FieldCipher cipher(*key);
    co_return cipher.decrypt(encryptedText);
}
