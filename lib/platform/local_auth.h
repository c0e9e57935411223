#pragma once

// Local user verification (Windows Hello on Windows): whether the device offers it,
// and verifying the user with a reason text. One backend per OS, chosen by CMake;
// a backend that cannot verify says so plainly instead of pretending.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A failure reported by the platform's verification service, with its own code.
class LocalAuthPlatformError : public std::runtime_error
{
public:
    LocalAuthPlatformError(QString code, QString message)
        : std::runtime_error(message.toStdString())
        , _code(std::move(code))
        , _message(std::move(message))
    {}
    const QString &code() const noexcept { return _code; }
    const QString &message() const noexcept { return _message; }

private:
    QString _code;
    QString _message;
};

class LocalAuthenticator
{
public:
    virtual ~LocalAuthenticator() = default;

    // Whether this device can verify the user. May throw on platform errors.
    [[nodiscard]] virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // True only when the user was verified; false when cancelled or not recognised.
    // Throws LocalAuthPlatformError when the platform cannot verify at all.
    [[nodiscard]] virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};

using LocalAuthenticatorFactory = std::function<std::shared_ptr<LocalAuthenticator>()>;

// The backend of this OS, or the one a test installed.
std::shared_ptr<LocalAuthenticator> createLocalAuthenticator();
// Tests: every later createLocalAuthenticator() uses factory; an empty one restores the OS backend.
void setLocalAuthenticatorFactoryForTests(LocalAuthenticatorFactory factory);

// Defined once per OS (lib/platform/<os>/).
std::shared_ptr<LocalAuthenticator> createPlatformLocalAuthenticator();
