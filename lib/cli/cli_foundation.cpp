// kelmora-cli commands over the foundation: generate, rate, hash, device-id.
#include "cli/cli_command.h"

#include "crypto_service.h"
#include "device_info_service.h"
#include "password_generator_service.h"
#include "utils/password_utils.h"

#include <QByteArray>
#include <QString>

#include <openssl/crypto.h>

#include <cstdio>
#include <optional>

namespace {

// One line of standard input, without its final "\n" or "\r\n". Secrets come this way
// only, never from arguments, which other users can read from the process list.
std::optional<QString> readSecretLine()
{
    // Reads byte by byte up to a newline or end of input; input that ends without a newline still
    // counts as a line, and empty input gives an empty string.
    QByteArray line;
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.append(static_cast<char>(c));
    if (std::ferror(stdin)) {
        // On a read error the partial bytes are wiped before returning nothing.
        OPENSSL_cleanse(line.data(), static_cast<std::size_t>(line.size()));
        return std::nullopt;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    // The raw bytes are wiped once they have been converted to text.
    OPENSSL_cleanse(line.data(), static_cast<std::size_t>(line.size()));
    return text;
}

void printLine(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

int runGenerate(const QStringList &args)
{
    int count = 1;
    for (int i = 0; i < args.size(); ++i) {
        // A trailing "--count" with no value falls through to the usage error.
        if (args[i] == QLatin1String("--count") && i + 1 < args.size()) {
            bool ok = false;
            count = args[++i].toInt(&ok);
            // Refuses non-numbers and any count outside 1 to 1000000 with exit status 2.
            if (!ok || count < 1 || count > 1000000)
                return cliFail(kCliUsage, QStringLiteral("--count needs a number from 1 to 1000000"));
        } else {
            return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli generate [--count N]"));
        }
    }
    PasswordGeneratorService generator;
    try {
        for (int i = 0; i < count; ++i)
            printLine(generator.generatePassword());
    } catch (const std::exception &error) {
        return cliFail(kCliFailure, QString::fromUtf8(error.what()));
    }
    // A failed flush, such as on a closed pipe, gives exit status 1.
    return std::fflush(stdout) == 0 ? kCliOk
                                    : cliFail(kCliFailure, QStringLiteral("cannot write the output"));
}

int runRate(const QStringList &args)
{
    if (!args.isEmpty())
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli rate < password"));
    const std::optional<QString> password = readSecretLine();
    if (!password)
        return cliFail(kCliFailure, QStringLiteral("cannot read standard input"));
    // Only the password is rated; the four other inputs are passed as empty strings.
    const PasswordAnalysis analysis =
        PasswordUtils::checkPasswordStrength(*password, QString(), QString(), QString(), QString());
    // Prints the points, the strength with two decimals, and the level name, separated by spaces.
    printLine(QStringLiteral("%1 %2 %3")
                  .arg(analysis.points)
                  .arg(analysis.strength, 0, 'f', 2)
                  .arg(PasswordUtils::levelName(analysis.level)));
    return kCliOk;
}

int runHash(const QStringList &args)
{
    if (args.size() != 2 || args[0] != QLatin1String("--salt"))
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli hash --salt BASE64 < password"));
    const QByteArray saltText = args[1].toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(saltText, QByteArray::AbortOnBase64DecodingErrors);
    // Only the canonical form the vault itself writes: no missing padding, no stray bits.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != saltText)
        return cliFail(kCliUsage, QStringLiteral("--salt must be standard Base64 with padding"));
    const std::optional<QString> password = readSecretLine();
    if (!password)
        return cliFail(kCliFailure, QStringLiteral("cannot read standard input"));
    try {
        // Derives the key from the password and salt and prints the Base64 of its verification
        // hash; any thrown error gives exit status 1.
        const SecureBuffer key = CryptoService::deriveKeySync(*password, decoded.decoded);
        printLine(QString::fromLatin1(CryptoService::hashKeySync(key).toBase64()));
    } catch (const std::exception &error) {
        return cliFail(kCliFailure, QString::fromUtf8(error.what()));
    }
    return kCliOk;
}

int runDeviceId(const QStringList &args)
{
    if (!args.isEmpty())
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli device-id"));
    // Takes no input and no options.
    printLine(DeviceInfoService().deviceIdentifierSync());
    return kCliOk;
}

const CliCommandRegistration generateCommand{
    QStringLiteral("generate"), QStringLiteral("generate [--count N]"),
    QStringLiteral("Print N generated passwords, one a line"), runGenerate};
const CliCommandRegistration rateCommand{QStringLiteral("rate"), QStringLiteral("rate < password"),
                                         QStringLiteral("Rate a password: POINTS STRENGTH LEVEL"), runRate};
const CliCommandRegistration hashCommand{
    QStringLiteral("hash"), QStringLiteral("hash --salt BASE64 < password"),
    QStringLiteral("Print the Base64 verification hash of a master password"), runHash};
// Like the other three, registered during static initialization.
const CliCommandRegistration deviceIdCommand{QStringLiteral("device-id"), QStringLiteral("device-id"),
                                             QStringLiteral("Print this machine's device identifier"),
                                             runDeviceId};

} // namespace
