// The four endpoints, independent of the HTTP library: headers and body in, status and body out.
#pragma once

#include "replay_cache.h"
#include "sync_store.h"
#include "timestamp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelmora::server {

struct SignedHeaders
{
    std::optional<std::string> authToken;
    std::optional<std::string> deviceId;
    std::optional<std::string> timestamp;
    std::optional<std::string> signature;
};

struct ApiReply
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

// What the request log may say about a request: never tokens, signatures or record contents.
struct RequestNote
{
    std::optional<int64_t> accountId;
    std::string failure; // a short cause for 5xx replies, for the operator
};

class SyncService
{
public:
    static constexpr int64_t kDefaultWindowMicros = 5 * 60 * int64_t{1'000'000};

    struct Options
    {
        std::string manifestPath; // empty: no manifest is served
        int64_t windowMicros = kDefaultWindowMicros;
    };

    SyncService(SyncStore &store, Options options, MicroClock clock = systemMicros);

    ApiReply registerDevice(const SignedHeaders &headers, const std::string &body, RequestNote &note);
    ApiReply setupInfo(const std::optional<std::string> &authToken, RequestNote &note);
    ApiReply sync(const SignedHeaders &headers, const std::string &body, RequestNote &note);
    ApiReply manifest() const;

    static ApiReply errorReply(int status, int code, const std::string &message);

private:
    template <class Handler> ApiReply guarded(RequestNote &note, Handler &&handler);
    Account authenticate(const std::optional<std::string> &authToken, RequestNote &note);
    struct Verified
    {
        Account account;
        int64_t sentAtMicros = 0; // the request's time stamp, by the device's clock
    };
    Verified verifySigned(const SignedHeaders &headers, const std::string &body, RequestNote &note);

    SyncStore &m_store;
    Options m_options;
    MicroClock m_clock;
    ReplayCache m_replays;
};

} // namespace kelmora::server
