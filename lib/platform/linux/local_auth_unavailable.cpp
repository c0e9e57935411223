/*
 * Fallback backend that never verifies: it reports no device support and fails every verification
 * with one fixed platform error code and message.
 */
#include "platform/linux/local_auth_unavailable.h"

const QString LocalAuthUnavailable::kErrorCode = QStringLiteral("NotAvailable");
const QString LocalAuthUnavailable::kErrorMessage =
    QStringLiteral("No biometric verification is available on this system.");

QCoro::Task<bool> LocalAuthUnavailable::isDeviceSupported()
{
    co_return false;
}

QCoro::Task<bool> LocalAuthUnavailable::authenticate(QString)
{
    throw LocalAuthPlatformError(kErrorCode, kErrorMessage);
    // This co_return makes the function a coroutine, so the exception reaches the caller when the
    // task is awaited.
    co_return false;
}
