/*
 * Checks fingerprints through the fprintd service on the system bus. isDeviceSupported asks the
 * manager for the default device and then lists its enrolled fingers, turning "unsupported" errors
 * into false and throwing others. authenticate resolves the device, pins the service's current
 * unique owner, listens to that owner's VerifyStatus signal and to owner changes, and opens an
 * optional prompt. It then runs Claim and VerifyStart and waits until a session records the first
 * of match, no match, cancel, timeout or vanishing. Afterwards it stops and releases the device,
 * disconnects, and turns the outcome into a bool or an exception.
 */
#include "platform/linux/local_auth_fprintd.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

const QString LocalAuthFprintd::kServiceName = QStringLiteral("net.reactivated.Fprint");
const QString LocalAuthFprintd::kTimeoutCode = QStringLiteral("org.freedesktop.DBus.Error.NoReply");
const QString LocalAuthFprintd::kNoSystemBusCode = QStringLiteral("NoSystemBus");

namespace {

const QString kManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString kManagerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

// Answers that mean "this machine cannot verify a fingerprint", not a failure.
bool meansUnsupported(const QString &errorName)
{
    static const QStringList names = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("net.reactivated.Fprint.Error.NoSuchDevice"),
        QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints"),
    };
    return names.contains(errorName);
}

LocalAuthPlatformError platformError(const QDBusMessage &reply)
{
    return LocalAuthPlatformError(reply.errorName(), reply.errorMessage());
}

bool isError(const QDBusMessage &reply)
{
    // Any message other than a method reply counts as failed; a call that times out comes back as
    // an error message named NoReply.
    return reply.type() != QDBusMessage::ReplyMessage;
}

QCoro::Task<QDBusMessage> callService(QDBusConnection bus, QString service, QString path, QString interface,
                                      QString method, QVariantList arguments,
                                      std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The timeout goes to the bus as whole milliseconds in an int.
    QDBusPendingCall pending = bus.asyncCall(message, static_cast<int>(timeout.count()));
    co_return co_await pending;
}

QCoro::Task<QDBusMessage> callDevice(QDBusConnection bus, QString service, QString devicePath, QString method,
                                     QVariantList arguments, std::chrono::milliseconds timeout)
{
    co_return co_await callService(bus, service, devicePath, kDeviceInterface, method, arguments, timeout);
}

// Path of the default fingerprint device. Asked through the well-known name, which also
// starts fprintd when it is activated on demand.
QCoro::Task<QDBusMessage> defaultDevice(QDBusConnection bus, std::chrono::milliseconds timeout)
{
    const QVariantList noArguments;
    co_return co_await callService(bus, LocalAuthFprintd::kServiceName, kManagerPath, kManagerInterface,
                                   QStringLiteral("GetDefaultDevice"), noArguments, timeout);
}

QString devicePathOf(const QDBusMessage &reply)
{
    const QVariantList arguments = reply.arguments();
    // An empty reply gives an empty path; device calls made with it then fail as ordinary D-Bus
    // errors.
    return arguments.isEmpty() ? QString() : arguments.first().value<QDBusObjectPath>().path();
}

// The outcome of one verification, decided by whatever comes first: the device's
// answer, the user's cancel, the timeout, or the service going away.
class FprintdVerifySession : public QObject
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Match,
        NoMatch,
        Cancelled,
        TimedOut,
        Vanished,
        DeviceFailure,
    };

    std::optional<Outcome> outcome;
    QString detail;

    void finish(Outcome result, const QString &text = {})
    {
        // Only the first result counts: a timer firing after a match, or a cancel after the
        // service vanished, cannot change the outcome, and finished is emitted at most once.
        if (outcome)
            return;
        outcome = result;
        detail = text;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void onVerifyStatus(const QString &result, bool done)
    {
        if (result == QLatin1String("verify-match"))
            finish(Outcome::Match);
        else if (result == QLatin1String("verify-no-match"))
            finish(Outcome::NoMatch);
        else if (done)
            finish(Outcome::DeviceFailure, result);
        // Not done: a retry hint such as "verify-swipe-too-short"; the device keeps
        // waiting for the finger and the prompt stays open.
    }
};

