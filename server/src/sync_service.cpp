#include "sync_service.h"

#include "api_error.h"
#include "crypto.h"
#include "sqlite_db.h"
#include "wire_format.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kelmora::server {

SyncService::SyncService(SyncStore &store, Options options, MicroClock clock)
    : m_store(store)
    , m_options(std::move(options))
    , m_clock(std::move(clock))
{}

ApiReply SyncService::errorReply(int status, int code, const std::string &message)
{
    return ApiReply{status, "application/json", writeError(code, message)};
}

template <class Handler> ApiReply SyncService::guarded(RequestNote &note, Handler &&handler)
{
    try {
        return handler();
    } catch (const ApiError &e) {
        return errorReply(e.status(), e.code(), e.what());
    } catch (const std::exception &e) {
        // Store and library failures: the client learns only that it was our fault.
        note.failure = e.what();
        return errorReply(500, kServerFailure, "The server could not process the request");
    }
}

Account SyncService::authenticate(const std::optional<std::string> &authToken, RequestNote &note)
{
    if (!authToken) {
        throw ApiError::unverified();
    }
    auto account = m_store.findAccountByTokenHash(tokenHash(*authToken));
    if (!account) {
        throw ApiError::unverified();
    }
    note.accountId = account->id;
    return *account;
}

SyncService::Verified SyncService::verifySigned(const SignedHeaders &headers, const std::string &body,
                                                RequestNote &note)
{
    Account account = authenticate(headers.authToken, note);
    if (!headers.timestamp || !headers.signature) {
        throw ApiError::unverified();
    }
    const std::string expected =
        base64Encode(hmacSha256(*headers.authToken, *headers.timestamp + ":" + body));
    if (!constantTimeEquals(expected, *headers.signature)) {
        throw ApiError::unverified();
    }
    const auto sentAt = parseTimestamp(*headers.timestamp);
    const int64_t now = m_clock();
    if (!sentAt || *sentAt < now - m_options.windowMicros || *sentAt > now + m_options.windowMicros) {
        throw ApiError::unverified();
    }
    // Kept until the time stamp itself would be refused; after that the window rejects a replay.
    if (!m_replays.remember(*headers.signature, *sentAt + m_options.windowMicros, now)) {
        throw ApiError::unverified();
    }
    return Verified{account, *sentAt};
}

ApiReply SyncService::registerDevice(const SignedHeaders &headers, const std::string &body, RequestNote &note)
{
    return guarded(note, [&] {
        const Account account = verifySigned(headers, body, note).account;
        const DeviceRegistration registration = parseRegistration(body);
        // The header is not signed; the body is. They must name the same device.
        if (headers.deviceId && *headers.deviceId != registration.deviceId) {
            throw ApiError::notProcessable("The device-id header does not match \"device_id\"");
        }
        switch (m_store.registerDevice(account.id, registration)) {
        case RegistrationOutcome::Registered:
            break;
        case RegistrationOutcome::OtherAccount:
            throw ApiError(409, kDeviceNotAddable, "This device is registered to another account");
        case RegistrationOutcome::OtherVault:
            throw ApiError(409, kDeviceNotAddable, "This account already holds another vault");
        case RegistrationOutcome::Revoked:
            return ApiReply{403, "text/plain; charset=utf-8", "Device has been revoked"};
        }
        return ApiReply{200, "application/json", R"({"status":"registered"})"};
    });
}

ApiReply SyncService::setupInfo(const std::optional<std::string> &authToken, RequestNote &note)
{
    return guarded(note, [&] {
        const Account account = authenticate(authToken, note);
        return ApiReply{200, "application/json", writeSetupInfo(account)};
    });
}

ApiReply SyncService::sync(const SignedHeaders &headers, const std::string &body, RequestNote &note)
{
    return guarded(note, [&] {
        const Verified verified = verifySigned(headers, body, note);
        const Account &account = verified.account;
        if (!headers.deviceId) {
            throw ApiError::noPermission();
        }
        const auto device = m_store.findDevice(*headers.deviceId);
        if (!device || device->accountId != account.id) {
            throw ApiError::noPermission();
        }
        if (device->revokedAt) {
            return ApiReply{403, "text/plain; charset=utf-8", "Device has been revoked"};
        }
        const SyncChanges changes = parseSyncChanges(body);
        SyncResult result = m_store.sync(account.id, device->deviceId, changes);
        // The app also picks its own next changes with "updated_at > new_sync_timestamp", by its
        // own clock. A device whose clock is behind the server's would never send the edits it
        // makes in that gap, so the position is never later than the device's own send time. The
        // overlap (at most the 5-minute window) only makes some records come back once more,
        // which the app ignores as ties.
        result.syncMicros = std::min(result.syncMicros, verified.sentAtMicros);
        return ApiReply{200, "application/json", writeSyncReply(result)};
    });
}

ApiReply SyncService::manifest() const
{
    if (m_options.manifestPath.empty()) {
        return errorReply(404, kNotProcessable, "No version manifest is published");
    }
    std::ifstream in(m_options.manifestPath, std::ios::binary);
    std::ostringstream content;
    if (!in || !(content << in.rdbuf())) {
        return errorReply(404, kNotProcessable, "No version manifest is published");
    }
    return ApiReply{200, "application/json", content.str()};
}

} // namespace kelmora::server
