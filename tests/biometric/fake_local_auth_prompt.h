#pragma once

// Stands in for the widget prompt in core tests, which cannot show widgets: records
// what the backend asked for and lets the test press "cancel".

#include "platform/local_auth_prompt.h"

#include <QStringList>

#include <memory>

class FakeLocalAuthPrompt : public LocalAuthPrompt
{
public:
    struct State
    {
        QStringList reasons; // one per open()
        int closes = 0;
        bool open = false;
        std::function<void()> cancel; // the hook of the prompt on show
        // When set, the prompt cancels by itself this long after it opened.
        int cancelAfterMs = -1;
    };

    explicit FakeLocalAuthPrompt(std::shared_ptr<State> state)
        : _state(std::move(state))
    {}

    static LocalAuthPromptFactory factory(const std::shared_ptr<State> &state)
    {
        return [state] { return std::make_unique<FakeLocalAuthPrompt>(state); };
    }

    void open(const QString &reason, std::function<void()> onCancel) override;
    void close() override
    {
        if (!_state->open)
            return;
        _state->open = false;
        _state->cancel = nullptr;
        ++_state->closes;
    }

private:
    std::shared_ptr<State> _state;
};

#include <QTimer>

inline void FakeLocalAuthPrompt::open(const QString &reason, std::function<void()> onCancel)
{
    _state->reasons.append(reason);
    _state->open = true;
    _state->cancel = std::move(onCancel);
    if (_state->cancelAfterMs >= 0) {
        std::weak_ptr<State> weak = _state;
        QTimer::singleShot(_state->cancelAfterMs, [weak] {
            if (auto state = weak.lock(); state && state->open && state->cancel)
                state->cancel();
        });
    }
}
