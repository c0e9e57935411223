#pragma once

#include "platform/local_auth.h"

// Windows Hello user verification (UserConsentVerifier), with the prompt owned by
// the app's foreground window. The blocking WinRT calls run on a worker thread.
class LocalAuthWindowsHello : public LocalAuthenticator
{
public:
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};
