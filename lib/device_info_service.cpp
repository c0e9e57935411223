/*
 * Turns what a platform reader reports about the machine into a stable identifier: the computer
 * name, processor count and memory become one text, and that text's SHA-256 is returned in Base64.
 * Every public call goes through the heap-held Shared state, which owns the reader, the clock and
 * a mutex-guarded cache. Once a read succeeds, the hardware is not read again, and background work
 * keeps this state alive through its own shared pointer. Any failure along the way swaps in a
 * clock-based text rather than throwing.
 */
#include "device_info_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFuture>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <optional>
#include <stdexcept>

// The reader and what it read first: the same values for the rest of the run.
struct DeviceInfoService::Shared
{
    std::shared_ptr<platform::DeviceInfoReader> reader;
    Clock clock;
    QMutex mutex;
    std::optional<platform::DeviceInfo> cached;

    platform::DeviceInfo read()
    {
        QMutexLocker lock(&mutex);
        // The cache is filled only when read() returns, so a reader that throws leaves it empty
        // and the next call reads again.
        if (!cached)
            cached = reader->read();
        return *cached;
    }

    QString identifier()
    {
        QString identity;
        try {
            if (!reader)
                throw std::runtime_error("no device information reader");
            identity = identityText(read());
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("Error al obtener la información del dispositivo: ") +
                                      QString::fromUtf8(error.what());
            identity = QStringLiteral("fallback-") + QString::number(clock());
        }
        // Both paths are hashed, so the result is always 44 Base64 characters, the encoding of the
        // 32-byte digest.
        return identifierFor(identity);
    }
};

DeviceInfoService::DeviceInfoService()
    : DeviceInfoService(platform::createDeviceInfoReader())
{}

DeviceInfoService::DeviceInfoService(std::shared_ptr<platform::DeviceInfoReader> reader, Clock clock)
    : _shared(std::make_shared<Shared>())
{
    _shared->reader = std::move(reader);
    _shared->clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

QString DeviceInfoService::identityText(const platform::DeviceInfo &info)
{
    if (info.computerName.empty())
        throw std::runtime_error("the computer has no name");
    // E.g. the name desk, 8 processors and 16384 MiB give desk:8:16384.
    return QString::fromStdString(info.computerName) + QLatin1Char(':') +
           QString::number(info.logicalProcessors) + QLatin1Char(':') +
           QString::number(info.installedMemoryMiB);
}

QString DeviceInfoService::identifierFor(const QString &identityText)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(identityText.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

QString DeviceInfoService::deviceIdentifierSync() const
{
    return _shared->identifier();
}

QCoro::Task<QString> DeviceInfoService::getDeviceIdentifier() const
{
    // The host name lookup may wait on the resolver: keep it off the UI thread.
    auto work = [shared = _shared]() { return shared->identifier(); };
    QFuture<QString> future = QtConcurrent::run(std::move(work));
    co_return co_await future;
}

QCoro::Task<QString> DeviceInfoService::getOperatingSystem() const
{
    if (!_shared->reader) {
#ifdef Q_OS_WIN
        co_return QStringLiteral("Windows");
#else
        co_return QStringLiteral("Linux");
#endif
    }
    co_return QString::fromStdString(_shared->reader->operatingSystemName());
}
