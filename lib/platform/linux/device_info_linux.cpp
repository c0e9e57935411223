// Device properties on Linux: the closest equivalents of the three Windows values.
#include "platform/device_info.h"

#include <dirent.h>
#include <netdb.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace platform {
namespace {

std::string shortHostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        throw std::runtime_error(std::string("gethostname failed: ") + std::strerror(errno));
    if (name[0] == '\0')
        throw std::runtime_error("the host has no name");
    return name;
}

// The resolver's canonical name when it extends this host's own name (what
// "hostname --fqdn" reports); otherwise the name as configured. Windows reads the
// configured DNS suffix without a lookup; this lookup answers from /etc/hosts or the
// resolver, which is as close as Linux gets.
std::string fullyQualifiedName()
{
    const std::string host = shortHostName();
    if (host.find('.') != std::string::npos)
        return host;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result)
        return host;
    std::string canonical = result->ai_canonname ? result->ai_canonname : "";
    ::freeaddrinfo(result);
    if (canonical.size() > host.size() + 1 && canonical.compare(0, host.size() + 1, host + ".") == 0)
        return canonical;
    return host;
}

std::uint32_t logicalProcessors()
{
    // Configured, not online, processors: the count must not move with CPU hotplug or
    // with the affinity of the process.
    const long count = ::sysconf(_SC_NPROCESSORS_CONF);
    if (count < 1)
        throw std::runtime_error("cannot read the number of processors");
    return static_cast<std::uint32_t>(count);
}

// Installed memory as the kernel's memory blocks count it (the whole of the installed
// RAM, like Windows' GetPhysicallyInstalledSystemMemory); without that interface, the
// usable total the kernel reports.
std::uint64_t installedMemoryMiB()
{
    std::ifstream blockSizeFile("/sys/devices/system/memory/block_size_bytes");
    std::string blockSizeHex;
    if (blockSizeFile >> blockSizeHex) {
        const std::uint64_t blockSize = std::stoull(blockSizeHex, nullptr, 16);
        std::uint64_t blocks = 0;
        if (DIR *dir = ::opendir("/sys/devices/system/memory")) {
            while (const dirent *entry = ::readdir(dir)) {
                if (std::strncmp(entry->d_name, "memory", 6) == 0 && entry->d_name[6] >= '0' &&
                    entry->d_name[6] <= '9')
                    ++blocks;
            }
            ::closedir(dir);
        }
        if (blockSize > 0 && blocks > 0)
            return blocks * blockSize / (1024 * 1024);
    }
    struct sysinfo info
    {
    };
    if (::sysinfo(&info) != 0)
        throw std::runtime_error(std::string("sysinfo failed: ") + std::strerror(errno));
    return static_cast<std::uint64_t>(info.totalram) * info.mem_unit / (1024 * 1024);
}

class LinuxDeviceInfoReader final : public DeviceInfoReader
{
public:
    DeviceInfo read() override
    {
        DeviceInfo info;
        info.computerName = fullyQualifiedName();
        info.logicalProcessors = logicalProcessors();
        info.installedMemoryMiB = installedMemoryMiB();
        return info;
    }
    std::string operatingSystemName() const override { return "Linux"; }
};

} // namespace

std::unique_ptr<DeviceInfoReader> createDeviceInfoReader()
{
    return std::make_unique<LinuxDeviceInfoReader>();
}

} // namespace platform