// Closes the prompt on every way out of the verification.
struct PromptGuard
{
    std::unique_ptr<LocalAuthPrompt> prompt;
    ~PromptGuard()
    {
        // Also runs if the coroutine frame is destroyed while still waiting, so the prompt is not
        // left open.
        if (prompt)
            prompt->close();
    }
};

} // namespace

LocalAuthFprintd::LocalAuthFprintd()
    : LocalAuthFprintd(Options{})
{}

LocalAuthFprintd::LocalAuthFprintd(Options options)
    : _options(std::move(options))
{}

QCoro::Task<bool> LocalAuthFprintd::isDeviceSupported()
{
    // The options are copied into the coroutine frame, so the calls use the values in effect at
    // the start even if _options changes during the awaits.
    const Options options = _options;
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus the answer is "unsupported", whereas authenticate throws in the same
    // case.
    if (!bus.isConnected())
        co_return false;

    const QDBusMessage device = co_await defaultDevice(bus, options.callTimeout);
    if (isError(device)) {
        if (meansUnsupported(device.errorName()))
            co_return false;
        throw platformError(device);
    }
    // An empty user name stands for the user who asks.
    const QVariantList forCaller{QString()};
    const QDBusMessage fingers =
        co_await callDevice(bus, kServiceName, devicePathOf(device), QStringLiteral("ListEnrolledFingers"),
                            forCaller, options.callTimeout);
    if (isError(fingers)) {
        if (meansUnsupported(fingers.errorName()))
            co_return false;
        throw platformError(fingers);
    }
    const QVariantList arguments = fingers.arguments();
    // Supported only when the first reply argument holds at least one enrolled finger name.
    co_return !arguments.isEmpty() && !arguments.first().toStringList().isEmpty();
}

