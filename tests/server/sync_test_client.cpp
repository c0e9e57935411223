/*
 * Runs the sync server program as a child process for tests. runServerCommand runs one-shot
 * administration commands and collects their output. ServerProcess starts "serve" with port 0,
 * reads the real port from the first line the server prints, and stops it with SIGTERM, then
 * SIGKILL if needed. SyncClient sends each request with a new httplib client over TLS or plain
 * HTTP, and signs POST bodies through appTimestamp and appSignature in the headers the app sets.
 * The remaining helpers build request bodies as compact ordered JSON, and createAccount pulls the
 * id and token out of the command's text output.
 */
#include "sync_test_client.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kelmora::servertest {

namespace {

// Builds a null-terminated argv with the program path first. The args are copied so that data()
// gives writable char pointers without touching the caller's strings. execv returns only on
// failure, so the child reports the error and leaves with _exit(127), which skips the atexit
// handlers and stdio buffers it inherited across fork.
[[noreturn]] void execServer(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    std::string program = KELMORA_SYNC_SERVER_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string &a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::perror("execv");
    ::_exit(127);
}

// Makes one read of up to 4096 bytes and appends it. End of file (0) or any error other than EINTR
// marks the stream closed. An interrupted read leaves it open, so the caller's loop tries again.
void readAvailable(int fd, std::string &into, bool &open)
{
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        open = false;
    }
}

// Applies the same timeouts to every request and turns off keep-alive before running it. On a
// transport failure, status stays 0 and transportError holds httplib's error name. Otherwise
// status, body and Content-Type are copied into the Reply.
template <class Client> Reply perform(Client &client, const std::function<httplib::Result(Client &)> &request)
{
    client.set_connection_timeout(std::chrono::seconds(10));
    client.set_read_timeout(std::chrono::seconds(60));
    client.set_write_timeout(std::chrono::seconds(60));
    client.set_keep_alive(false);
    httplib::Result result = request(client);
    Reply reply;
    if (!result) {
        reply.transportError = httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.body = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    return reply;
}

} // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so pattern ends up as the created directory's
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmora-server-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    // Removal errors go into an error_code, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

CommandResult runServerCommand(const std::vector<std::string> &args)
{
    int out[2];
    int err[2];
    // The pipe ends are O_CLOEXEC and close at exec. The dup2 copies on descriptors 1 and 2 do not
    // carry that flag and stay open in the server.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // After the fork the parent must close its write ends, or the reads below would never see end
    // of file once the child exits.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        execServer(args);
    }
    ::close(out[1]);
    ::close(err[1]);
    CommandResult result;
    bool outOpen = true;
    bool errOpen = true;
    // Both pipes are drained together so that neither can fill and block the child while the other
    // is read. poll ignores an fd of -1, so a closed stream drops out. A poll error, or 30 s with
    // no output, ends the loop early.
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        if (::poll(fds, 2, 30000) <= 0) {
            break;
        }
        // POLLHUP is included so that end of file is read and marks the stream closed.
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP)) != 0) {
            readAvailable(out[0], result.out, outOpen);
        }
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            readAvailable(err[0], result.err, errOpen);
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports -1 instead of an exit status.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void makeTestCa(const std::string &dir)
{
    // The script path and dir are each wrapped in single quotes for the shell that std::system
    // runs. Any nonzero result throws.
    const std::string command = std::string("'") + KELMORA_MAKE_TEST_CA + "' '" + dir + "'";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("make-test-ca failed");
    }
}

ServerProcess::ServerProcess(const std::vector<std::string> &extraArgs, const std::string &logPath)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    std::vector<std::string> args = {"serve", "--listen", "127.0.0.1", "--port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(log, 2);
        execServer(args);
    }
    ::close(out[1]);
    ::close(log);

    std::string text;
    bool open = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads until the first newline, end of file or 30 s. poll waits in one-second slices so the
    // deadline is checked.
    while (open && text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 1000) > 0) {
            readAvailable(out[0], text, open);
        }
    }
    ::close(out[0]);
    const auto colon = text.rfind(':');
    if (text.find("listening on") == std::string::npos || colon == std::string::npos) {
        stop();
        throw std::runtime_error("the server did not start: " + text);
    }
    m_port = std::atoi(text.c_str() + colon + 1);
}

ServerProcess::~ServerProcess()
{
    stop();
}

