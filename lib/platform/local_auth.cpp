/*
 * Picks the authenticator backend. A non-empty factory installed by tests wins; otherwise the OS
 * backend is created. The factory lives in a static that is built on first use.
 */
#include "platform/local_auth.h"

namespace {
LocalAuthenticatorFactory &testFactory()
{
    static LocalAuthenticatorFactory factory;
    return factory;
}
} // namespace

std::shared_ptr<LocalAuthenticator> createLocalAuthenticator()
{
    if (testFactory())
        return testFactory()();
    return createPlatformLocalAuthenticator();
}

void setLocalAuthenticatorFactoryForTests(LocalAuthenticatorFactory factory)
{
    testFactory() = std::move(factory);
}
