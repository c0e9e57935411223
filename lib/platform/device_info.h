#pragma once

// Reading the machine properties that make up the device identifier. Qt-free so that
// the Windows backend can be compile-checked with mingw-w64 on its own.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct DeviceInfo
{
    std::string computerName;             // fully qualified host name, UTF-8
    std::uint32_t logicalProcessors = 0;  // logical processors of the machine
    std::uint64_t installedMemoryMiB = 0; // installed memory in MiB, rounded down
};

class DeviceInfoReader
{
public:
    virtual ~DeviceInfoReader() = default;
    // Throws std::runtime_error when a property cannot be read.
    [[nodiscard]] virtual DeviceInfo read() = 0;
    // The operating system this build runs on, as reported to the sync service.
    [[nodiscard]] virtual std::string operatingSystemName() const = 0;
};

// The reader of the platform this build is for (chosen by CMake).
[[nodiscard]] std::unique_ptr<DeviceInfoReader> createDeviceInfoReader();

} // namespace platform
