#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure that travels up to the screen that started the action, which shows its
// text form after its own prefix.
class AppException : public std::exception
{
public:
    explicit AppException(QString message)
        : _message(std::move(message))
        , _utf8(_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return _message; }

    // "Exception: " + message for generic failures; subclasses (the API client's
    // failure) show their message alone.
    virtual QString toDisplayString() const { return QStringLiteral("Exception: ") + _message; }

    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

// Text form of any caught failure, as shown after a screen's prefix.
inline QString errorText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->toDisplayString();
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}
