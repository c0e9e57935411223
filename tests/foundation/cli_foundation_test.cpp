// kelmora-cli generate, rate, hash and device-id, run as a separate process.
#include "device_info_service.h"
#include "support/cli_process.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using kelmora_test::CliRun;

// KELMORA_CLI names the kelmora-cli executable (set by the test's registration).
CliRun runCli(const QStringList &args, const QByteArray &input = {})
{
    // Each call starts a new process; an unset KELMORA_CLI gives an empty program path.
    return kelmora_test::runCli(qEnvironmentVariable("KELMORA_CLI"), args, input);
}

} // namespace

TEST(KelmoraCli, Commands)
{
    // A case pairs arguments and standard input with the expected exit code and a pattern that
    // must match the entire standard output.
    struct Case
    {
        QStringList args;
        QByteArray input;
        int exitCode;
        const char *out; // whole standard output as a regular expression
    };
    // rate prints a score, that score divided by 6 to two places, and a label, for example 4 gives
    // 0.67 and 1 gives 0.17; only the first input line counts. Usage errors exit with 2, a refused
    // salt with 1, and both leave standard output empty.
    const Case cases[] = {
        {{QStringLiteral("generate")}, {}, 0, R"(^[a-z]{6}-[a-z]{6}-\S{6}\n$)"},
        {{QStringLiteral("generate"), QStringLiteral("--count"), QStringLiteral("3")},
         {},
         0,
         R"(^([a-z]{6}-[a-z]{6}-\S{6}\n){3}$)"},
        {{QStringLiteral("rate")}, "Abcdefgh1\r\n", 0, R"(^4 0\.67 good\n$)"},
        {{QStringLiteral("rate")}, "abc\n", 0, R"(^1 0\.17 very-weak\n$)"},
        {{QStringLiteral("rate")}, "abcdefgh\nSECOND LINE IGNORED 1!", 0, R"(^2 0\.33 weak\n$)"},
        {{QStringLiteral("rate")}, "Abcdefghij1!", 0, R"(^6 1\.00 strong\n$)"},
        {{QStringLiteral("rate")}, "", 0, R"(^0 0\.00 empty\n$)"},
        // The independently computed vault-parameter vector (see crypto_service_test).
        {{QStringLiteral("hash"), QStringLiteral("--salt"), QStringLiteral("AAECAwQFBgcICQoLDA0ODw==")},
         "correct horse battery staple\n",
         0,
         R"(^ytSug4dYuRKcwmDLoBCb7aZYwQqBffbOnW1e4rKhK0s=\n$)"},
        {{QStringLiteral("device-id")}, {}, 0, R"(^[A-Za-z0-9+/]{43}=\n$)"},
        // Usage errors.
        {{QStringLiteral("generate"), QStringLiteral("--count"), QStringLiteral("0")}, {}, 2, "^$"},
        {{QStringLiteral("generate"), QStringLiteral("--count")}, {}, 2, "^$"},
        {{QStringLiteral("rate"), QStringLiteral("password-as-argument")}, {}, 2, "^$"},
        {{QStringLiteral("hash")}, "pw\n", 2, "^$"},
        {{QStringLiteral("hash"), QStringLiteral("--salt"), QStringLiteral("AAECAwQFBgcICQoLDA0ODw")},
         "pw\n",
         2,
         "^$"},
        {{QStringLiteral("hash"), QStringLiteral("--salt"), QStringLiteral("not base64!")}, "pw\n", 2, "^$"},
        // A salt the library refuses (shorter than 8 bytes) is a failure, not a usage error.
        {{QStringLiteral("hash"), QStringLiteral("--salt"), QStringLiteral("AAAA")}, "pw\n", 1, "^$"},
    };
    for (const Case &c : cases) {
        // Labels every failure below with the command line of the case that produced it.
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runCli(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.out)).match(run.out).hasMatch())
            << run.out.toStdString();
        if (c.exitCode != 0) {
            // One line on standard error.
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
            // The error line must not repeat "pw", the text given on standard input.
            EXPECT_FALSE(run.err.contains(QStringLiteral("pw")));
        }
    }
}

TEST(KelmoraCli, DeviceIdIsThisMachinesIdentifier)
{
    const CliRun first = runCli({QStringLiteral("device-id")});
    const CliRun second = runCli({QStringLiteral("device-id")});
    // Two separate runs agree with each other and with the in-process DeviceInfoService, so the
    // identifier is the same across runs rather than freshly generated each time.
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out.trimmed(), DeviceInfoService().deviceIdentifierSync());
}
