// Known-answer and failure tests for key derivation and the encrypted-field form.
#include "app_exception.h"
#include "crypto_service.h"
#include "field_cipher.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>

using kelmora_test::awaitTask;

namespace {

// Decodes a hexadecimal literal into raw bytes. An empty literal gives an empty array, which the
// GCM vectors need for the empty plain and cipher text of case 13.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Wraps the decoded bytes in a shared immutable SecureBuffer, which is what a VaultKey holds. The
// same key can then go to CryptoService calls and, dereferenced, to FieldCipher. The length is
// whatever the hex gives, so 64 hex digits make a 32-byte key.
VaultKey keyFromHex(const char *text)
{
    const QByteArray bytes = hex(text);
    return std::make_shared<const SecureBuffer>(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Captures qDebug() lines so that the tests can check what reaches the debug output.
class DebugCapture
{
public:
    // Clears lines left by an earlier capture, under the lock, before installing the handler. This
    // way captured() only returns messages logged while this object lives. The handler that was
    // installed before is kept for the destructor.
    DebugCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        _previous = qInstallMessageHandler(&DebugCapture::handler);
    }
    // Puts the earlier handler back. The shared list is not cleared here; the next capture's
    // constructor clears it.
    ~DebugCapture() { qInstallMessageHandler(_previous); }
    QStringList captured() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    // Function-local statics give one mutex and one list for the whole process. The handler is a
    // plain function pointer with no object to reach, so it can only use shared state. The lock
    // covers messages logged from threads other than the reader's.
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    // The message type is ignored, so every kind of message is collected, not only debug output.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard lock(mutex());
        lines().append(message);
    }
    // The handler returned by qInstallMessageHandler at construction, restored on destruction.
    QtMessageHandler _previous;
};

// A valid 32-byte key for tests where any key will do. otherKey in the damaged-field test differs
// from it only in the first byte.
const char *const kTestKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

} // namespace

