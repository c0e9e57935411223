#include "keyfeed_service.h"

#include "app_exception.h"
#include "platform/window_activation.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringDecoder>

#include <coroutine>
#include <memory>
#include <vector>

namespace {

const QString kStartFailurePrefix = QStringLiteral("No se pudo iniciar el programa ayudante de Auto-Type: ");
const QString kRunFailurePrefix = QStringLiteral("Error de Auto-Type: ");

// Wiped on every way out, so that the typed secret does not linger in freed memory.
struct WipedBytes
{
    QByteArray bytes;
    ~WipedBytes() { bytes.fill('\0'); }
};

// Resumes the awaiting coroutine, from the event loop, after the next change of the
// process: started or failed, input written, an error, or its end. (Awaiting QProcess'
// signals through QCoro binds their private-signal tag to a null reference.)
class NextProcessEvent
{
public:
    explicit NextProcessEvent(QProcess *process)
        : _process(process)
    {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
        auto resume = [connections, handle] {
            for (const QMetaObject::Connection &connection : *connections)
                QObject::disconnect(connection);
            connections->clear();
            // Not from inside the process' own signal: the coroutine may delete it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
        connections->push_back(QObject::connect(_process, &QProcess::stateChanged, _process,
                                                [resume](QProcess::ProcessState) { resume(); }));
        connections->push_back(
            QObject::connect(_process, &QProcess::bytesWritten, _process, [resume](qint64) { resume(); }));
        connections->push_back(QObject::connect(_process, &QProcess::errorOccurred, _process,
                                                [resume](QProcess::ProcessError) { resume(); }));
    }

    void await_resume() const noexcept {}

private:
    QProcess *_process;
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

    bool startFailed = false;
    QString startFailure;
    {
        WipedBytes input{username.toUtf8() + '\n' + password.toUtf8() + '\n'};
        process->start(QIODevice::ReadWrite);
        // Started or failed: either way the state leaves Starting, and a failure to start
        // (a missing file above all) may be reported only later from the event loop.
        while (process->state() == QProcess::Starting)
            co_await NextProcessEvent(process.get());
        if (process->state() != QProcess::Running || process->write(input.bytes) != input.bytes.size()) {
            startFailed = true;
        } else {
            // The helper reads both lines only once they have arrived; wait until the
            // pipe has taken every byte, then close it.
            while (process->bytesToWrite() > 0 && process->state() == QProcess::Running)
                co_await NextProcessEvent(process.get());
            startFailed = process->bytesToWrite() > 0 || process->error() == QProcess::WriteError;
            if (!startFailed)
                process->closeWriteChannel();
        }
        if (startFailed)
            startFailure = process->errorString();
    }
    if (startFailed) {
        if (process->state() != QProcess::NotRunning) {
            // Not waited for: it goes away on its own once it has been killed.
            QProcess *orphan = process.release();
            QObject::connect(orphan, &QProcess::finished, orphan, &QObject::deleteLater);
            orphan->kill();
        }
        WindowActivation::showAppWindow();
        throw AppException(kStartFailurePrefix + startFailure);
    }

    while (process->state() != QProcess::NotRunning)
        co_await NextProcessEvent(process.get());

    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0)
        co_return;

    WindowActivation::showAppWindow();
    const QString errorOutput = decodeStandardError(process->readAllStandardError());
    throw AppException(kRunFailurePrefix + errorOutput);
}
