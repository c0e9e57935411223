#include "http_server.h"

#include "api_error.h"
#include "timestamp.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>
#include <sys/socket.h>

namespace kelmora::server {

namespace {

// cpp-httplib listens with a backlog of 5, which drops connections as soon as a few dozen clients
// connect at once; this gives access to the socket to widen it.
template <class Base> class WideBacklogServer : public Base
{
public:
    using Base::Base;
    int socketHandle() const { return this->svr_sock_; }
};

constexpr int kListenBacklog = 256;

// Per worker thread: what the log line needs about the request being served.
struct LogContext
{
    std::chrono::steady_clock::time_point start;
    bool started = false;
    RequestNote note;
};
thread_local LogContext t_log;

std::optional<std::string> header(const httplib::Request &req, const char *name)
{
    if (!req.has_header(name)) {
        return std::nullopt;
    }
    return req.get_header_value(name);
}

SignedHeaders signedHeaders(const httplib::Request &req)
{
    return SignedHeaders{header(req, "auth-token"), header(req, "device-id"),
                         header(req, "X-Request-Timestamp"), header(req, "X-Request-Signature")};
}

void send(httplib::Response &res, ApiReply reply)
{
    res.status = reply.status;
    res.set_content(std::move(reply.body), reply.contentType.c_str());
}

// The path comes from the client: keep the line one line and readable.
std::string printable(const std::string &text, size_t limit)
{
    std::string out;
    for (const char c : text) {
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return out;
}

} // namespace

HttpServer::HttpServer(SyncService &service, Options options, std::ostream &log)
    : m_service(service)
    , m_options(std::move(options))
    , m_log(log)
{
    if (m_options.plainHttp) {
        m_server = std::make_unique<WideBacklogServer<httplib::Server>>();
    } else {
        if (m_options.certPath.empty() || m_options.keyPath.empty()) {
            throw std::runtime_error(
                "a certificate and a key are required (or --plain-http behind a TLS proxy)");
        }
        auto tls = std::make_unique<WideBacklogServer<httplib::SSLServer>>(m_options.certPath.c_str(),
                                                                           m_options.keyPath.c_str());
        if (!tls->is_valid()) {
            throw std::runtime_error("cannot use the certificate " + m_options.certPath + " with the key " +
                                     m_options.keyPath);
        }
        SSL_CTX_set_min_proto_version(tls->ssl_context(), TLS1_2_VERSION);
        m_server = std::move(tls);
    }
    install();
}

HttpServer::~HttpServer() = default;

bool HttpServer::readBody(const httplib::Request &req, const httplib::ContentReader &reader,
                          std::string &body, httplib::Response &res) const
{
    // The library limits only bodies announced with Content-Length; chunked bodies, and what a
    // compressed body inflates to, are limited here by what actually arrives. Past the limit the
    // rest is read and dropped for a while, so that the client gets the refusal instead of a reset.
    const size_t limit = m_options.maxBodyBytes;
    const size_t drainLimit = limit + kDrainBytes;
    size_t received = 0;
    bool tooLarge = false;
    // A body announced with its length is read into one buffer of that size (a 10,000-record sync
    // is several MiB) instead of one that is regrown and copied as it fills.
    const std::string announced = req.get_header_value("Content-Length");
    if (!announced.empty()) {
        char *end = nullptr;
        const unsigned long long length = std::strtoull(announced.c_str(), &end, 10);
        if (end && *end == '\0') {
            body.reserve(static_cast<size_t>(std::min<unsigned long long>(length, limit)));
        }
    }
    reader([&](const char *data, size_t length) {
        received += length;
        if (received > limit) {
            if (!tooLarge) {
                tooLarge = true;
                std::string().swap(body);
            }
            return received <= drainLimit;
        }
        body.append(data, length);
        return true;
    });
    if (tooLarge || res.status == 413) {
        send(res, SyncService::errorReply(413, kNotProcessable, "The request body is too large"));
        return false;
    }
    return true;
}

void HttpServer::install()
{
    httplib::Server &svr = *m_server;
    const int threads = m_options.threads > 0 ? m_options.threads : 1;
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    svr.set_payload_max_length(m_options.maxBodyBytes);
    // Headers and body go out in separate writes; without this the body waits for a delayed ACK.
    svr.set_tcp_nodelay(true);
    svr.set_read_timeout(std::chrono::seconds(30));
    svr.set_write_timeout(std::chrono::seconds(30));

    svr.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_log = LogContext{std::chrono::steady_clock::now(), true, {}};
        return httplib::Server::HandlerResponse::Unhandled;
    });

