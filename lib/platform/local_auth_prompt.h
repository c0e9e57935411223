#pragma once

// What the user sees while a local verification runs, for backends whose OS shows
// nothing of its own (fprintd only verifies; Windows Hello brings its own dialog).
// The core cannot draw widgets, so the UI installs a factory for its prompt; a
// backend asks for one prompt per verification and closes it when done.

#include <QString>

#include <functional>
#include <memory>

class LocalAuthPrompt
{
public:
    virtual ~LocalAuthPrompt() = default;

    // Shows reason as the main text, with a way to cancel. onCancel runs at most once,
    // when the user cancels; it is never called after close().
    virtual void open(const QString &reason, std::function<void()> onCancel) = 0;
    virtual void close() = 0;
};

using LocalAuthPromptFactory = std::function<std::unique_ptr<LocalAuthPrompt>()>;

// The prompt of the installed factory, or nullptr when no UI installed one (the command
// line, core tests): the verification then runs without anything on screen.
std::unique_ptr<LocalAuthPrompt> createLocalAuthPrompt();
// An empty factory removes the installed one.
void setLocalAuthPromptFactory(LocalAuthPromptFactory factory);
