// kelmora-cli import / export: the CSV exchange from a terminal, over the same
// preference store, database file, importer and export writer as the app.
#include "cli/cli_command.h"
#include "cli/cli_input.h"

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

namespace {

// The vault key, after the typed password passed the same check as the app's.
QCoro::Task<VaultKey> unlockVault()
{
    // The preferences must be open before the password check can read the stored values.
    co_await openVaultPreferences();
    const QString password = readSecretLine("Master password", QStringLiteral("the master password"));
    VaultKey key = co_await ExportService::verifiedVaultKey(password);
    // A falsy key means the password did not pass the check; the CliError carries exit status 1.
    if (!key)
        throw CliError{kCliFailure, QStringLiteral("The master password is incorrect.")};
    co_return key;
}

void printLine(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Writes exactly the UTF-8 byte count, so the output is not cut at an embedded zero byte.
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

// Prints the summary and every message as the import screen shows them; succeeds only
// when every data row was imported.
QCoro::Task<int> importFile(QString path)
{
    const VaultKey key = co_await unlockVault();
    // Import messages and the summary always use the English catalogue, whatever the system
    // locale.
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    CsvImportService service(DatabaseHelper::instance());
    const ImportResult result = co_await service.importPasswordsFromCsv(path, key, *english);
    printLine(english->importSuccessSummary(result.importedCount, result.totalRows));
    for (const QString &message : result.messages)
        printLine(QStringLiteral("• ") + message);
    std::fflush(stdout);
    // Any message, even with some rows imported, gives exit status 1.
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

int runImport(const QStringList &args)
{
    // An argument starting with "-" is taken as a misplaced option, so a file with such a name
    // must be given as, for example, "./-x".
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-")))
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli import FILE"));
    return runCliTask(importFile(args.first()));
}

int runExport(const QStringList &args)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("-")))
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli export FILE"));
    // A directory is refused before the master password is asked for.
    if (QFileInfo(args.first()).isDir())
        return cliFail(kCliFailure, QStringLiteral("%1 is a directory").arg(args.first()));
    return runCliTask(exportFile(args.first()));
}

// Built during static initialization, which adds the command to the registry before main runs.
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
