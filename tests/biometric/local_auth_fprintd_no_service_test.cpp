// Without fprintd on the (private) system bus the backend is plainly unavailable:
// not supported, and a verification is a platform error that the biometric service
// turns into false.

#include "biometric/fake_local_auth_prompt.h"
#include "biometric_service.h"
#include "platform/linux/local_auth_fprintd.h"
#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

TEST(FprintdWithoutService, NotSupportedAndVerificationFailsPlainly)
{
    auto prompt = std::make_shared<FakeLocalAuthPrompt::State>();
    LocalAuthFprintd::Options options;
    options.promptFactory = FakeLocalAuthPrompt::factory(prompt);
    auto backend = std::make_shared<LocalAuthFprintd>(options);

    EXPECT_FALSE(kelmora_test::awaitTask(backend->isDeviceSupported()));
    try {
        kelmora_test::awaitTask(backend->authenticate(QStringLiteral("Unlock")));
        ADD_FAILURE() << "a verification without fprintd must fail";
    } catch (const LocalAuthPlatformError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
    }
    // Nothing was shown for a verification that could not start.
    EXPECT_TRUE(prompt->reasons.isEmpty());

    BiometricService service(backend);
    EXPECT_FALSE(kelmora_test::awaitTask(service.isSupported()));
    EXPECT_FALSE(kelmora_test::awaitTask(service.authenticate(QStringLiteral("Unlock"))));
}