// RFC 9106, section 5.3 (Argon2id test vector), run through the service's own libargon2 path.
TEST(Argon2id, Rfc9106TestVector)
{
    const QByteArray password(32, '\x01');
    const QByteArray salt(16, '\x02');
    const QByteArray secret(8, '\x03');
    const QByteArray associatedData(12, '\x04');
    const CryptoService::Argon2Parameters parameters{3, 32, 4, 32};
    // The secret and associated data are separate inputs from the password and salt. A change in
    // how argon2id passes any of the four inputs changes the whole 32-byte tag.
    const SecureBuffer tag = CryptoService::argon2id(password, salt, parameters, secret, associatedData);
    EXPECT_EQ(tag.view().toByteArray().toHex(),
              QByteArray("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

// Vault parameters (Argon2id v19, 4 lanes, 64 MiB, 10 passes, 32 bytes). Expected keys and
// hashes computed independently with the pure-JavaScript Argon2id of @noble/hashes 2.4.0
// and cross-checked with hash-wasm 4.13.0; neither shares code with libargon2.
TEST(CryptoService, DerivesVaultKeyAsIndependentImplementation)
{
    struct Case
    {
        const char *password;
        const char *saltBase64;
        const char *keyHex;
        const char *hashBase64;
    };
    // Each case checks both stages in turn: the key derived from password and salt, then the
    // verification hash of that key. A change in either step shows up in its own field.
    const Case cases[] = {
        {"correct horse battery staple",
         "AAECAwQFBgcICQoLDA0ODw==", "57484469276915518b8769e6995a3ad6bf9fadbb668efcbae99571debfb1ec1a",
         "ytSug4dYuRKcwmDLoBCb7aZYwQqBffbOnW1e4rKhK0s="},
        // Non-ASCII password: hashed as UTF-8 without normalisation.
        {"Contraseña maestra 🔑",
         "wP/uAN6tvu8BI0VniavN7w==", "c30dc18de614f5eea92be97d0fb325bb05297836afd9cf3d73acc959859f42f9",
         "SxAdya5ok0KxLVfOV3OnBq0fohbe5JeJq+ebwOpKIIo="},
    };
    CryptoService crypto;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        const QByteArray salt = QByteArray::fromBase64(c.saltBase64);
        // awaitTask runs the returned task to completion. The password is built from UTF-8 text,
        // so the non-ASCII case depends on how the service encodes the QString before hashing.
        const VaultKey key = awaitTask(crypto.deriveKeyFromPassword(QString::fromUtf8(c.password), salt));
        // ASSERT rather than EXPECT, because the next lines dereference the key.
        ASSERT_TRUE(key);
        EXPECT_EQ(key->view().toByteArray().toHex(), QByteArray(c.keyHex));
        const QByteArray hash = awaitTask(crypto.hashKeyForVerification(key));
        EXPECT_EQ(hash.toBase64(), QByteArray(c.hashBase64));
        // A 32-byte hash is 10 full groups of three bytes plus two bytes left over. That makes 11
        // Base64 groups of four, 44 characters, with one '=' of padding.
        EXPECT_EQ(hash.toBase64().size(), 44);
    }
}

TEST(CryptoService, DifferentSaltGivesDifferentKey)
{
    const QString password = QStringLiteral("correct horse battery staple");
    // deriveKeySync is called statically without a service object. The two salts differ only near
    // the end of their Base64 text, so this checks that the salt's last bytes reach the
    // derivation.
    const SecureBuffer a =
        CryptoService::deriveKeySync(password, QByteArray::fromBase64("AAECAwQFBgcICQoLDA0ODw=="));
    const SecureBuffer b =
        CryptoService::deriveKeySync(password, QByteArray::fromBase64("AAECAwQFBgcICQoLDA0OEA=="));
    EXPECT_NE(a.view().toByteArray(), b.view().toByteArray());
}

TEST(CryptoService, DerivationFailureReachesCaller)
{
    // The error has to come out of awaitTask as an AppException. A null or empty key returned
    // instead would fail the expectation.
    CryptoService crypto;
    // libargon2 refuses salts shorter than 8 bytes.
    EXPECT_THROW(awaitTask(crypto.deriveKeyFromPassword(QStringLiteral("pw"), QByteArray("short"))),
                 AppException);
}

TEST(CryptoService, SaltIsSixteenFreshBytes)
{
    CryptoService crypto;
    const QByteArray a = crypto.generateSalt();
    const QByteArray b = crypto.generateSalt();
    // 16 bytes are five groups of three plus one byte. That gives six Base64 groups, 24
    // characters, ending in two '=' signs. The inequality of a and b only catches a generator that
    // repeats itself.
    EXPECT_EQ(a.size(), 16);
    EXPECT_EQ(a.toBase64().size(), 24);
    EXPECT_TRUE(a.toBase64().endsWith("=="));
    EXPECT_NE(a, b);
}

// NIST GCM test cases 13-15 (McGrew & Viega, "The Galois/Counter Mode of Operation",
// 256-bit keys, no AAD). Test case 16 uses AAD, which the field form never has.
TEST(FieldCipher, NistGcmVectors)
{
    struct Case
    {
        const char *name;
        const char *key;
        const char *iv;
        const char *plain;
        const char *cipher;
        const char *tag;
    };
    const char *k15 = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
    const Case cases[] = {
        {"13", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
         "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {"14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
         "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18",
         "d0d1c8a799996bf0265b98b5d48ab919"},
        {"15", k15, "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16"
         "aedf5aa0de657"
         "ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f"
         "61e6393ba7a0a"
         "bcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VaultKey key = keyFromHex(c.key);
        FieldCipher cipher(*key);
        // seal must reproduce the vector's cipher text and 16-byte tag exactly for the given
        // 12-byte nonce. Case 13 checks that a tag is produced even with no data at all.
        const FieldCipher::Sealed sealed = cipher.seal(hex(c.iv), hex(c.plain));
        EXPECT_EQ(sealed.cipherText.toHex(), QByteArray(c.cipher));
        EXPECT_EQ(sealed.tag.toHex(), QByteArray(c.tag));
        QByteArray plain;
        // open reports success through its return value and writes into plain. ASSERT stops the
        // case before comparing output that was never filled.
        ASSERT_TRUE(cipher.open(hex(c.iv), hex(c.cipher), hex(c.tag), plain));
        EXPECT_EQ(plain.toHex(), QByteArray(c.plain));
    }
}

TEST(FieldCipher, DecryptsNistVectorInFieldForm)
{
    // Test case 14 as a field: 16 zero bytes are valid UTF-8 (sixteen U+0000).
    const QString field = QStringLiteral("AAAAAAAAAAAAAAAA:") +
                          QString::fromLatin1(hex("cea7403d4d606b6e074ec5d3baf39d18").toBase64()) +
                          QLatin1Char(':') +
                          QString::fromLatin1(hex("d0d1c8a799996bf0265b98b5d48ab919").toBase64());
    // The field is nonce, cipher text and tag in standard Base64, separated by colons. Sixteen 'A'
    // characters decode to the vector's twelve zero nonce bytes. decrypt must therefore return
    // sixteen NUL characters, not an empty or cut-off string.
    const VaultKey key = keyFromHex("0000000000000000000000000000000000000000000000000000000000000000");
    // The temporary service lives until the end of the full expression, and that includes
    // awaitTask running the task.
    EXPECT_EQ(awaitTask(CryptoService().decrypt(field, key)), QString(16, QChar(0)));
}

TEST(CryptoService, FieldFormLengthAndFreshNonce)
{
    CryptoService crypto;
    const VaultKey key = keyFromHex(kTestKeyHex);
    // One ASCII character, and one character of three UTF-8 bytes: both 16+1+4+1+24.
    for (const QString &plain : {QStringLiteral("x"), QStringLiteral("€")}) {
        SCOPED_TRACE(plain.toStdString());
        const QString a = awaitTask(crypto.encrypt(plain, key));
        const QString b = awaitTask(crypto.encrypt(plain, key));
        // 46 is 16 characters for the 12-byte nonce, plus 1, plus 4 for the cipher text, plus 1,
        // plus 24 for the 16-byte tag. 'x' is one UTF-8 byte and '€' three, and both fit in one
        // four-character Base64 group.
        EXPECT_EQ(a.size(), 46);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]{16}:[A-Za-z0-9+/=]{4}:[A-Za-z0-9+/]{22}==$"))
                .match(a)
                .hasMatch())
            << a.toStdString();
        // Two encryptions of the same text must differ, which holds only if each call takes a
        // fresh nonce. Both must still decrypt to the text.
        EXPECT_NE(a, b);
        EXPECT_EQ(awaitTask(crypto.decrypt(a, key)), plain);
        EXPECT_EQ(awaitTask(crypto.decrypt(b, key)), plain);
    }
}

TEST(CryptoService, RoundTripsLongAndNonAsciiTexts)
{
    CryptoService crypto;
    const VaultKey key = keyFromHex(kTestKeyHex);
    const QString texts[] = {QStringLiteral("añadir 🔑 日本語 \"quoted\": a:b:c"),
                             QString(5000, QLatin1Char('z'))};
    // A separate FieldCipher with the same key must read what CryptoService wrote. The colons and
    // quotes in the first text sit inside the encrypted bytes, so they must not split the field.
    // The 5000-character text checks long input.
    FieldCipher cipher(*key);
    for (const QString &text : texts) {
        const QString field = awaitTask(crypto.encrypt(text, key));
        EXPECT_EQ(awaitTask(crypto.decrypt(field, key)), text);
        // The vault load decrypts the stored bytes as they come from the database.
        const QByteArray stored = field.toUtf8();
        // The field is ASCII Base64, so its UTF-8 bytes are the same as its Latin-1 bytes, and
        // QLatin1StringView reads them unchanged.
        EXPECT_EQ(cipher.decrypt(QLatin1StringView(stored)), text);
    }
}

TEST(CryptoService, EmptyTextIsEmptyFieldWithoutDebugOutput)
{
    CryptoService crypto;
    const VaultKey key = keyFromHex(kTestKeyHex);
    DebugCapture capture;
    // An empty text maps to an empty field and back. Neither direction may log anything, since the
    // capture must stay empty.
    EXPECT_EQ(awaitTask(crypto.encrypt(QString(), key)), QString());
    EXPECT_EQ(awaitTask(crypto.decrypt(QString(), key)), QString());
    EXPECT_TRUE(capture.captured().isEmpty());
}

TEST(CryptoService, EncryptWithWrongKeyLengthFailsTowardsCaller)
{
    CryptoService crypto;
    // These lengths lie on both sides of the 32-byte key length. Each must make the encrypt task
    // throw instead of producing a field.
    for (const int length : {0, 16, 31, 33}) {
        SCOPED_TRACE(length);
        const VaultKey key = std::make_shared<const SecureBuffer>(static_cast<std::size_t>(length));
        EXPECT_THROW(awaitTask(crypto.encrypt(QStringLiteral("secret"), key)), AppException);
    }
}

TEST(CryptoService, DamagedFieldsGiveTheFailureText)
{
    CryptoService crypto;
    const VaultKey key = keyFromHex(kTestKeyHex);
    // A valid field from a known text is the starting point for every damaged case. split must
    // give exactly three parts: nonce, cipher text and tag.
    const QString field = awaitTask(crypto.encrypt(QStringLiteral("hunter2 secret"), key));
    const QStringList parts = field.split(QLatin1Char(':'));
    ASSERT_EQ(parts.size(), 3);

    // Flips one bit of the decoded bytes of one part and re-encodes it.
    auto alter = [&](int part) {
        QByteArray bytes = QByteArray::fromBase64(parts[part].toLatin1());
        bytes[0] = static_cast<char>(bytes[0] ^ 0x01);
        QStringList copy = parts;
        copy[part] = QString::fromLatin1(bytes.toBase64());
        return copy.join(QLatin1Char(':'));
    };
    // Valid tag over bytes that are not UTF-8.
    FieldCipher raw(*key);
    const QByteArray nonce(12, '\x07');
    // The six bytes are invalid UTF-8, but they are sealed with a correct tag. This field can
    // therefore fail only at the UTF-8 decoding step.
    const FieldCipher::Sealed badUtf8 = raw.seal(nonce, QByteArray("\xc3\x28 \xed\xa0\x80", 6));
    const QString badUtf8Field = QString::fromLatin1(nonce.toBase64() + ':' + badUtf8.cipherText.toBase64() +
                                                     ':' + badUtf8.tag.toBase64());
    const VaultKey otherKey = keyFromHex("ff0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // A 16-byte key. decrypt must report failure for it and not throw, unlike encrypt, which
    // throws for the same length.
    const VaultKey shortKey = std::make_shared<const SecureBuffer>(std::size_t{16});

    QString urlSafe = field;
    // '-' and '_' are outside the standard Base64 alphabet, so the decoder must reject them rather
    // than read them as '+' and '/'.
    urlSafe.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    urlSafe += QStringLiteral(":-_"); // also makes it four parts if there was nothing to replace

    struct Case
    {
        const char *name;
        QString field;
        VaultKey key;
    };
    // In "truncated tag", dropping the last four characters removes the tag's final group with its
    // '=='. What remains still decodes, but to 15 bytes instead of 16. In "non-ASCII character",
    // the first cipher-text character is replaced with 'é'.
    const Case cases[] = {
        {"two parts", parts[0] + QLatin1Char(':') + parts[1], key},
        {"four parts", field + QStringLiteral(":AAAA"), key},
        {"one part", parts[1], key},
        {"altered nonce", alter(0), key},
        {"altered ciphertext", alter(1), key},
        {"altered tag", alter(2), key},
        {"wrong key", field, otherKey},
        {"wrong key length", field, shortKey},
        {"bad base64", QStringLiteral("!!!!") + field.mid(4), key},
        {"url-safe base64", urlSafe, key},
        {"truncated tag", field.left(field.size() - 4), key},
        {"bad utf-8", badUtf8Field, key},
        {"non-ASCII character", parts[0] + QStringLiteral(":é") + parts[1].mid(1) + QLatin1Char(':') + parts[2],
         key},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture capture;
        // Every failure gives the same fixed text. It must also write exactly one debug line with
        // the generic prefix, and that line must never contain the plain text.
        EXPECT_EQ(awaitTask(crypto.decrypt(c.field, c.key)), QStringLiteral("Error: no se pudo descifrar"));
        const QStringList lines = capture.captured();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error al descifrar: "))) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(QStringLiteral("hunter2")));
        // The same verdict when the field is decrypted from its stored UTF-8 bytes.
        FieldCipher cipher(*c.key);
        const QByteArray stored = c.field.toUtf8();
        EXPECT_EQ(cipher.decrypt(QLatin1StringView(stored)), CryptoService::kDecryptionFailureText);
    }
    DebugCapture capture;
    // A lone nonce part with no colon fails the format check. This case pins the full debug line,
    // which the loop above only checks by its prefix.
    EXPECT_EQ(awaitTask(crypto.decrypt(parts[0], key)), CryptoService::kDecryptionFailureText);
    EXPECT_EQ(capture.captured().value(0),
              QStringLiteral("Error al descifrar: Formato de texto cifrado inválido"));
}

TEST(CryptoService, ConstantTimeEqualsComparesFullLength)
{
    // fromHex skips the spaces between byte pairs, which gives a 32-byte hash.
    const QByteArray hash = QByteArray::fromHex(
        "ca d4 ae 83 87 58 b9 12 9c c2 60 cb a0 10 9b ed a6 58 c1 0a 81 7d f6 ce 9d 6d 5e e2 b2 a1 2b 4b");
    QByteArray lastDiffers = hash;
    // Only the top bit of the last byte differs. A comparison that stopped early or skipped the
    // final byte would wrongly accept it.
    lastDiffers[31] = static_cast<char>(lastDiffers[31] ^ 0x80);
    EXPECT_TRUE(CryptoService::constantTimeEquals(hash, hash));
    EXPECT_FALSE(CryptoService::constantTimeEquals(hash, lastDiffers));
    // A stored hash of another length never matches, even when it is a prefix.
    EXPECT_FALSE(CryptoService::constantTimeEquals(hash, hash.left(31)));
    // A trailing zero byte also makes the values unequal, with the longer value in either
    // argument. An empty stored value never matches.
    EXPECT_FALSE(CryptoService::constantTimeEquals(hash + '\0', hash));
    EXPECT_FALSE(CryptoService::constantTimeEquals(QByteArray(), hash));
}

// Authentic fields whose plain bytes are not UTF-8 are failures, not replacement
// characters; well-formed sequences of every length decode.
TEST(CryptoService, DecryptDecodesStrictUtf8)
{
    const VaultKey key = keyFromHex(kTestKeyHex);
    FieldCipher raw(*key);
    // A fixed nonce is used because only decryption of authentic fields is checked. Every field
    // below carries a valid tag, so any failure comes from UTF-8 decoding.
    const QByteArray nonce(12, '\x09');
    // Builds the colon-separated field straight from seal, skipping the text-to-UTF-8 step of
    // encrypt, so that invalid bytes can be sealed.
    auto field = [&](const QByteArray &plain) {
        const FieldCipher::Sealed sealed = raw.seal(nonce, plain);
        return QString::fromLatin1(nonce.toBase64() + ':' + sealed.cipherText.toBase64() + ':' +
                                   sealed.tag.toBase64());
    };
    const QByteArray invalid[] = {
        QByteArray("\xc3\x28"),         // bad continuation byte
        QByteArray("\xc0\xaf"),         // overlong "/"
        QByteArray("\xe0\x80\xaf"),     // overlong, three bytes
        QByteArray("\xed\xa0\x80"),     // UTF-16 surrogate
        QByteArray("\xf4\x90\x80\x80"), // above U+10FFFF
        QByteArray("abc\xe2\x82"),      // truncated at the end
        QByteArray("\x80"),             // lone continuation byte
        QByteArray("\xff"),
    };
    for (const QByteArray &bytes : invalid) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(raw.decrypt(field(bytes)), CryptoService::kDecryptionFailureText);
    }
    // One valid sequence each of one, two, three and four bytes must decode.
    EXPECT_EQ(raw.decrypt(field(QByteArray("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91"))),
              QStringLiteral("aé€🔑"));
    // The last code points of the three- and four-byte forms are accepted. They sit just below the
    // rejected f4 90 80 80.
    EXPECT_EQ(raw.decrypt(field(QByteArray("\xef\xbf\xbf\xf4\x8f\xbf\xbf"))),
              QString::fromUtf8("\xef\xbf\xbf\xf4\x8f\xbf\xbf"));
}
