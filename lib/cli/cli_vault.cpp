// kelmora-cli init / add / list: the vault from a terminal, over the same preference store
// and database file as the app.
#include "cli/cli_command.h"
#include "cli/cli_input.h"

#include "app_exception.h"
#include "crypto_service.h"
#include "database_helper.h"
#include "device_info_service.h"
#include "preference_keys.h"
#include "preference_store.h"

#include <QCoro/QCoroTask>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

// Thrown by unlock() when the recomputed verification hash does not match the stored one.
const QString kIncorrectPassword = QStringLiteral("The master password is incorrect.");

// Parses "--name value" pairs; every option takes a value.
std::optional<QMap<QString, QString>> parseOptions(const QStringList &args, const QStringList &allowed)
{
    QMap<QString, QString> options;
    // Steps two at a time, so a name without a value fails: "--site a --username" gives nullopt. A
    // repeated option keeps its last value, because QMap::insert replaces the earlier one.
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const QString &name = args[i];
        // The name must start with "--" and the rest must be in allowed; any other word, including
        // a positional one, rejects the whole list.
        if (!name.startsWith(QLatin1String("--")) || !allowed.contains(name.mid(2)) || i + 1 >= args.size())
            return std::nullopt;
        options.insert(name.mid(2), args[i + 1]);
    }
    return options;
}

