// The fprintd backend against a mocked fprintd on a private bus (run by
// tests/support/with-fprintd-mock): support, match, no-match, cancel, timeout, claim
// failure, a service that goes away, a forged status signal, and the log lines the
// biometric service writes for each answer.

#include "biometric/fake_local_auth_prompt.h"
#include "biometric/fprintd_mock_control.h"
#include "biometric_service.h"
#include "platform/linux/local_auth_fprintd.h"
#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    // The handler is a captureless lambda, because Qt takes a plain function pointer, so it
    // reaches this object's list only through the static pointer; that pointer is set before the
    // handler goes in. Every message, whatever its type, is appended. Only one instance may live
    // at a time, since a second would take over the shared pointer.
    DebugLines()
    {
        s_lines = &_lines;
        _previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { s_lines->append(text); });
    }
    // The previous handler goes back before the pointer is cleared, so no message can reach the
    // lambda while the pointer is null.
    ~DebugLines()
    {
        qInstallMessageHandler(_previous);
        s_lines = nullptr;
    }
    const QStringList &lines() const { return _lines; }

private:
    // Shared by the handler and the live instance; it is null whenever no instance exists.
    static inline QStringList *s_lines = nullptr;
    QStringList _lines;
    // Whatever handler was installed before, put back by the destructor.
    QtMessageHandler _previous;
};

// SetUp resets the mock before each test: device present, only right-index-finger enrolled,
// verification matches, no claim error, well-known name restored and call log cleared. A test that
// makes the mock drop its name therefore leaves nothing behind for the next one.
class FprintdBackend : public ::testing::Test
{
protected:
    void SetUp() override { mock.reset(); }

    // Each call builds a new backend. Its prompt factory shares the fixture's prompt state, so the
    // test can read what was shown and closed. The default 10 s timeout only matters in cases
    // where the mock never answers.
    std::shared_ptr<LocalAuthFprintd> backend(std::chrono::milliseconds verifyTimeout = 10s)
    {
        LocalAuthFprintd::Options options;
        options.verifyTimeout = verifyTimeout;
        options.promptFactory = FakeLocalAuthPrompt::factory(prompt);
        return std::make_shared<LocalAuthFprintd>(options);
    }

    // The answer, or the code of the platform error.
    std::variant<bool, QString> verify(const std::shared_ptr<LocalAuthFprintd> &authenticator)
    {
        // Turns a platform error into its code, so one EXPECT_EQ covers both outcomes. For
        // example, a refused claim yields "net.reactivated.Fprint.Error.AlreadyInUse". Any other
        // exception still propagates.
        try {
            return kelmora_test::awaitTask(
                authenticator->authenticate(QStringLiteral("Confirm your identity 🔐")));
        } catch (const LocalAuthPlatformError &error) {
            return error.code();
        }
    }

    // The mock must report neither claimed nor verifying. Every prompt shown must have been
    // closed, one close per recorded reason, and none may remain open. After a refused claim both
    // counts are zero.
    void expectDeviceHandedBack()
    {
        EXPECT_EQ(mock.deviceState(), std::make_pair(false, false));
        EXPECT_EQ(prompt->closes, prompt->reasons.size());
        EXPECT_FALSE(prompt->open);
    }

    FprintdMockControl mock;
    std::shared_ptr<FakeLocalAuthPrompt::State> prompt = std::make_shared<FakeLocalAuthPrompt::State>();
};

TEST_F(FprintdBackend, SupportNeedsADeviceAndAnEnrolledFinger)
{
    struct Case
    {
        bool device;
        QStringList fingers;
        bool supported;
    };
    const Case cases[] = {
        {true, {QStringLiteral("right-index-finger")}, true},
        {true, {QStringLiteral("left-thumb"), QStringLiteral("right-thumb")}, true},
        {true, {}, false},
        {false, {QStringLiteral("right-index-finger")}, false},
    };
    for (const Case &c : cases) {
        mock.setDevicePresent(c.device);
        mock.setEnrolledFingers(c.fingers);
        // A new backend for each case, asked right after the mock's device and fingers are
        // changed.
        EXPECT_EQ(kelmora_test::awaitTask(backend()->isDeviceSupported()), c.supported)
            << "device " << c.device << ", fingers " << c.fingers.join(',').toStdString();
    }
    // Asking never claims the device.
    EXPECT_THAT(mock.deviceCalls(), ::testing::Not(::testing::Contains(QStringLiteral("Claim"))));
}

TEST_F(FprintdBackend, MatchVerifiesWithThePromptShownAndReleasesTheDevice)
{
    // The variant is built explicitly so it compares with verify's result. The extra parentheses
    // stop the comma in the template arguments from splitting the macro arguments.
    EXPECT_EQ(verify(backend()), (std::variant<bool, QString>(true)));
    // Even on a match, the device is stopped and released after the verification starts, in
    // exactly this order.
    EXPECT_THAT(mock.deviceCalls(), ElementsAre("Claim", "VerifyStart", "VerifyStop", "Release"));
    EXPECT_THAT(prompt->reasons, ElementsAre(QStringLiteral("Confirm your identity 🔐")));
    expectDeviceHandedBack();
}

