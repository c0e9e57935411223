/*
 * Builds the sync server's settings from two sources. parseCommandLine splits arguments into
 * positional words, valued options and switches. loadConfig then applies a "name = value" file
 * named by --config, then the remaining options, then the plain-http switch, so flags override the
 * file. Both sources go through one setter, apply, which checks numbers and booleans and throws
 * UsageError prefixed with where the bad value came from.
 */
#include "config.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

namespace kelmora::server {

namespace {

// Names accepted as valued command-line options. config, account and label are parsed here but are
// never passed to apply, which would reject them as unknown.
const std::set<std::string> kValueOptions = {"config",   "listen",  "port",           "cert",    "key",  "db",
                                             "manifest", "threads", "max-body-bytes", "account", "label"};
// Switches take no value. "--plain-http=true" is neither a switch (it has a value) nor a valued
// option, so it fails as unknown.
const std::set<std::string> kSwitches = {"plain-http", "help"};

std::string trim(const std::string &s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return {};
    }
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// from_chars allows no leading '+' and no trailing text, so "0x50" fails while "080" reads as 80.
// Overflowing and out-of-range values throw the same message.
long long number(const std::string &value, const std::string &what, long long min, long long max)
{
    long long result = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), result);
    if (ec != std::errc() || ptr != value.data() + value.size() || result < min || result > max) {
        throw UsageError(what + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    }
    return result;
}

bool boolean(const std::string &value, const std::string &what)
{
    if (value == "true" || value == "yes" || value == "1") {
        return true;
    }
    if (value == "false" || value == "no" || value == "0") {
        return false;
    }
    throw UsageError(what + " must be true or false");
}

// Only max-body-bytes and plain-http accept both dashed and underscored spellings, and "database"
// is a synonym for db. The where prefix starts every error message.
void apply(ServerConfig &config, const std::string &key, const std::string &value, const std::string &where)
{
    if (key == "listen") {
        config.http.host = value;
    } else if (key == "port") {
        config.http.port = static_cast<int>(number(value, where + "port", 0, 65535));
    } else if (key == "cert") {
        config.http.certPath = value;
    } else if (key == "key") {
        config.http.keyPath = value;
    } else if (key == "db" || key == "database") {
        config.databasePath = value;
    } else if (key == "manifest") {
        config.manifestPath = value;
    } else if (key == "threads") {
        config.http.threads = static_cast<int>(number(value, where + "threads", 1, 1024));
    } else if (key == "max-body-bytes" || key == "max_body_bytes") {
        // The byte limit runs from 1024 to 2^34 (16 GiB).
        config.http.maxBodyBytes =
            static_cast<size_t>(number(value, where + "max_body_bytes", 1024, 1LL << 34));
    } else if (key == "plain-http" || key == "plain_http") {
        config.http.plainHttp = boolean(value, where + "plain_http");
    } else {
        throw UsageError(where + "unknown setting \"" + key + "\"");
    }
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &args)
{
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A bare "--" and any argument not starting with "--" become positional words. Options
        // that follow "--" are still parsed.
        if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
            line.words.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--label=a=b" gives the value "a=b".
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        if (kSwitches.count(name) != 0 && !inlineValue) {
            line.switches[name] = true;
        } else if (kValueOptions.count(name) != 0) {
            if (inlineValue) {
                line.options[name] = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even if it starts with "--". A repeated
                // option keeps its last value.
                line.options[name] = args[++i];
            } else {
                throw UsageError("--" + name + " needs a value");
            }
        } else {
            throw UsageError("unknown option --" + name);
        }
    }
    return line;
}

void applyConfigText(ServerConfig &config, const std::string &text, const std::string &source)
{
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        // Only whole-line comments are skipped. "port = 80 # web" passes "80 # web" to number,
        // which fails.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto eq = line.find('=');
        // Line numbers count every line, blank and comment lines included, so a message reads like
        // "server.conf:3: ...".
        const std::string where = source + ":" + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            throw UsageError(where + "expected \"name = value\"");
        }
        // Spaces around both name and value are trimmed. A later line for the same setting
        // overrides an earlier one.
        apply(config, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), where);
    }
}

ServerConfig loadConfig(const CommandLine &line)
{
    ServerConfig config;
    if (const auto it = line.options.find("config"); it != line.options.end()) {
        std::ifstream in(it->second);
        if (!in) {
            throw UsageError("cannot read the config file " + it->second);
        }
        std::ostringstream text;
        text << in.rdbuf();
        applyConfigText(config, text.str(), it->second);
    }
    for (const auto &[name, value] : line.options) {
        if (name != "config" && name != "account" && name != "label") {
            apply(config, name, value, "--");
        }
    }
    // The switch can only turn plain HTTP on; a true from the file cannot be turned off on the
    // command line.
    if (line.switches.count("plain-http") != 0) {
        config.http.plainHttp = true;
    }
    return config;
}

} // namespace kelmora::server
