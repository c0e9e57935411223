// Options of kelmora-sync-server: a small "key = value" file (--config) and flags, flags winning.
#pragma once

#include "http_server.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelmora::server {

class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ServerConfig
{
    HttpServer::Options http;
    std::string databasePath = "kelmora-sync.db";
    std::string manifestPath;
};

struct CommandLine
{
    std::vector<std::string> words;             // command and its positional arguments
    std::map<std::string, std::string> options; // "--name value" without the dashes
    std::map<std::string, bool> switches;       // "--plain-http", "--help"
};

// Throws UsageError for an unknown option or a missing value.
[[nodiscard]] CommandLine parseCommandLine(const std::vector<std::string> &args);

// Reads --config (when given) and then applies the flags. Throws UsageError on bad values.
[[nodiscard]] ServerConfig loadConfig(const CommandLine &line);

// Parses the text of a config file; exposed for tests.
void applyConfigText(ServerConfig &config, const std::string &text, const std::string &source);

} // namespace kelmora::server
