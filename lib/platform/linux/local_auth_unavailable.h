#pragma once

#include "platform/local_auth.h"

// Linux has no Windows Hello. Until fingerprint verification through fprintd is
// built, this backend answers "not supported" and refuses every verification with
// a plain platform error, so no screen offers or pretends biometric unlock.
class LocalAuthUnavailable : public LocalAuthenticator
{
public:
    static const QString kErrorCode;    // "NotAvailable"
    static const QString kErrorMessage; // "No biometric verification is available on this system."

    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};
