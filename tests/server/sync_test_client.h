// Test support for the sync server: a throw-away CA, the real server process on loopback, its
// administration commands, and a client that signs requests the way the app does.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelmora::servertest {

using Json = nlohmann::ordered_json;

// A fresh directory removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    [[nodiscard]] const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

struct CommandResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the server program with these arguments and waits for it.
CommandResult runServerCommand(const std::vector<std::string> &args);

// Makes ca.pem, server.pem and server.key in dir with tests/support/make-test-ca.
void makeTestCa(const std::string &dir);

class ServerProcess
{
public:
    // Starts "serve" with --port 0 plus extraArgs and waits for the line that names the port.
    ServerProcess(const std::vector<std::string> &extraArgs, const std::string &logPath);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    [[nodiscard]] int port() const { return m_port; }
    // Stops it with SIGTERM and returns the exit status.
    int stop();

private:
    int m_pid = -1;
    int m_port = 0;
};

struct Reply
{
    int status = 0; // 0: no reply at all (connection or TLS failure)
    std::string body;
    std::string contentType;
    std::string transportError;

    [[nodiscard]] Json json() const;
    // The "code" of an error reply, or -1 when the body is not the error form.
    [[nodiscard]] int errorCode() const;
};

// The app's time stamp form for a time given in microseconds since 1970 (UTC).
std::string appTimestamp(int64_t micros);
int64_t nowMicros();
// HMAC-SHA-256 keyed with the token over "timestamp:body", in Base64 - as the app signs.
std::string appSignature(const std::string &token, const std::string &timestamp, const std::string &body);
// Compact JSON with members in insertion order and non-ASCII letters as themselves.
std::string appBody(const Json &body);

class SyncClient
{
public:
    SyncClient(int port, std::string caPath, bool tls = true);

    // A signed POST as the app sends it; timestampMicros lets a test play a device whose clock is off.
    Reply postSigned(const std::string &path, const std::string &token, const std::string &deviceId,
                     const std::string &body, std::optional<int64_t> timestampMicros = std::nullopt) const;
    enum class BodyForm
    {
        WithLength,
        Chunked,
        Gzip
    };
    // A POST with exactly these headers.
    Reply postRaw(const std::string &path, const std::vector<std::pair<std::string, std::string>> &headers,
                  const std::string &body, BodyForm form = BodyForm::WithLength) const;
    Reply get(const std::string &path, const std::optional<std::string> &token = std::nullopt) const;

    Reply registerDevice(const std::string &token, const std::string &deviceId, const std::string &salt,
                         const std::string &hash) const;
    Reply sync(const std::string &token, const std::string &deviceId, const std::string &since,
               const Json &entries, const Json &categories) const;

private:
    int m_port;
    std::string m_caPath;
    bool m_tls;
};

// Records as the app sends them.
Json entryChange(const std::string &uuid, const std::string &site, const std::string &updatedAt,
                 bool deleted = false, const std::optional<std::string> &categoryUuid = std::nullopt);
Json categoryChange(int64_t localId, const std::string &uuid, const std::string &name,
                    const std::string &updatedAt, bool deleted = false);

// Creates an account with the server program and returns its id and token.
struct NewAccount
{
    int64_t id = 0;
    std::string token;
};
NewAccount createAccount(const std::string &dbPath);

} // namespace kelmora::servertest