    svr.Post("/kelmora/api/device/register", [this](const httplib::Request &req, httplib::Response &res,
                                                    const httplib::ContentReader &reader) {
        std::string body;
        if (readBody(req, reader, body, res)) {
            send(res, m_service.registerDevice(signedHeaders(req), body, t_log.note));
        }
    });
    svr.Get("/kelmora/api/setup-info", [this](const httplib::Request &req, httplib::Response &res) {
        send(res, m_service.setupInfo(header(req, "auth-token"), t_log.note));
    });
    svr.Post("/kelmora/api/sync", [this](const httplib::Request &req, httplib::Response &res,
                                         const httplib::ContentReader &reader) {
        std::string body;
        if (readBody(req, reader, body, res)) {
            send(res, m_service.sync(signedHeaders(req), body, t_log.note));
        }
    });
    svr.Get(R"(/kelmora/api/version_manifest\.json)",
            [this](const httplib::Request &, httplib::Response &res) { send(res, m_service.manifest()); });

    // Replies the library makes itself (unknown path, body too large, unreadable request) get the
    // same JSON error form as the endpoints' own refusals.
    svr.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
            if (!res.body.empty()) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            std::string message = "The request could not be processed";
            if (res.status == 404) {
                message = "No such resource";
            } else if (res.status == 413) {
                message = "The request body is too large";
            }
            const int code = res.status >= 500 ? kServerFailure : kNotProcessable;
            send(res, SyncService::errorReply(res.status, code, message));
            return httplib::Server::HandlerResponse::Handled;
        }));
    svr.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        t_log.note.failure = "unexpected exception";
        send(res, SyncService::errorReply(500, kServerFailure, "The server could not process the request"));
    });

    svr.set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        std::string duration = "-";
        if (t_log.started) {
            const auto elapsed = std::chrono::steady_clock::now() - t_log.start;
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.1fms",
                          std::chrono::duration<double, std::milli>(elapsed).count());
            duration = buffer;
        }
        const std::string account = t_log.note.accountId ? std::to_string(*t_log.note.accountId) : "-";
        std::string line = formatTimestamp(systemMicros()) + " " + printable(req.method, 16) + " " +
                           printable(req.path, 200) + " " + std::to_string(res.status) +
                           " account=" + account + " " + duration;
        if (!t_log.note.failure.empty()) {
            line += " failure=\"" + printable(t_log.note.failure, 300) + "\"";
        }
        t_log = LogContext{};
        std::lock_guard lock(m_logMutex);
        m_log << line << '\n';
        m_log.flush();
    });
}

int HttpServer::bind()
{
    int port = m_options.port;
    if (port == 0) {
        port = m_server->bind_to_any_port(m_options.host);
        if (port < 0) {
            port = 0;
        }
    } else if (!m_server->bind_to_port(m_options.host, port)) {
        port = 0;
    }
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + m_options.host + ":" + std::to_string(m_options.port));
    }
    if (m_options.plainHttp) {
        m_socket = static_cast<WideBacklogServer<httplib::Server> &>(*m_server).socketHandle();
    } else {
        m_socket = static_cast<WideBacklogServer<httplib::SSLServer> &>(*m_server).socketHandle();
    }
    ::listen(m_socket, kListenBacklog);
    return port;
}

void HttpServer::run()
{
    m_server->listen_after_bind();
}

void HttpServer::stop()
{
    m_server->stop();
}

} // namespace kelmora::server
