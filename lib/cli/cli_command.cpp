/*
 * Keeps the list of kelmora-cli commands that CliCommandRegistration objects append to, and writes
 * error lines to standard error.
 */
#include "cli/cli_command.h"

#include <cstdio>

namespace {
std::vector<CliCommand> &registry()
{
    // A function-local static exists before the first registration uses it, whatever order other
    // files' statics are built in.
    static std::vector<CliCommand> commands;
    return commands;
}
} // namespace

CliCommandRegistration::CliCommandRegistration(QString name, QString usage, QString summary,
                                               std::function<int(const QStringList &)> run)
{
    registry().push_back({std::move(name), std::move(usage), std::move(summary), std::move(run)});
}

const std::vector<CliCommand> &cliCommands()
{
    return registry();
}

int cliFail(int status, const QString &message)
{
    // The message is written in the local 8-bit encoding.
    std::fprintf(stderr, "kelmora-cli: %s\n", message.toLocal8Bit().constData());
    return status;
}
