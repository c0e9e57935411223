#pragma once

#include "platform/local_auth.h"
#include "platform/local_auth_prompt.h"

#include <chrono>

// Local user verification on Linux through fprintd, the system's fingerprint service
// (system bus, net.reactivated.Fprint). Supported when a fingerprint device exists and
// the user has enrolled at least one finger; with no service, no bus or no device it
// answers "not supported", as a machine without Windows Hello does.
//
// A verification shows the prompt the UI installed (the reason and a cancel button),
// claims the default device, verifies any enrolled finger, then always stops the
// verification and releases the device. Only "verify-match" verifies the user; a
// no-match, a cancel or the timeout give false; a claim that fails (device in use), a
// service that goes away or a device error surface as LocalAuthPlatformError. Every
// D-Bus call is asynchronous: nothing waits on the UI thread.
class LocalAuthFprintd : public LocalAuthenticator
{
public:
    struct Options
    {
        // fprintd waits for a finger forever; the prompt does not.
        std::chrono::milliseconds verifyTimeout{std::chrono::seconds(30)};
        // Limit for each single call to the service.
        std::chrono::milliseconds callTimeout{std::chrono::seconds(10)};
        // Empty: the prompt of the UI (createLocalAuthPrompt()).
        LocalAuthPromptFactory promptFactory;
    };

    static const QString kServiceName;     // "net.reactivated.Fprint"
    static const QString kTimeoutCode;     // platform error code when fprintd did not answer a call
    static const QString kNoSystemBusCode; // platform error code when the system bus is unreachable

    LocalAuthFprintd();
    explicit LocalAuthFprintd(Options options);

    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason) override;

private:
    Options _options;
};
