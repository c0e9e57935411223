#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class PreferenceStore;

// A failure a command reports as its one line on standard error.
struct CliError
{
    int status;
    QString message;
};

// One line of standard input without its line ending; no other trimming. On a terminal
// the prompt goes to standard error and the typed text is not echoed. A missing line
// is a CliError naming `what`.
QString readSecretLine(const char *prompt, const QString &what);

// The preference store of an existing vault; a CliError when this machine has none.
QCoro::Task<PreferenceStore *> openVaultPreferences();

// Runs a command's coroutine to its end and gives its exit status; a CliError or any other
// failure it throws becomes that failure's line on standard error and status.
int runCliTask(QCoro::Task<int> task);
