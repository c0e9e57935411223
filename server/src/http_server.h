// Serves the SyncService over HTTPS (or plain HTTP behind a reverse proxy) with cpp-httplib, and
// writes one log line per request.
#pragma once

#include "sync_service.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace kelmora::server {

class HttpServer
{
public:
    static constexpr size_t kDefaultMaxBodyBytes = 16 * 1024 * 1024;

    struct Options
    {
        std::string host = "127.0.0.1";
        int port = 8443; // 0: any free port
        std::string certPath;
        std::string keyPath;
        bool plainHttp = false;
        size_t maxBodyBytes = kDefaultMaxBodyBytes;
        int threads = 32;
    };

    // Throws std::runtime_error when the certificate or key cannot be used.
    HttpServer(SyncService &service, Options options, std::ostream &log);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds the listening socket and returns the port; throws when that fails.
    int bind();
    // Serves until stop() is called from another thread.
    void run();
    void stop();
    [[nodiscard]] bool isTls() const { return !m_options.plainHttp; }

private:
    static constexpr size_t kDrainBytes = 4 * 1024 * 1024;

    void install();
    bool readBody(const httplib::Request &req, const httplib::ContentReader &reader, std::string &body,
                  httplib::Response &res) const;

    SyncService &m_service;
    Options m_options;
    std::ostream &m_log;
    std::mutex m_logMutex;
    std::unique_ptr<httplib::Server> m_server;
    int m_socket = -1;
};

} // namespace kelmora::server
