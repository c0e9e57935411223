#pragma once

#include "platform/local_auth.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ProtectedStore;

// The app's only access to local user verification (Windows Hello) and to the
// protected copy of the master password that a successful verification releases.
// Stateless apart from its two handles; each screen makes its own. Coroutines keep
// their own references to the handles, so a screen may go away while one runs.
class BiometricService
{
public:
    BiometricService();
    explicit BiometricService(std::shared_ptr<LocalAuthenticator> authenticator);
    ~BiometricService();

    // Never fail: every error gives false (and a debug line).
    [[nodiscard]] QCoro::Task<bool> isSupported() const;
    [[nodiscard]] QCoro::Task<bool> authenticate(QString reason) const;

    // Store errors reach the caller as AppException.
    // The secret is written before the flag, and removed before the flag is cleared,
    // so the flag is never true without a stored password.
    [[nodiscard]] QCoro::Task<> enableBiometrics(QString masterPassword) const;
    [[nodiscard]] QCoro::Task<> disableBiometrics() const;
    [[nodiscard]] QCoro::Task<bool> isBiometricEnabled() const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> getStoredMasterPassword() const;

private:
    std::shared_ptr<LocalAuthenticator> _authenticator;
    std::shared_ptr<ProtectedStore> _protectedStore;
};
