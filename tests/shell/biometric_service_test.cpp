// BiometricService over a real Secret Service (the protected store) and the real
// preference file; the verification itself through FakeLocalAuthenticator, and the
// Linux backend as it ships.
#include "biometric_service.h"
#include "platform/linux/local_auth_unavailable.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "protected_store.h"
#include "support/fake_local_authenticator.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Every Qt log message received while a test runs, in order. SetUp empties it and installs
// captureDebug.
QStringList g_debugLines;

// Keeps only the message text and ignores its type and context, so the tests compare whole lines.
void captureDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_debugLines.append(message);
}

class BiometricServiceTest : public ::testing::Test
{
protected:
    // Clears all preferences and the stored master password, so each test starts with biometrics
    // off and nothing in the protected store. The handler in place before is kept so TearDown can
    // put it back.
    void SetUp() override
    {
        QCoro::waitFor(QCoro::waitFor(PreferenceStore::instance())->clear());
        QCoro::waitFor(ProtectedStore().remove(PreferenceKeys::masterPasswordForBiometric));
        g_debugLines.clear();
        _previousHandler = qInstallMessageHandler(captureDebug);
    }
    void TearDown() override { qInstallMessageHandler(_previousHandler); }

    PreferenceStore &prefs() { return *QCoro::waitFor(PreferenceStore::instance()); }

    QtMessageHandler _previousHandler = nullptr;
};

TEST_F(BiometricServiceTest, EnableStoresTheExactPasswordThenTheFlag)
{
    const BiometricService service(std::make_shared<LocalAuthUnavailable>());
    EXPECT_FALSE(QCoro::waitFor(service.isBiometricEnabled()));
    // Leading, trailing and inner spaces and non-ASCII characters must come back unchanged from
    // the protected store.
    QCoro::waitFor(service.enableBiometrics(QStringLiteral("  pass wörd 🔑 ")));
    EXPECT_TRUE(QCoro::waitFor(service.isBiometricEnabled()));
    EXPECT_EQ(QCoro::waitFor(service.getStoredMasterPassword()),
              std::optional<QString>(QStringLiteral("  pass wörd 🔑 ")));

    QCoro::waitFor(service.disableBiometrics());
    EXPECT_FALSE(QCoro::waitFor(service.isBiometricEnabled()));
    // After disabling, the flag is stored as false and not removed.
    EXPECT_EQ(prefs().getBool(PreferenceKeys::isBiometricEnabled), std::optional<bool>(false));
    EXPECT_EQ(QCoro::waitFor(service.getStoredMasterPassword()), std::nullopt);
}

TEST_F(BiometricServiceTest, DisableWithNothingStoredLeavesTheFlagFalse)
{
    const BiometricService service(std::make_shared<LocalAuthUnavailable>());
    EXPECT_NO_THROW(QCoro::waitFor(service.disableBiometrics()));
    // Disabling when nothing was ever stored must not throw, and still writes the flag as false.
    EXPECT_EQ(prefs().getBool(PreferenceKeys::isBiometricEnabled), std::optional<bool>(false));
}

TEST_F(BiometricServiceTest, LinuxBackendSaysPlainlyThatNothingIsAvailable)
{
    const BiometricService service(std::make_shared<LocalAuthUnavailable>());
    EXPECT_FALSE(QCoro::waitFor(service.isSupported()));
    EXPECT_FALSE(QCoro::waitFor(service.authenticate(QStringLiteral("Unlock"))));
    // The exact debug lines are checked in order: the support check, the reason given, then the
    // platform error code with its message.
    EXPECT_EQ(g_debugLines,
              (QStringList{
                  QStringLiteral("Dispositivo soportado: false"),
                  QStringLiteral("Iniciando autenticación biométrica con motivo: \"Unlock\""),
                  QStringLiteral("ERROR de Plataforma durante la autenticación: NotAvailable - No biometric "
                                 "verification is available on this system."),
              }));
}

// Each case gets its own fake state. A scripted platform error makes authenticate return false
// even when the scripted answer is true, and the call returns instead of throwing. Each call logs
// two lines, the last being either the result or the error.
TEST_F(BiometricServiceTest, AuthenticateReportsTheAnswerAndNeverThrows)
{
    struct Case
    {
        std::optional<QString> platformError;
        bool answer;
        bool expected;
        QString lastLine;
    };
    const Case cases[] = {
        {std::nullopt, true, true, QStringLiteral("Resultado de la autenticación: true")},
        {std::nullopt, false, false, QStringLiteral("Resultado de la autenticación: false")},
        {QStringLiteral("LockedOut"), true, false,
         QStringLiteral("ERROR de Plataforma durante la autenticación: LockedOut - scripted failure")},
    };
    for (const Case &c : cases) {
        auto state = std::make_shared<FakeLocalAuthenticator::State>();
        state->platformErrorCode = c.platformError;
        state->defaultAnswer = c.answer;
        const BiometricService service(std::make_shared<FakeLocalAuthenticator>(state));
        g_debugLines.clear();
        EXPECT_EQ(QCoro::waitFor(service.authenticate(QStringLiteral("Why"))), c.expected);
        // The reason given reaches the authenticator exactly once per call.
        EXPECT_EQ(state->reasons, QStringList{QStringLiteral("Why")});
        ASSERT_EQ(g_debugLines.size(), 2);
        EXPECT_EQ(g_debugLines.last(), c.lastLine);
    }
}

} // namespace