QCoro::Task<bool> LocalAuthFprintd::authenticate(QString reason)
{
    using Outcome = FprintdVerifySession::Outcome;
    const Options options = _options;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        throw LocalAuthPlatformError(kNoSystemBusCode, QStringLiteral("The system bus is not reachable."));

    const QDBusMessage device = co_await defaultDevice(bus, options.callTimeout);
    if (isError(device))
        throw platformError(device);
    const QString devicePath = devicePathOf(device);

    // Every later call and the status signal are bound to the instance that answered,
    // so a signal from any other sender on the bus cannot verify the user.
    const QVariantList serviceName{kServiceName};
    const QDBusMessage ownerReply =
        co_await callService(bus, QStringLiteral("org.freedesktop.DBus"),
                             QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                             QStringLiteral("GetNameOwner"), serviceName, options.callTimeout);
    if (isError(ownerReply))
        throw platformError(ownerReply);
    // The unique connection name of whoever owns the service right now; later calls address it
    // directly rather than the well-known name.
    const QString owner = ownerReply.arguments().value(0).toString();

    auto session = std::make_unique<FprintdVerifySession>();
    FprintdVerifySession *state = session.get();
    // The watcher is a child of the session, so it is destroyed along with the session at the end
    // of the coroutine.
    auto *watcher =
        new QDBusServiceWatcher(kServiceName, bus, QDBusServiceWatcher::WatchForOwnerChange, state);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, state,
                     [state, owner](const QString &, const QString &, const QString &newOwner) {
                         // Any change away from the pinned owner, including the name losing its
                         // owner or a restarted daemon, ends the session as Vanished.
                         if (newOwner != owner)
                             state->finish(Outcome::Vanished);
                     });
    const QString signalName = QStringLiteral("VerifyStatus");
    const char *slot = SLOT(onVerifyStatus(QString, bool));
    // QDBusConnection::connect takes a receiver and a slot signature; the same signal, slot and
    // receiver are needed again to disconnect at the end.
    if (!bus.connect(owner, devicePath, kDeviceInterface, signalName, state, slot))
        throw LocalAuthPlatformError(QStringLiteral("SignalUnavailable"),
                                     QStringLiteral("Cannot listen to the fingerprint device."));

    PromptGuard prompt{options.promptFactory ? options.promptFactory() : createLocalAuthPrompt()};
    if (prompt.prompt) {
        // The QPointer makes a late cancel callback harmless once the session object has been
        // destroyed.
        QPointer<FprintdVerifySession> cancellable(state);
        prompt.prompt->open(reason, [cancellable] {
            if (cancellable)
                cancellable->finish(Outcome::Cancelled);
        });
    }

    std::optional<LocalAuthPlatformError> failure;
    bool verifying = false;
    const QVariantList forCaller{QString()};
    const QDBusMessage claim =
        co_await callDevice(bus, owner, devicePath, QStringLiteral("Claim"), forCaller, options.callTimeout);
    const bool claimed = !isError(claim);
    if (!claimed) {
        failure = platformError(claim);
    } else if (!state->outcome) {
        const QVariantList anyFinger{QStringLiteral("any")};
        const QDBusMessage start = co_await callDevice(bus, owner, devicePath, QStringLiteral("VerifyStart"),
                                                       anyFinger, options.callTimeout);
        if (isError(start)) {
            failure = platformError(start);
        } else {
            verifying = true;
            // The timer is a child of the session, so it dies with it; it is armed only after
            // VerifyStart succeeds, so verifyTimeout counts from then.
            QTimer::singleShot(options.verifyTimeout, state, [state] { state->finish(Outcome::TimedOut); });
            // A status signal may have arrived during the VerifyStart await; since finished is
            // emitted only once, waiting for it after that would never return.
            if (!state->outcome)
                co_await qCoro(state, &FprintdVerifySession::finished);
        }
    }

    if (prompt.prompt) {
        // Closed before the stop and release calls so the prompt does not stay up during clean-up;
        // the reset keeps the guard from closing it a second time.
        prompt.prompt->close();
        prompt.prompt.reset();
    }

    const QVariantList noArguments;
    // The device is always handed back, whatever ended the verification; a service that
    // has gone away makes these calls fail, which changes nothing for the answer.
    if (verifying) {
        const QDBusMessage stop = co_await callDevice(bus, owner, devicePath, QStringLiteral("VerifyStop"),
                                                      noArguments, options.callTimeout);
        if (isError(stop))
            qDebug().noquote() << QStringLiteral("Error al detener la verificación de huella: ") +
                                      stop.errorName();
    }
    if (claimed) {
        const QDBusMessage release = co_await callDevice(bus, owner, devicePath, QStringLiteral("Release"),
                                                         noArguments, options.callTimeout);
        if (isError(release))
            qDebug().noquote() << QStringLiteral("Error al liberar el lector de huellas: ") +
                                      release.errorName();
    }
    // Disconnects with exactly the arguments used to connect, so later signals from the device no
    // longer reach the session.
    bus.disconnect(owner, devicePath, kDeviceInterface, signalName, state, slot);

    // A failed Claim or VerifyStart is reported after clean-up and takes precedence over any
    // recorded outcome.
    if (failure)
        throw *failure;
    // An unset outcome is treated as a cancel.
    switch (state->outcome.value_or(Outcome::Cancelled)) {
    case Outcome::Match:
        co_return true;
    case Outcome::NoMatch:
    case Outcome::Cancelled:
    case Outcome::TimedOut:
        co_return false;
    case Outcome::Vanished:
        // A vanished service is an error, not a "no": the result of the verification is unknown.
        throw LocalAuthPlatformError(
            QStringLiteral("ServiceVanished"),
            QStringLiteral("The fingerprint service stopped during the verification."));
    case Outcome::DeviceFailure:
        // The device's final status text becomes the error name, so callers can tell which status
        // ended the verification.
        throw LocalAuthPlatformError(
            state->detail, QStringLiteral("The fingerprint device could not verify: ") + state->detail);
    }
    // Reached only for a value outside the enumerators.
    co_return false;
}

#include "local_auth_fprintd.moc"
