#pragma once

// A stand-in for Windows Hello in tests: no verification service runs on this
// machine, so tests script its answers. Install it for every screen with
// FakeLocalAuthenticator::install(state); each screen's BiometricService then gets
// a fake sharing that state.

#include "platform/local_auth.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class FakeLocalAuthenticator : public LocalAuthenticator
{
public:
    struct State
    {
        bool supported = true;
        // Answers of the next verifications, in order; when empty, defaultAnswer.
        QList<bool> answers;
        bool defaultAnswer = true;
        // When set, verification fails with this platform error code.
        std::optional<QString> platformErrorCode;
        QStringList reasons; // every reason a verification was asked with
    };

    explicit FakeLocalAuthenticator(std::shared_ptr<State> state)
        : _state(std::move(state))
    {}

    static std::shared_ptr<State> install()
    {
        auto state = std::make_shared<State>();
        setLocalAuthenticatorFactoryForTests(
            [state] { return std::make_shared<FakeLocalAuthenticator>(state); });
        return state;
    }
    static void uninstall() { setLocalAuthenticatorFactoryForTests({}); }

    QCoro::Task<bool> isDeviceSupported() override { co_return _state->supported; }

    QCoro::Task<bool> authenticate(QString reason) override
    {
        const auto state = _state;
        state->reasons.append(reason);
        if (state->platformErrorCode)
            throw LocalAuthPlatformError(*state->platformErrorCode, QStringLiteral("scripted failure"));
        co_return state->answers.isEmpty() ? state->defaultAnswer : state->answers.takeFirst();
    }

private:
    std::shared_ptr<State> _state;
};
