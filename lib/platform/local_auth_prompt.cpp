/*
 * Keeps the UI's prompt factory in a static built on first use. With no factory installed, or
 * after an empty one is set, createLocalAuthPrompt returns nullptr.
 */
#include "platform/local_auth_prompt.h"

namespace {
LocalAuthPromptFactory &installedFactory()
{
    static LocalAuthPromptFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<LocalAuthPrompt> createLocalAuthPrompt()
{
    if (!installedFactory())
        return nullptr;
    return installedFactory()();
}

void setLocalAuthPromptFactory(LocalAuthPromptFactory factory)
{
    installedFactory() = std::move(factory);
}
