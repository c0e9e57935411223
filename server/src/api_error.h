// Refusals of a request, as the app reads them: an HTTP status and one of the contract's codes.
#pragma once

#include <stdexcept>
#include <string>

namespace kelmora::server {

enum ErrorCode : int
{
    kNotProcessable = 1001,
    kIdentityNotVerified = 2001,
    kNoPermission = 3001,
    kRemoteWipe = 3002,
    kDataConflict = 5001,
    kDeviceNotAddable = 5002,
    kServerFailure = 9999,
};

class ApiError : public std::runtime_error
{
public:
    ApiError(int status, int code, const std::string &message)
        : std::runtime_error(message)
        , m_status(status)
        , m_code(code)
    {}
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] int code() const { return m_code; }

    static ApiError notProcessable(const std::string &why) { return {400, kNotProcessable, why}; }
    static ApiError unverified() { return {401, kIdentityNotVerified, "Could not verify the request"}; }
    static ApiError noPermission() { return {403, kNoPermission, "This device may not use this account"}; }

private:
    int m_status;
    int m_code;
};

} // namespace kelmora::server