// m_pid <= 0 means there is no child to stop, so a second call returns -1 without sending a
// signal; this covers the destructor's call after an explicit stop. Otherwise the child gets
// SIGTERM and is polled every 50 ms up to 200 times, about 10 s. If it is still running, it is
// killed with SIGKILL and reaped, and -1 is returned.
int ServerProcess::stop()
{
    if (m_pid <= 0) {
        return -1;
    }
    ::kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}

Json Reply::json() const
{
    return Json::parse(body);
}

int Reply::errorCode() const
{
    // The third argument turns off exceptions, so a body that is not JSON yields a discarded value
    // that fails is_object and gives -1.
    const Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("error") || !j["error"].is_object() || !j["error"].contains("code") ||
        !j["error"]["code"].is_number_integer()) {
        return -1;
    }
    return j["error"]["code"].get<int>();
}

int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Splits micros into whole seconds and a microsecond remainder, and the date part comes from
// gmtime_r in UTC. A remainder divisible by 1000 prints three digits, otherwise six: 123000 gives
// ".123Z", 123456 gives ".123456Z", and 0 gives ".000Z".
std::string appTimestamp(int64_t micros)
{
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    const int64_t fraction = micros % 1'000'000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char head[32];
    std::strftime(head, sizeof head, "%Y-%m-%dT%H:%M:%S", &utc);
    char tail[16];
    if (fraction % 1000 == 0) {
        std::snprintf(tail, sizeof tail, ".%03dZ", static_cast<int>(fraction / 1000));
    } else {
        std::snprintf(tail, sizeof tail, ".%06dZ", static_cast<int>(fraction));
    }
    return std::string(head) + tail;
}

// For an empty token, a pointer to a local byte is passed with length 0, so HMAC still gets a
// non-null key pointer.
std::string appSignature(const std::string &token, const std::string &timestamp, const std::string &body)
{
    const std::string message = timestamp + ":" + body;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const unsigned char empty = 0;
    HMAC(EVP_sha256(), token.empty() ? &empty : reinterpret_cast<const unsigned char *>(token.data()),
         static_cast<int>(token.size()), reinterpret_cast<const unsigned char *>(message.data()),
         message.size(), mac, &length);
    // EVP_EncodeBlock writes padded Base64 plus a terminating NUL. The 32-byte SHA-256 MAC becomes
    // 44 characters, well inside the 64-byte buffer, and n excludes the NUL.
    unsigned char encoded[64];
    const int n = EVP_EncodeBlock(encoded, mac, static_cast<int>(length));
    return std::string(reinterpret_cast<const char *>(encoded), static_cast<size_t>(n));
}

std::string appBody(const Json &body)
{
    return body.dump(-1, ' ', false);
}

SyncClient::SyncClient(int port, std::string caPath, bool tls)
    : m_port(port)
    , m_caPath(std::move(caPath))
    , m_tls(tls)
{
    // A server that refuses a body unread may close while we still write; that must fail the
    // request, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
}

// Headers go into an httplib multimap, so repeated names are all sent. Only the TLS path honours
// form: Gzip turns on request compression and Chunked streams the body through a provider with no
// declared length. The plain HTTP path always sends with a length.
Reply SyncClient::postRaw(const std::string &path,
                          const std::vector<std::pair<std::string, std::string>> &headers,
                          const std::string &body, BodyForm form) const
{
    httplib::Headers h;
    for (const auto &[name, value] : headers) {
        h.emplace(name, value);
    }
    // One client per request, as the app does.
    if (m_tls) {
        httplib::SSLClient client("127.0.0.1", m_port);
        // The server certificate is checked against the CA file at m_caPath; a failed check comes
        // back as a transportError with status 0.
        client.set_ca_cert_path(m_caPath.c_str());
        client.enable_server_certificate_verification(true);
        client.set_compress(form == BodyForm::Gzip);
        return perform<httplib::SSLClient>(client, [&](httplib::SSLClient &c) {
            if (form == BodyForm::Chunked) {
                return c.Post(
                    path.c_str(), h,
                    [&body](size_t, httplib::DataSink &sink) {
                        sink.write(body.data(), body.size());
                        sink.done();
                        return true;
                    },
                    "application/json");
            }
            return c.Post(path.c_str(), h, body, "application/json");
        });
    }
    httplib::Client client("127.0.0.1", m_port);
    return perform<httplib::Client>(
        client, [&](httplib::Client &c) { return c.Post(path.c_str(), h, body, "application/json"); });
}

