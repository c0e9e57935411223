// kelmora-sync-server: the reference sync service and its administration commands.
#include "config.h"
#include "crypto.h"
#include "http_server.h"
#include "sqlite_sync_store.h"
#include "sync_service.h"

#include "platform/heap_tuning.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace kelmora::server;

namespace {

const char *const kUsage = R"(usage: kelmora-sync-server <command> [options]

commands:
  serve                         run the service (see options below)
  account create [--label TEXT] create an account and print its API token once
  account list                  list accounts
  device list --account ID      list the devices of an account
  device revoke DEVICE_ID       revoke a device: its next request orders it to wipe its data
  device remove DEVICE_ID       forget a device, so that it may register again
  token rotate --account ID     replace an account's API token and print the new one once

options (also settable in a config file as "name = value"):
  --config FILE          read settings from FILE first
  --db FILE              database file (default kelmora-sync.db)
  --listen ADDRESS       address to listen on (default 127.0.0.1)
  --port N               port (default 8443; 0 picks a free one)
  --cert FILE            TLS certificate chain (PEM)
  --key FILE             TLS private key (PEM)
  --plain-http           serve plain HTTP, only behind a TLS-terminating reverse proxy
  --manifest FILE        version manifest served at /kelmora/api/version_manifest.json
  --threads N            worker threads (default 32)
  --max-body-bytes N     largest request body accepted (default 16777216)
)";

int64_t accountOption(const CommandLine &line)
{
    const auto it = line.options.find("account");
    if (it == line.options.end()) {
        throw UsageError("--account ID is required");
    }
    try {
        size_t used = 0;
        const long long id = std::stoll(it->second, &used);
        if (used == it->second.size() && id > 0) {
            return id;
        }
    } catch (const std::exception &) {
    }
    throw UsageError("--account must be an account number");
}

const std::string &singleArgument(const CommandLine &line, const char *what)
{
    if (line.words.size() != 3) {
        throw UsageError(std::string("expected exactly one ") + what);
    }
    return line.words[2];
}

int serve(const CommandLine &line)
{
    const ServerConfig config = loadConfig(line);
    if (!config.http.plainHttp && (config.http.certPath.empty() || config.http.keyPath.empty())) {
        throw UsageError("serve needs --cert and --key (or --plain-http behind a TLS-terminating proxy)");
    }

    // Block the stop signals before any thread starts, so that only the waiter below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    SqliteSyncStore store(config.databasePath);
    SyncService service(store, SyncService::Options{config.manifestPath, SyncService::kDefaultWindowMicros});
    HttpServer server(service, config.http, std::cerr);
    const int port = server.bind();
    std::cout << "kelmora-sync-server listening on " << (config.http.plainHttp ? "http" : "https") << "://"
              << config.http.host << ":" << port << std::endl;

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    server.run();
    // The server may also stop on its own (the socket failed): wake the waiter so it can end.
    ::kill(::getpid(), SIGTERM);
    waiter.join();
    std::cerr << "kelmora-sync-server stopped" << std::endl;
    return 0;
}

void printDevice(const Device &d)
{
    std::cout << d.deviceId << "\t" << d.name << "\t" << d.os << "\tregistered " << d.registeredAt
              << "\tlast seen " << d.lastSeenAt.value_or("never") << "\t"
              << (d.revokedAt ? "revoked " + *d.revokedAt : "active") << "\n";
}

int admin(const CommandLine &line)
{
    const std::string command = line.words[0] + " " + (line.words.size() > 1 ? line.words[1] : "");
    const ServerConfig config = loadConfig(line);
    SqliteSyncStore store(config.databasePath);

    if (command == "account create") {
        if (line.words.size() != 2) {
            throw UsageError("account create takes no arguments");
        }
        const std::string token = newApiToken();
        const auto label = line.options.count("label") != 0 ? line.options.at("label") : std::string();
        const int64_t id = store.createAccount(label, tokenHash(token));
        std::cout << "account " << id << " created\n"
                  << "api token (shown only now; store it safely): " << token << "\n";
        return 0;
    }
    if (command == "account list") {
        for (const AccountSummary &a : store.listAccounts()) {
            std::cout << a.account.id << "\t" << (a.account.label.empty() ? "-" : a.account.label)
                      << "\tcreated " << a.account.createdAt << "\t" << a.deviceCount << " devices\t"
                      << a.entryCount << " entries\t" << a.categoryCount << " categories\t"
                      << (a.account.masterKeySalt ? "vault set" : "no vault yet") << "\n";
        }
        return 0;
    }
    if (command == "device list") {
        for (const Device &d : store.listDevices(accountOption(line))) {
            printDevice(d);
        }
        return 0;
    }
    if (command == "device revoke") {
        const std::string &id = singleArgument(line, "device id");
        if (!store.revokeDevice(id)) {
            std::cerr << "kelmora-sync-server: no active device " << id << "\n";
            return 1;
        }
        std::cout << "device revoked\n";
        return 0;
    }
    if (command == "device remove") {
        const std::string &id = singleArgument(line, "device id");
        if (!store.removeDevice(id)) {
            std::cerr << "kelmora-sync-server: no device " << id << "\n";
            return 1;
        }
        std::cout << "device removed\n";
        return 0;
    }
    if (command == "token rotate") {
        const int64_t id = accountOption(line);
        const std::string token = newApiToken();
        if (!store.replaceTokenHash(id, tokenHash(token))) {
            std::cerr << "kelmora-sync-server: no account " << id << "\n";
            return 1;
        }
        std::cout << "api token of account " << id << " replaced (shown only now; store it safely): " << token
                  << "\n";
        return 0;
    }
    throw UsageError("unknown command \"" + command + "\"");
}

} // namespace

int main(int argc, char **argv)
{
    tuneHeapForLargeBatches();
    try {
        const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        if (line.switches.count("help") != 0) {
            std::cout << kUsage;
            return 0;
        }
        if (line.words.empty()) {
            std::cerr << kUsage;
            return 2;
        }
        if (line.words[0] == "serve") {
            if (line.words.size() != 1) {
                throw UsageError("serve takes no arguments");
            }
            return serve(line);
        }
        return admin(line);
    } catch (const UsageError &e) {
        std::cerr << "kelmora-sync-server: " << e.what() << "\n(see kelmora-sync-server --help)\n";
        return 2;
    } catch (const std::exception &e) {
        std::cerr << "kelmora-sync-server: " << e.what() << "\n";
        return 1;
    }
}
