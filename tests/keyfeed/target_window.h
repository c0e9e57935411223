#pragma once

// A running keyfeed_target window (see keyfeed_target.cpp) and what it has recorded.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <functional>

inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// One running keyfeed_target window and what it has recorded.
class TargetWindow
{
public:
    TargetWindow(const QString &directory, const QString &title)
        : _file(directory + "/" + title + ".json")
    {
        // What an earlier window of the same name recorded must not pass for this one's.
        QFile::remove(_file);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "xcb");
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(QStringLiteral(KEYFEED_TARGET_PATH), {_file, title});
    }

    ~TargetWindow()
    {
        _process.kill();
        _process.waitForFinished();
    }

    QJsonObject state() const
    {
        QFile file(_file);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    bool active() const { return state().value("active").toBool(); }

private:
    QString _file;
    QProcess _process;
};
