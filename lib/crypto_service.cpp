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

constexpr std::uint32_t kArgonLanes = 4;
constexpr std::uint32_t kArgonMemoryKiB = 65536;
constexpr std::uint32_t kArgonPasses = 10;

std::uint32_t argonThreads()
{
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp<std::uint32_t>(hardware == 0 ? 1 : hardware, 1, kArgonLanes);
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

SecureBuffer CryptoService::deriveKeySync(const QString &password, const QByteArray &salt)
{
    QByteArray utf8 = password.toUtf8();
    SecureBuffer passwordBytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    OPENSSL_cleanse(utf8.data(), static_cast<std::size_t>(utf8.size()));

    SecureBuffer key(kKeyLength);
    argon2_context context{};
    context.out = key.data();
    context.outlen = kKeyLength;
    // libargon2 reads but never writes the password unless ARGON2_FLAG_CLEAR_PASSWORD is set.
    context.pwd = passwordBytes.data();
    context.pwdlen = static_cast<std::uint32_t>(passwordBytes.size());
    // A salt of fewer than 8 bytes is refused by the library and reported below.
    QByteArray saltCopy = salt;
    context.salt = reinterpret_cast<std::uint8_t *>(saltCopy.data());
    context.saltlen = static_cast<std::uint32_t>(saltCopy.size());
    context.t_cost = kArgonPasses;
    context.m_cost = kArgonMemoryKiB;
    context.lanes = kArgonLanes;
    context.threads = argonThreads();
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;

    const int rc = argon2_ctx(&context, Argon2_id);
    if (rc != ARGON2_OK)
        throw AppException(
            QStringLiteral("Argon2id failed: %1").arg(QString::fromUtf8(argon2_error_message(rc))));
    return key;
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
    DerivationResult result =
        co_await QtConcurrent::run([password = std::move(password), salt = std::move(salt)]() {
            DerivationResult out;
            try {
                out.key = std::make_shared<const SecureBuffer>(deriveKeySync(password, salt));
            } catch (const AppException &error) {
                out.error = error.message();
            } catch (const std::exception &error) {
                out.error = QString::fromUtf8(error.what());
            }
            return out;
        });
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
