#pragma once

#include <QStringList>

#include <functional>

// kelmora-cli commands register themselves from their own source files:
//
//   static const CliCommandRegistration reg{"generate", "generate [--count N]",
//                                           "Print generated passwords", runGenerate};
//
// A command returns the process exit status: 0 success, 1 failure, 2 usage error.
// Secrets are read from standard input only, never from arguments.
struct CliCommand
{
    QString name;
    QString usage;
    QString summary;
    std::function<int(const QStringList &args)> run;
};

struct CliCommandRegistration
{
    CliCommandRegistration(QString name, QString usage, QString summary,
                           std::function<int(const QStringList &)> run);
};

const std::vector<CliCommand> &cliCommands();

// Exit statuses shared by all commands.
inline constexpr int kCliOk = 0;
inline constexpr int kCliFailure = 1;
inline constexpr int kCliUsage = 2;

// Writes one line to standard error and returns the given status.
int cliFail(int status, const QString &message);
