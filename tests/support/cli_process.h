#pragma once

// Runs kelmora-cli as a separate process, the way a user does from a terminal.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kelmora_test {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

struct CliHome
{
    QString path;          // HOME; the config and data folders are "config" and "data" in it
    bool workHere = false; // start the command in that folder as well
};

// Writes `input` to the command's standard input, closes it and waits for the end. With a
// home, the command sees only that folder's preferences and vault.
inline CliRun runCli(const QString &program, const QStringList &args, const QByteArray &input = {},
                     const CliHome &home = {})
{
    QProcess process;
    if (!home.path.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path + QStringLiteral("/data"));
        process.setProcessEnvironment(env);
        if (home.workHere)
            process.setWorkingDirectory(home.path);
    }
    process.start(program, args);
    EXPECT_TRUE(process.waitForStarted(10000)) << "cannot start " << program.toStdString();
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace kelmora_test
