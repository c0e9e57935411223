// Device properties on Windows, from the three Win32 calls the identifier is defined by.
#include "platform/device_info.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

// Builds an error, without throwing it, that names the failed call and the current GetLastError
// code. It must be called straight after the failing call, before anything else can change that
// code.
std::runtime_error win32Error(const char *what)
{
    return std::runtime_error(std::string(what) + " failed with error " + std::to_string(::GetLastError()));
}

std::string toUtf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    // With no buffer, the call returns the number of bytes needed. The input length is given
    // explicitly, so the result has no terminator. WC_ERR_INVALID_CHARS makes unpaired surrogates
    // fail instead of being replaced.
    const int size = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        throw win32Error("WideCharToMultiByte");
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                          utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string fullyQualifiedName()
{
    DWORD size = 0;
    // The first call only reports the size the name needs (with its terminator).
    ::GetComputerNameExW(ComputerNameDnsFullyQualified, nullptr, &size);
    // The probe call must fail with ERROR_MORE_DATA and report a nonzero size; any other outcome
    // is treated as a failure.
    if (::GetLastError() != ERROR_MORE_DATA || size == 0)
        throw win32Error("GetComputerNameExW");
    std::vector<wchar_t> buffer(size);
    // On success the call sets size to the length without the terminator, so the string built
    // below leaves the terminator out.
    if (!::GetComputerNameExW(ComputerNameDnsFullyQualified, buffer.data(), &size))
        throw win32Error("GetComputerNameExW");
    return toUtf8(std::wstring(buffer.data(), size));
}

class WindowsDeviceInfoReader final : public DeviceInfoReader
{
public:
    DeviceInfo read() override
    {
        DeviceInfo info;
        info.computerName = fullyQualifiedName();
        SYSTEM_INFO system{};
        ::GetSystemInfo(&system);
        info.logicalProcessors = system.dwNumberOfProcessors;
        ULONGLONG kilobytes = 0;
        if (!::GetPhysicallyInstalledSystemMemory(&kilobytes))
            throw win32Error("GetPhysicallyInstalledSystemMemory");
        // The API reports kilobytes, and integer division rounds down: 16777216 KB gives 16384
        // MiB, and 1023 KB gives 0.
        info.installedMemoryMiB = kilobytes / 1024;
        return info;
    }
    std::string operatingSystemName() const override { return "Windows"; }
};

} // namespace

std::unique_ptr<DeviceInfoReader> createDeviceInfoReader()
{
    return std::make_unique<WindowsDeviceInfoReader>();
}

} // namespace platform