TEST_F(FprintdBackend, EndsWithoutVerificationGiveFalseAndReleaseTheDevice)
{
    struct Case
    {
        const char *name;
        QString verifyResult;
        int cancelAfterMs;
        std::chrono::milliseconds timeout;
    };
    // The two empty results make the mock never answer. In those cases only the prompt's cancel
    // after 150 ms, or the 300 ms timeout, ends the wait. Every case must still stop and release
    // the device.
    const Case cases[] = {
        {"no match", QStringLiteral("verify-no-match"), -1, 10s},
        {"cancel in the prompt", QString(), 150, 10s},
        {"no finger before the timeout", QString(), -1, 300ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not once per case, so the mock and the prompt record are reset
        // here. Otherwise the call log and the close count would carry over from the previous
        // case.
        mock.reset();
        *prompt = {};
        prompt->cancelAfterMs = c.cancelAfterMs;
        mock.setVerifyResult(c.verifyResult);
        EXPECT_EQ(verify(backend(c.timeout)), (std::variant<bool, QString>(false)));
        EXPECT_THAT(mock.deviceCalls(), ElementsAre("Claim", "VerifyStart", "VerifyStop", "Release"));
        expectDeviceHandedBack();
    }
}

TEST_F(FprintdBackend, ADeviceInUseIsAPlatformErrorAndNothingIsVerified)
{
    mock.setClaimError(QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse"));
    EXPECT_EQ(verify(backend()),
              (std::variant<bool, QString>(QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse"))));
    // Nothing follows the refused claim: no VerifyStart and no Release.
    EXPECT_THAT(mock.deviceCalls(), ElementsAre("Claim"));
    expectDeviceHandedBack();
}

TEST_F(FprintdBackend, AServiceThatGoesAwayDuringTheVerificationIsAPlatformError)
{
    // With no result the verification stays open, so the mock vanishing is the only thing that can
    // end it. The following test's reset restores the mock's name.
    mock.setVerifyResult(QString());
    mock.setVanishOnVerify(true);
    EXPECT_EQ(verify(backend()), (std::variant<bool, QString>(QStringLiteral("ServiceVanished"))));
    EXPECT_FALSE(prompt->open);
}

TEST_F(FprintdBackend, AStatusSignalFromAnotherSenderDoesNotVerify)
{
    mock.setVerifyResult(QString());
    // A separate connection has its own unique name, so its signal comes from a sender other than
    // the mock.
    QDBusConnection intruder =
        QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("intruder"));
    ASSERT_TRUE(intruder.isConnected());
    // At 100 ms the intruder broadcasts a completed match on the device path. The mock itself
    // never answers, so the backend must ignore the signal and return false at its 600 ms timeout.
    QTimer::singleShot(100, [intruder]() mutable {
        QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/net/reactivated/Fprint/Device/0"),
                                                         QStringLiteral("net.reactivated.Fprint.Device"),
                                                         QStringLiteral("VerifyStatus"));
        // fprintd's VerifyStatus carries a result string and a done flag.
        forged << QStringLiteral("verify-match") << true;
        intruder.send(forged);
    });
    EXPECT_EQ(verify(backend(600ms)), (std::variant<bool, QString>(false)));
    // Dropped only after the verification has ended, by which time the forged signal has long been
    // sent.
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
    expectDeviceHandedBack();
}

TEST_F(FprintdBackend, BiometricServiceAnswersAndLogsEveryOutcome)
{
    struct Case
    {
        const char *name;
        QString verifyResult;
        QString claimError;
        bool answer;
        QString logLine;
    };
    // The service logs its start line and then one result line. A platform error is logged as its
    // code, then " - ", then the error's message; here the mock's message is "Claim refused".
    const Case cases[] = {
        {"match", QStringLiteral("verify-match"), QString(), true,
         QStringLiteral("Resultado de la autenticación: true")},
        {"no match", QStringLiteral("verify-no-match"), QString(), false,
         QStringLiteral("Resultado de la autenticación: false")},
        {"claimed elsewhere", QStringLiteral("verify-match"),
         QStringLiteral("net.reactivated.Fprint.Error.AlreadyInUse"), false,
         QStringLiteral(
             "ERROR de Plataforma durante la autenticación: net.reactivated.Fprint.Error.AlreadyInUse - "
             "Claim refused")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mock.reset();
        mock.setVerifyResult(c.verifyResult);
        // An empty claim error, as reset sets it, means the claim is granted.
        mock.setClaimError(c.claimError);
        BiometricService service(backend());
        // Started after the service is built, so ElementsAre sees exactly the two lines written by
        // authenticate.
        DebugLines debug;
        EXPECT_EQ(kelmora_test::awaitTask(service.authenticate(QStringLiteral("Unlock"))), c.answer);
        EXPECT_THAT(debug.lines(),
                    ElementsAre(QStringLiteral("Iniciando autenticación biométrica con motivo: \"Unlock\""),
                                c.logLine));
    }
    // The loop's collector has been destroyed by now, so this one holds only the line for
    // isSupported.
    DebugLines debug;
    EXPECT_TRUE(kelmora_test::awaitTask(BiometricService(backend()).isSupported()));
    EXPECT_THAT(debug.lines(), ElementsAre(QStringLiteral("Dispositivo soportado: true")));
}

TEST_F(FprintdBackend, ThePlatformFactoryGivesTheFprintdBackend)
{
    const std::shared_ptr<LocalAuthenticator> platform = createPlatformLocalAuthenticator();
    // The factory must give the fprintd backend, and against the reset mock it must report a
    // supported device.
    EXPECT_NE(std::dynamic_pointer_cast<LocalAuthFprintd>(platform), nullptr);
    EXPECT_TRUE(kelmora_test::awaitTask(platform->isDeviceSupported()));
}

} // namespace
