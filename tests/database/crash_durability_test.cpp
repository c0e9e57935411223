// Every write that was acknowledged survives a SIGKILL of the writing process, and the
// file stays a sound database.
#include "database/database_test_support.h"

#include <QProcess>
#include <QRandomGenerator>

#include <csignal>

namespace {
VaultKey writerKey()
{
    auto key = std::make_shared<SecureBuffer>(32);
    for (std::size_t i = 0; i < key->size(); ++i)
        key->data()[i] = static_cast<std::uint8_t>(7 * i);
    return key;
}
} // namespace

TEST_F(DatabaseTest, AcknowledgedWritesSurviveKillNine)
{
    qsizetype acknowledgedSoFar = 0;
    for (int round = 0; round < 4; ++round) {
        const int next = round * 100000; // distinct sites per round
        QProcess writer;
        writer.start(QStringLiteral(KELMORA_CRASH_WRITER), {path, QString::number(next)});
        ASSERT_TRUE(writer.waitForStarted(10000));

        // Let it run for a while, then kill it without warning at an arbitrary point.
        const int wanted = 50 + static_cast<int>(QRandomGenerator::global()->bounded(150));
        QByteArray output;
        while (output.count('\n') < wanted) {
            ASSERT_TRUE(writer.waitForReadyRead(30000))
                << "writer stalled: " << writer.readAllStandardError().toStdString();
            output += writer.readAllStandardOutput();
        }
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));
        output += writer.readAllStandardOutput();
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

        // Only complete lines are acknowledgements.
        QList<int> acknowledged;
        const QList<QByteArray> lines = output.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            acknowledged.append(lines[i].toInt());

        DatabaseHelper reopened(path);
        const auto vault = await(reopened.loadDecryptedVault(writerKey()));
        QSet<QString> stored;
        for (const auto &entry : vault.passwords)
            stored.insert(entry.value(QStringLiteral("site")).toString());
        for (int n : acknowledged)
            EXPECT_TRUE(stored.contains(QStringLiteral("entry-%1").arg(n)))
                << "lost acknowledged write " << n;
        acknowledgedSoFar += acknowledged.size();
        EXPECT_GE(stored.size(), acknowledgedSoFar);

        EXPECT_EQ(raw(QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
                  QStringLiteral("ok"));
    }
}
