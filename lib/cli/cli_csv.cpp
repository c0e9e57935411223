// kelmora-cli import / export: the CSV exchange from a terminal, over the same
// preference store, database file, importer and export writer as the app.
#include "cli/cli_command.h"

#include "app_exception.h"
#include "database_helper.h"
#include "export_service.h"
#include "import_service.h"
#include "l10n/app_localizations.h"
#include "preference_keys.h"
#include "preference_store.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {

struct CliError
{
    int status;
    QString message;
};

// Keeps the typed master password off the screen when standard input is a terminal.
class EchoOff
{
public:
    EchoOff()
    {
#ifdef Q_OS_UNIX
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &_saved) == 0) {
            termios quiet = _saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            _active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff()
    {
#ifdef Q_OS_UNIX
        if (_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &_saved);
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

// One line of standard input without its line ending; no other trimming.
QString readMasterPassword()
{
#ifdef Q_OS_UNIX
    if (isatty(STDIN_FILENO))
        std::fputs("Master password: ", stderr);
#endif
    EchoOff echoOff;
    std::string line;
    if (!std::getline(std::cin, line))
        throw CliError{kCliFailure, QStringLiteral("expected the master password on standard input")};
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The vault key, after the typed password passed the same check as the app's.
QCoro::Task<VaultKey> unlockVault()
{
    PreferenceStore *store = co_await PreferenceStore::instance();
    if (!store->getBool(PreferenceKeys::isSetupComplete).value_or(false))
        throw CliError{kCliFailure,
                       QStringLiteral("no vault on this machine (create one with 'kelmora-cli init')")};
    VaultKey key = co_await ExportService::verifiedVaultKey(readMasterPassword());
    if (!key)
        throw CliError{kCliFailure, QStringLiteral("The master password is incorrect.")};
    co_return key;
}

void printLine(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

// Prints the summary and every message as the import screen shows them; succeeds only
// when every data row was imported.
QCoro::Task<int> importFile(QString path)
{
    const VaultKey key = co_await unlockVault();
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    CsvImportService service(DatabaseHelper::instance());
    const ImportResult result = co_await service.importPasswordsFromCsv(path, key, *english);
    printLine(english->importSuccessSummary(result.importedCount, result.totalRows));
    for (const QString &message : result.messages)
        printLine(QStringLiteral("• ") + message);
    std::fflush(stdout);
    co_return result.messages.isEmpty() ? kCliOk : kCliFailure;
}

QCoro::Task<int> exportFile(QString path)
{
    const VaultKey key = co_await unlockVault();
    ExportService service(DatabaseHelper::instance());
    const QString text = co_await service.createCsvExport(key);
    co_await ExportService::writeCsvFile(path, text);
    printLine(lookupAppLocalizations(QStringLiteral("en"))->exportSuccessMessage());
    std::fflush(stdout);
    co_return kCliOk;
}

// Failures are turned into the exit status inside the coroutine: QCoro::waitFor never
// returns when the task it waits for throws.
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

int runTask(QCoro::Task<int> task)
{
    return QCoro::waitFor(reported(std::move(task)));
}

int runImport(const QStringList &args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-")))
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli import FILE"));
    return runTask(importFile(args.first()));
}

int runExport(const QStringList &args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-")))
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli export FILE"));
    if (QFileInfo(args.first()).isDir())
        return cliFail(kCliFailure, QStringLiteral("%1 is a directory").arg(args.first()));
    return runTask(exportFile(args.first()));
}

const CliCommandRegistration importRegistration{
    QStringLiteral("import"), QStringLiteral("import FILE"),
    QStringLiteral(
        "Import entries from a CSV file (master password on stdin; exit 1 if any row was not imported)"),
    runImport};
const CliCommandRegistration exportRegistration{
    QStringLiteral("export"), QStringLiteral("export FILE"),
    QStringLiteral("Write the whole vault, decrypted, to a CSV file of mode 0600 (master password on stdin)"),
    runExport};

} // namespace