// Derives the vault key from the typed password and checks it against the stored hash,
// byte by byte in constant time, as the unlock screen does.
QCoro::Task<VaultKey> unlock(PreferenceStore *store, QString password)
{
    // A missing salt or hash reads as an empty string. AbortOnBase64DecodingErrors makes bad
    // Base64 fail the decoding instead of being skipped, and an empty salt is rejected below.
    const auto salt = QByteArray::fromBase64Encoding(
        store->getString(PreferenceKeys::masterSalt).value_or(QString()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    const auto stored = QByteArray::fromBase64Encoding(
        store->getString(PreferenceKeys::masterHash).value_or(QString()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !stored || salt.decoded.isEmpty())
        throw CliError{kCliFailure,
                       QStringLiteral("the stored master salt or verification hash is missing or damaged")};
    CryptoService crypto;
    // Uses the same derivation and hashing as initVault, so only the password used at init
    // reproduces the stored hash.
    VaultKey key = co_await crypto.deriveKeyFromPassword(password, *salt);
    const QByteArray hash = co_await crypto.hashKeyForVerification(key);
    if (!CryptoService::constantTimeEquals(hash, *stored))
        throw CliError{kCliFailure, kIncorrectPassword};
    co_return key;
}

void printLine(const QString &text)
{
    // Writes the UTF-8 bytes directly rather than through the local 8-bit encoding, so non-ASCII
    // site names are not altered.
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
}

QCoro::Task<int> initVault()
{
    PreferenceStore *store = co_await PreferenceStore::instance();
    // Refuses to run over an existing vault, whose stored salt and hash would otherwise be
    // replaced.
    if (store->getBool(PreferenceKeys::isSetupComplete).value_or(false))
        throw CliError{kCliFailure, QStringLiteral("a vault already exists on this machine")};
    // Both lines are read before either check, so a failed check still consumes both secrets from
    // standard input.
    const QString password = readSecretLine("Master password", QStringLiteral("the master password"));
    const QString confirmation =
        readSecretLine("Confirm master password", QStringLiteral("the confirmation"));
    if (password.isEmpty())
        throw CliError{kCliFailure, QStringLiteral("Password cannot be empty.")};
    if (confirmation != password)
        throw CliError{kCliFailure, QStringLiteral("Passwords do not match.")};

    CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const VaultKey key = co_await crypto.deriveKeyFromPassword(password, salt);
    const QByteArray hash = co_await crypto.hashKeyForVerification(key);
    const DeviceInfoService deviceInfo;
    const QString deviceId = co_await deviceInfo.getDeviceIdentifier();
    const QString saltText = QString::fromLatin1(salt.toBase64());
    const QString hashText = QString::fromLatin1(hash.toBase64());
    // The salt and hash are written before isSetupComplete, so the flag is never true while
    // unlock() could still find them missing.
    co_await store->setString(PreferenceKeys::masterSalt, saltText);
    co_await store->setString(PreferenceKeys::masterHash, hashText);
    co_await store->setBool(PreferenceKeys::isSetupComplete, true);
    co_await store->setString(PreferenceKeys::deviceId, deviceId);
    co_return kCliOk;
}

QCoro::Task<int> addEntry(QMap<QString, QString> options)
{
    // Fails before any prompt when no vault exists.
    PreferenceStore *store = co_await openVaultPreferences();
    const QString masterPassword = readSecretLine("Master password", QStringLiteral("the master password"));
    // Both secrets are read first, in the order the help text gives. The empty-entry check runs
    // before the slow key derivation.
    const QString entryPassword = readSecretLine("Entry password", QStringLiteral("the entry's password"));
    if (entryPassword.isEmpty())
        throw CliError{kCliFailure, QStringLiteral("the entry's password cannot be empty")};
    const VaultKey key = co_await unlock(store, masterPassword);

    DatabaseHelper &database = DatabaseHelper::instance();
    QVariantMap entry;
    entry.insert(QStringLiteral("site"), options.value(QStringLiteral("site")));
    entry.insert(QStringLiteral("username"), options.value(QStringLiteral("username")));
    entry.insert(QStringLiteral("password"), entryPassword);
    entry.insert(QStringLiteral("notes"), options.value(QStringLiteral("notes")));
    entry.insert(QStringLiteral("url"), options.value(QStringLiteral("url")));
    // The category is matched by exact, case-sensitive name, and the first match is used. When
    // none exists, one is created under that name and its new id is used.
    if (options.contains(QStringLiteral("category"))) {
        const QString name = options.value(QStringLiteral("category"));
        const DatabaseHelper::DecryptedVault vault = co_await database.loadDecryptedVault(key);
        QVariant categoryId;
        for (const QVariantMap &category : vault.categories) {
            if (category.value(QStringLiteral("name")).toString() == name) {
                categoryId = category.value(QStringLiteral("id"));
                break;
            }
        }
        if (categoryId.isNull())
            categoryId = co_await database.addCategory(name, key);
        entry.insert(QStringLiteral("category_id"), categoryId);
    }
    co_await database.addPassword(entry, key);
    co_return kCliOk;
}

QCoro::Task<int> listEntries(QMap<QString, QString> options)
{
    PreferenceStore *store = co_await openVaultPreferences();
    const QString masterPassword = readSecretLine("Master password", QStringLiteral("the master password"));
    const VaultKey key = co_await unlock(store, masterPassword);
    const DatabaseHelper::DecryptedVault vault = co_await DatabaseHelper::instance().loadDecryptedVault(key);

    // The main screen's filter: a chosen category by id, then the lower-cased search text
    // (not trimmed) as a substring of the lower-cased site or user name.
    std::optional<QSet<qint64>> categoryIds;
    // Every category with that name is collected, so duplicate names all match. An unknown name is
    // an error rather than an empty listing.
    if (options.contains(QStringLiteral("category"))) {
        const QString name = options.value(QStringLiteral("category"));
        categoryIds.emplace();
        for (const QVariantMap &category : vault.categories) {
            if (category.value(QStringLiteral("name")).toString() == name)
                categoryIds->insert(category.value(QStringLiteral("id")).toLongLong());
        }
        if (categoryIds->isEmpty())
            throw CliError{kCliFailure, QStringLiteral("no category named '%1'").arg(name)};
    }
    const QString search = options.value(QStringLiteral("search")).toLower();
    for (const QVariantMap &entry : vault.passwords) {
        const QVariant categoryId = entry.value(QStringLiteral("category_id"));
        // With a category filter, entries that have no category are skipped.
        if (categoryIds && (categoryId.isNull() || !categoryIds->contains(categoryId.toLongLong())))
            continue;
        const QString site = entry.value(QStringLiteral("site")).toString();
        const QString username = entry.value(QStringLiteral("username")).toString();
        // An empty search matches everything. For example, "Mail" becomes "mail" and matches site
        // "GMail.com" or user name "mailbox".
        if (!search.isEmpty() && !site.toLower().contains(search) && !username.toLower().contains(search))
            continue;
        // One line per entry: the site and the user name, separated by a tab. Passwords are never
        // printed.
        printLine(site + QLatin1Char('\t') + username);
    }
    // Flushes the fwrite output before the exit status is returned.
    std::fflush(stdout);
    co_return kCliOk;
}

int runInit(const QStringList &args)
{
    // init takes no options, so any argument is a usage error.
    if (!args.isEmpty())
        return cliFail(kCliUsage, QStringLiteral("usage: kelmora-cli init"));
    return runCliTask(initVault());
}

int runAdd(const QStringList &args)
{
    const auto options =
        parseOptions(args, {QStringLiteral("site"), QStringLiteral("username"), QStringLiteral("url"),
                            QStringLiteral("notes"), QStringLiteral("category")});
    // site and username must be present and non-empty. url, notes and category are optional and
    // read as empty strings when absent.
    if (!options || options->value(QStringLiteral("site")).isEmpty() ||
        options->value(QStringLiteral("username")).isEmpty())
        return cliFail(
            kCliUsage,
            QStringLiteral(
                "usage: kelmora-cli add --site S --username U [--url U] [--notes N] [--category NAME]"));
    // The map is passed by value, so the coroutine holds its own copy while it is suspended.
    return runCliTask(addEntry(*options));
}

int runList(const QStringList &args)
{
    const auto options = parseOptions(args, {QStringLiteral("search"), QStringLiteral("category")});
    if (!options)
        return cliFail(kCliUsage,
                       QStringLiteral("usage: kelmora-cli list [--search TEXT] [--category NAME]"));
    return runCliTask(listEntries(*options));
}

// Each registration gives the command name, the usage and summary that --help prints, and the
// handler that main calls with the remaining arguments.
const CliCommandRegistration initRegistration{
    QStringLiteral("init"), QStringLiteral("init"),
    QStringLiteral("Create a new vault (master password twice on stdin)"), runInit};
const CliCommandRegistration addRegistration{
    QStringLiteral("add"),
    QStringLiteral("add --site S --username U [--url U] [--notes N] [--category NAME]"),
    QStringLiteral("Add an entry (master password, then the entry's password on stdin)"), runAdd};
const CliCommandRegistration listRegistration{
    QStringLiteral("list"), QStringLiteral("list [--search TEXT] [--category NAME]"),
    QStringLiteral("List entries as site<TAB>user name (master password on stdin)"), runList};

} // namespace
