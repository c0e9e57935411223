#include "keyfeed_service.h"

#include "app_exception.h"
#include "platform/window_activation.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringDecoder>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>

#include <chrono>
#include <memory>

namespace {

const QString kStartFailurePrefix = QStringLiteral("No se pudo iniciar el programa ayudante de Auto-Type: ");
const QString kRunFailurePrefix = QStringLiteral("Error de Auto-Type: ");

// Wiped on every way out, so that the typed secret does not linger in freed memory.
struct WipedBytes
{
    QByteArray bytes;
    ~WipedBytes() { bytes.fill('\0'); }
};

// Strict decoding: a helper that wrote anything but UTF-8 is itself a failure.
QString decodeStandardError(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw AppException(QStringLiteral("Invalid UTF-8 in the standard error of the Auto-Type helper"));
    return text.trimmed();
}

} // namespace

KeyfeedService &KeyfeedService::instance()
{
    static KeyfeedService service;
    return service;
}

KeyfeedService::KeyfeedService(QString helperDirectory)
    : _helperDirectory(std::move(helperDirectory))
{}

QString KeyfeedService::helperFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("keyfeed.exe");
#else
    return QStringLiteral("keyfeed");
#endif
}

QString KeyfeedService::helperPath() const
{
    const QString directory =
        _helperDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : _helperDirectory;
    return QDir(directory).filePath(helperFileName());
}

QCoro::Task<> KeyfeedService::perform(QString username, QString password)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(helperPath());
    process->setArguments({});
    process->setProcessChannelMode(QProcess::SeparateChannels);

    QString startFailure;
    {
        WipedBytes input{username.toUtf8() + '\n' + password.toUtf8() + '\n'};
        auto coProcess = qCoro(*process);
        process->start(QIODevice::ReadWrite);
        // Started or failed: either way the state leaves Starting, and a failure to start
        // (a missing file above all) may be reported only later from the event loop.
        while (process->state() == QProcess::Starting)
            co_await qCoro(process.get(), &QProcess::stateChanged);
        if (process->state() != QProcess::Running) {
            startFailure = process->errorString();
        } else if (process->write(input.bytes) != input.bytes.size()) {
            startFailure = process->errorString();
        } else {
            // The helper reads both lines only once they have arrived; wait until the
            // pipe has taken every byte, then close it. The bounded waits keep a helper
            // that dies meanwhile from leaving this loop waiting for a signal that never
            // comes.
            while (process->bytesToWrite() > 0 && process->state() == QProcess::Running)
                co_await coProcess.waitForBytesWritten(100);
            if (process->bytesToWrite() > 0 || process->error() == QProcess::WriteError)
                startFailure = process->errorString();
            else
                process->closeWriteChannel();
        }
    }
    if (!startFailure.isNull()) {
        if (process->state() != QProcess::NotRunning) {
            // Not waited for: it goes away on its own once it has been killed.
            QProcess *orphan = process.release();
            QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
            orphan->kill();
        }
        WindowActivation::showAppWindow();
        throw AppException(kStartFailurePrefix + startFailure);
    }

    if (process->state() != QProcess::NotRunning)
        co_await qCoro(*process).waitForFinished(-1);

    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        co_return;

    WindowActivation::showAppWindow();
    const QString errorOutput = decodeStandardError(process->readAllStandardError());
    throw AppException(kRunFailurePrefix + errorOutput);
}
