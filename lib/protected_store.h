#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Per-user protected key-value store: the Secret Service on Linux, the Windows
// credential store on Windows (QtKeychain; its plaintext fallback is never enabled).
// Errors reach the caller as AppException.
class ProtectedStore
{
public:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(const QString &key) const;
    [[nodiscard]] QCoro::Task<> write(const QString &key, const QString &value) const;
    // Deleting an absent key is not an error.
    [[nodiscard]] QCoro::Task<> remove(const QString &key) const;

    static const QString kServiceName; // "Kelmora"
};
