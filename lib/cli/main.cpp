/*
 * Entry point of kelmora-cli: it sets up a Qt core application, then hands the first argument to
 * the matching registered command with the remaining arguments, and returns that command's exit
 * status. With no arguments or a help flag, it prints usage lines built from the command list
 * instead.
 */
#include "cli/cli_command.h"
#include "platform/heap_tuning.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {
void printHelp(FILE *out)
{
    std::fprintf(out, "Usage: kelmora-cli COMMAND [OPTIONS]\n\n"
                      "Secrets (master password, entry passwords) are read from standard input.\n\n"
                      "Commands:\n");
    auto commands = cliCommands();
    // Sorted by name so help lists commands alphabetically; each usage is padded to 58 columns so
    // the summaries line up.
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand &a, const CliCommand &b) { return a.name < b.name; });
    for (const auto &command : commands)
        std::fprintf(out, "  %-58s %s\n", command.usage.toLocal8Bit().constData(),
                     command.summary.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char *argv[])
{
    tuneHeapForLargeBatches();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));
    QCoreApplication::setApplicationName(QStringLiteral("kelmora"));

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return printHelp(stderr), kCliUsage;
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))
        return printHelp(stdout), kCliOk;

    // Only the first argument names the command; the rest, options included, are passed to it
    // unchanged.
    const QString name = args.takeFirst();
    for (const auto &command : cliCommands()) {
        if (command.name == name)
            return command.run(args);
    }
    return cliFail(kCliUsage, QStringLiteral("unknown command '%1' (see --help)").arg(name));
}
