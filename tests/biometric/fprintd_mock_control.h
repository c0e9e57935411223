#pragma once

// Drives the fprintd mock of tests/support/fprintd_mock.py (started by
// tests/support/with-fprintd-mock) through its control interface. Calls go to the
// mock's unique name, so they still reach it after it gave up its well-known name.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

#include <stdexcept>
#include <utility>

class FprintdMockControl
{
public:
    FprintdMockControl()
        : _bus(QDBusConnection::systemBus())
    {
        // Looked up once: a test may have made the mock give its well-known name away.
        static const QString owner = [this] {
            const auto reply = _bus.interface()->serviceOwner(QStringLiteral("net.reactivated.Fprint"));
            return reply.isValid() ? reply.value() : QString();
        }();
        if (owner.isEmpty())
            throw std::runtime_error("the fprintd mock is not running (use tests/support/with-fprintd-mock)");
        _owner = owner;
    }

    // Back to a present device with one enrolled finger that matches, nothing claimed.
    void reset()
    {
        call(QStringLiteral("SetDevicePresent"), {true});
        call(QStringLiteral("SetEnrolledFingers"), {QStringList{QStringLiteral("right-index-finger")}});
        call(QStringLiteral("SetVerifyResult"), {QStringLiteral("verify-match")});
        call(QStringLiteral("SetClaimError"), {QString()});
        call(QStringLiteral("SetVanishOnVerify"), {false});
        call(QStringLiteral("RestoreName"));
        call(QStringLiteral("ClearDeviceCalls"));
    }

    void setDevicePresent(bool present) { call(QStringLiteral("SetDevicePresent"), {present}); }
    void setEnrolledFingers(const QStringList &fingers)
    {
        call(QStringLiteral("SetEnrolledFingers"), {fingers});
    }
    // "" leaves every verification waiting for a finger that never comes.
    void setVerifyResult(const QString &result) { call(QStringLiteral("SetVerifyResult"), {result}); }
    void setClaimError(const QString &name) { call(QStringLiteral("SetClaimError"), {name}); }
    void setVanishOnVerify(bool vanish) { call(QStringLiteral("SetVanishOnVerify"), {vanish}); }

    QStringList deviceCalls()
    {
        return call(QStringLiteral("GetDeviceCalls")).arguments().value(0).toStringList();
    }
    // (claimed, verifying)
    std::pair<bool, bool> deviceState()
    {
        const QVariantList answer = call(QStringLiteral("GetDeviceState")).arguments();
        return {answer.value(0).toBool(), answer.value(1).toBool()};
    }
    const QString &owner() const { return _owner; }

private:
    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(_owner, QStringLiteral("/net/reactivated/Fprint/Manager"),
                                           QStringLiteral("org.freedesktop.DBus.Mock"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = _bus.call(message);
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw std::runtime_error(("fprintd mock: " + method + ": " + reply.errorMessage()).toStdString());
        return reply;
    }

    QDBusConnection _bus;
    QString _owner;
};
