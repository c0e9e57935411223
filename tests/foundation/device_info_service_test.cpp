// The device identifier: its exact form for known properties, the fallback, and the
// real Linux reader.
#include "device_info_service.h"
#include "support/await_task.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

using kelmora_test::awaitTask;

namespace {

// Stands in for the platform reader: fixed properties, or a failure.
class FakeDeviceInfoReader final : public platform::DeviceInfoReader
{
public:
    explicit FakeDeviceInfoReader(std::optional<platform::DeviceInfo> info)
        : _info(std::move(info))
    {}
    platform::DeviceInfo read() override
    {
        ++reads;
        if (!_info)
            throw std::runtime_error("device properties unavailable");
        return *_info;
    }
    std::string operatingSystemName() const override { return "FakeOS"; }
    int reads = 0;

private:
    std::optional<platform::DeviceInfo> _info;
};

} // namespace

// Expected values: SHA-256 in Base64 computed with Python's hashlib over the UTF-8 text.
TEST(DeviceInfoService, IdentifierOfKnownProperties)
{
    struct Case
    {
        platform::DeviceInfo info;
        const char *identity;
        const char *identifier;
    };
    const Case cases[] = {
        {{"host.example.org", 8, 16384},
         "host.example.org:8:16384",
         "2r+rAUXXHefJfW2tWjcrttxuXSdz+yz5X7kKBUSX64c="},
        // A non-ASCII computer name is hashed as UTF-8.
        {{"MÜLLER-PC.example", 4, 8192},
         "MÜLLER-PC.example:4:8192",
         "y3LqknXi+uOT9cKifYyemmsk4vRNEelgMAZwZsMUAB4="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identity);
        EXPECT_EQ(DeviceInfoService::identityText(c.info), QString::fromUtf8(c.identity));
        auto reader = std::make_shared<FakeDeviceInfoReader>(c.info);
        DeviceInfoService service(reader);
        const QString identifier = awaitTask(service.getDeviceIdentifier());
        EXPECT_EQ(identifier, QString::fromLatin1(c.identifier));
        // The reader is asked once per service; later calls reuse what it read.
        EXPECT_EQ(awaitTask(service.getDeviceIdentifier()), identifier);
        EXPECT_EQ(reader->reads, 1);
    }
}

TEST(DeviceInfoService, UnreadableDeviceFallsBackToTime)
{
    qint64 now = 1700000000123;
    DeviceInfoService service(std::make_shared<FakeDeviceInfoReader>(std::nullopt), [&] { return now; });
    // sha256("fallback-1700000000123"), from Python's hashlib.
    EXPECT_EQ(awaitTask(service.getDeviceIdentifier()),
              QStringLiteral("MGjWTvBX+Y5cwDmS2GZXGPFA6bVmnZdrxVg9V3qgZus="));
    now += 1;
    EXPECT_NE(awaitTask(service.getDeviceIdentifier()),
              QStringLiteral("MGjWTvBX+Y5cwDmS2GZXGPFA6bVmnZdrxVg9V3qgZus="));
}

TEST(DeviceInfoService, OperatingSystemComesFromThePlatform)
{
    EXPECT_EQ(awaitTask(DeviceInfoService().getOperatingSystem()), QStringLiteral("Linux"));
    DeviceInfoService fake(std::make_shared<FakeDeviceInfoReader>(std::nullopt));
    EXPECT_EQ(awaitTask(fake.getOperatingSystem()), QStringLiteral("FakeOS"));
}

TEST(LinuxDeviceInfoReader, ReadsThisMachineStably)
{
    const platform::DeviceInfo first = platform::createDeviceInfoReader()->read();
    const platform::DeviceInfo second = platform::createDeviceInfoReader()->read();
    EXPECT_EQ(first.computerName, second.computerName);
    EXPECT_EQ(first.logicalProcessors, second.logicalProcessors);
    EXPECT_EQ(first.installedMemoryMiB, second.installedMemoryMiB);

    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(first.computerName.rfind(host, 0), 0u) << first.computerName;
    EXPECT_EQ(first.logicalProcessors, static_cast<std::uint32_t>(::sysconf(_SC_NPROCESSORS_CONF)));

    // Installed memory is at least what the kernel can use (MemTotal) and within what
    // firmware and kernel could plausibly keep for themselves.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    const QByteArray line = meminfo.readLine();
    ASSERT_TRUE(line.startsWith("MemTotal:"));
    const qint64 usableMiB = line.mid(9).trimmed().split(' ').first().toLongLong() / 1024;
    EXPECT_GE(static_cast<qint64>(first.installedMemoryMiB), usableMiB);
    EXPECT_LT(static_cast<qint64>(first.installedMemoryMiB), usableMiB * 2);

    const QString identifier = DeviceInfoService().deviceIdentifierSync();
    EXPECT_EQ(identifier.size(), 44);
    EXPECT_TRUE(identifier.endsWith(QLatin1Char('=')) && !identifier.endsWith(QStringLiteral("==")));
    EXPECT_EQ(identifier, DeviceInfoService::identifierFor(DeviceInfoService::identityText(first)));
}
