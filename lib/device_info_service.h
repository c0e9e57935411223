#pragma once

#include "platform/device_info.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The device identifier the sync service tells this user's devices apart by: the
// Base64 SHA-256 of "computer name:logical processors:installed MiB". Computed once at
// setup or restore and then kept under the preference key device_id.
class DeviceInfoService
{
public:
    // Milliseconds since 1970-01-01 UTC; injectable so tests can pin the fallback.
    using Clock = std::function<qint64()>;

    DeviceInfoService();
    explicit DeviceInfoService(std::shared_ptr<platform::DeviceInfoReader> reader, Clock clock = {});

    // Never fails: when the device cannot be read, "fallback-<milliseconds>" is hashed
    // instead (and differs on every call). Runs the reading off the calling thread.
    [[nodiscard]] QCoro::Task<QString> getDeviceIdentifier() const;
    // The same, for callers that already run off the UI thread (the command line).
    [[nodiscard]] QString deviceIdentifierSync() const;

    // The operating system this build really runs on: "Windows" or "Linux".
    [[nodiscard]] QCoro::Task<QString> getOperatingSystem() const;

    [[nodiscard]] static QString identityText(const platform::DeviceInfo &info);
    [[nodiscard]] static QString identifierFor(const QString &identityText);

private:
    struct Shared;
    std::shared_ptr<Shared> _shared;
};