Reply SyncClient::postSigned(const std::string &path, const std::string &token, const std::string &deviceId,
                             const std::string &body, std::optional<int64_t> timestampMicros) const
{
    // Without timestampMicros the current time is used. The same string goes into the header and
    // into the signed message, and the signature covers body exactly as passed.
    const std::string timestamp = appTimestamp(timestampMicros.value_or(nowMicros()));
    return postRaw(path,
                   {{"auth-token", token},
                    {"device-id", deviceId},
                    {"X-Request-Timestamp", timestamp},
                    {"X-Request-Signature", appSignature(token, timestamp, body)}},
                   body);
}

// Sends auth-token only when a token is given, so a test can try a path with no credentials. No
// signature headers are ever added.
Reply SyncClient::get(const std::string &path, const std::optional<std::string> &token) const
{
    httplib::Headers h;
    if (token) {
        h.emplace("auth-token", *token);
    }
    if (m_tls) {
        httplib::SSLClient client("127.0.0.1", m_port);
        client.set_ca_cert_path(m_caPath.c_str());
        client.enable_server_certificate_verification(true);
        return perform<httplib::SSLClient>(client,
                                           [&](httplib::SSLClient &c) { return c.Get(path.c_str(), h); });
    }
    httplib::Client client("127.0.0.1", m_port);
    return perform<httplib::Client>(client, [&](httplib::Client &c) { return c.Get(path.c_str(), h); });
}

// The device name and OS are fixed. Member order follows insertion, which appBody keeps in the
// signed text.
Reply SyncClient::registerDevice(const std::string &token, const std::string &deviceId,
                                 const std::string &salt, const std::string &hash) const
{
    Json body;
    body["device_id"] = deviceId;
    body["master_key_salt"] = salt;
    body["verification_hash"] = hash;
    body["device_name"] = "Dispositivo Principal (Windows)";
    body["device_os"] = "Windows";
    return postSigned("/kelmora/api/device/register", token, deviceId, appBody(body));
}

// since goes into last_sync_timestamp unchanged, and entries and categories are placed as given.
Reply SyncClient::sync(const std::string &token, const std::string &deviceId, const std::string &since,
                       const Json &entries, const Json &categories) const
{
    Json body;
    body["last_sync_timestamp"] = since;
    body["password_changes"] = entries;
    body["category_changes"] = categories;
    return postSigned("/kelmora/api/sync", token, deviceId, appBody(body));
}

// url is sent as null, and a missing categoryUuid also becomes null. is_deleted is a JSON boolean
// here, while categoryChange sends it as 1 or 0. Every record gets the same created_at.
Json entryChange(const std::string &uuid, const std::string &site, const std::string &updatedAt, bool deleted,
                 const std::optional<std::string> &categoryUuid)
{
    Json e;
    e["uuid"] = uuid;
    e["site"] = site;
    e["username"] = "dXNlcg==:Y2lwaGVy:dGFn";
    e["password"] = "bm9uY2U=:c2VjcmV0:dGFn";
    e["notes"] = "";
    e["url"] = nullptr;
    e["is_deleted"] = deleted;
    e["created_at"] = "2024-03-05T14:07:09.123Z";
    e["updated_at"] = updatedAt;
    e["category_uuid"] = categoryUuid ? Json(*categoryUuid) : Json(nullptr);
    return e;
}

// localId goes into "id" next to the uuid. is_deleted is written as the integer 1 or 0.
Json categoryChange(int64_t localId, const std::string &uuid, const std::string &name,
                    const std::string &updatedAt, bool deleted)
{
    Json c;
    c["id"] = localId;
    c["uuid"] = uuid;
    c["name"] = name;
    c["icon_name"] = nullptr;
    c["is_deleted"] = deleted ? 1 : 0;
    c["created_at"] = "2024-03-05T14:07:09.123Z";
    c["updated_at"] = updatedAt;
    return c;
}

// Parses the command's stdout. The id is the number right after the first "account ", and the
// token is everything after the first ": " that follows "api token", with trailing newlines and
// carriage returns removed. A nonzero exit throws with the command's stderr.
NewAccount createAccount(const std::string &dbPath)
{
    const CommandResult r = runServerCommand({"account", "create", "--db", dbPath});
    if (r.exitCode != 0) {
        throw std::runtime_error("account create failed: " + r.err);
    }
    NewAccount account;
    account.id = std::atoll(r.out.c_str() + r.out.find("account ") + 8);
    const auto marker = r.out.find(": ", r.out.find("api token"));
    account.token = r.out.substr(marker + 2);
    while (!account.token.empty() && (account.token.back() == '\n' || account.token.back() == '\r')) {
        account.token.pop_back();
    }
    return account;
}

} // namespace kelmora::servertest
