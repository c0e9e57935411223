/*
 * Shared plumbing for the command-line tools: reading one secret line from standard input with
 * terminal echo off, opening the preference store only when a vault has been set up, and running a
 * command coroutine to its end. Commands hand their task to runCliTask, and reported() turns any
 * thrown CliError or other exception into the printed failure and exit status, so command code can
 * simply throw.
 */
#include "cli/cli_input.h"

#include "app_exception.h"
#include "cli/cli_command.h"
#include "preference_keys.h"
#include "preference_store.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Keeps typed secrets off the screen when standard input is a terminal.
class EchoOff
{
public:
    EchoOff()
    {
#ifdef Q_OS_UNIX
        // Only a terminal has echo to turn off; with piped input, or when the current settings
        // cannot be read, nothing is changed and _active stays false.
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &_saved) == 0) {
            termios quiet = _saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH also discards input typed but not yet read. _active records whether the
            // change took, so the destructor restores only what was changed.
            _active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff()
    {
#ifdef Q_OS_UNIX
        if (_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &_saved);
            // The user's Enter was not echoed, so this newline moves output past the prompt line.
            std::fputc('\n', stderr);
        }
#endif
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
#ifdef Q_OS_UNIX
    termios _saved{};
#endif
    bool _active = false;
};

} // namespace

QString readSecretLine(const char *prompt, const QString &what)
{
#ifdef Q_OS_UNIX
    // The prompt appears only on a terminal; piped secrets are read without one.
    if (isatty(STDIN_FILENO))
        std::fprintf(stderr, "%s: ", prompt);
#else
    static_cast<void>(prompt);
#endif
    EchoOff echoOff;
    std::string line;
    if (!std::getline(std::cin, line))
        throw CliError{kCliFailure, QStringLiteral("expected %1 on standard input").arg(what)};
    // Drops a carriage return left by CRLF input, so "secret\r" becomes "secret"; nothing else is
    // trimmed.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

QCoro::Task<PreferenceStore *> openVaultPreferences()
{
    PreferenceStore *store = co_await PreferenceStore::instance();
    // A missing flag counts as no vault.
    if (!store->getBool(PreferenceKeys::isSetupComplete).value_or(false))
        throw CliError{kCliFailure,
                       QStringLiteral("no vault on this machine (create one with 'kelmora-cli init')")};
    co_return store;
}

namespace {

// Failures are turned into the exit status inside the coroutine: QCoro::waitFor (0.8)
// never returns when the task it waits for throws.
QCoro::Task<int> reported(QCoro::Task<int> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const CliError &error) {
        co_return cliFail(error.status, error.message);
    } catch (const std::exception &error) {
        co_return cliFail(kCliFailure, errorText(error));
    }
}

} // namespace

int runCliTask(QCoro::Task<int> task)
{
    return QCoro::waitFor(reported(std::move(task)));
}
