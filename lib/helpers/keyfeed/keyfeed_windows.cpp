#include "keyfeed_windows.h"

#ifdef _WIN32
#include <windows.h>

#include <cstddef>
#include <string>
#else
#include <chrono>
#include <thread>
#endif

namespace keyfeed {

void switchFocus()
{
    sendInput(switchFocusRecords());
    sleepMilliseconds(200);
}

void typeString(std::string_view text)
{
    const std::vector<Input> records = typeStringRecords(text, vkKeyScanA);
    if (!records.empty())
        sendInput(records);
}

void pressKey(std::string_view key)
{
    const std::vector<Input> records = pressKeyRecords(key);
    if (!records.empty())
        sendInput(records);
}

#ifdef _WIN32

static_assert(sizeof(Input) == sizeof(INPUT));
static_assert(offsetof(INPUT, type) == offsetof(Input, Type));
static_assert(offsetof(INPUT, ki) == offsetof(Input, Ki));
static_assert(offsetof(KEYBDINPUT, wVk) == offsetof(keybdinput, WVk));
static_assert(offsetof(KEYBDINPUT, wScan) == offsetof(keybdinput, WScan));
static_assert(offsetof(KEYBDINPUT, dwFlags) == offsetof(keybdinput, DwFlags));
static_assert(offsetof(KEYBDINPUT, time) == offsetof(keybdinput, Time));
static_assert(offsetof(KEYBDINPUT, dwExtraInfo) == offsetof(keybdinput, DwExtraInfo));
static_assert(INPUT_KEYBOARD == kInputKeyboard && KEYEVENTF_KEYUP == kKeyEventKeyUp);
static_assert(VK_TAB == kVkTab && VK_RETURN == kVkReturn && VK_SHIFT == kVkShift && VK_MENU == kVkMenu);

namespace {

using SendInputProc = UINT(WINAPI *)(UINT, Input *, int);
using VkKeyScanAProc = SHORT(WINAPI *)(CHAR);

std::string lastErrorText(const char *what)
{
    return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// Loaded from the system directory only, so that a user32.dll planted beside the
// program or in the current directory is never picked up.
HMODULE user32()
{
    static const HMODULE module = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        throw KeyInputFailure(lastErrorText("cannot load user32.dll"));
    return module;
}

template <typename Proc> Proc resolve(const char *name)
{
    const FARPROC address = GetProcAddress(user32(), name);
    if (!address)
        throw KeyInputFailure(lastErrorText(name));
    // Through a generic function pointer: FARPROC has no parameters of its own.
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(address));
}

SendInputProc procSendInput()
{
    static const SendInputProc proc = resolve<SendInputProc>("SendInput");
    return proc;
}

VkKeyScanAProc procVkKeyScanA()
{
    static const VkKeyScanAProc proc = resolve<VkKeyScanAProc>("VkKeyScanA");
    return proc;
}

} // namespace

void sendInput(const std::vector<Input> &records)
{
    // SendInput only reads the records. The count it returns is not looked at: a blocked
    // insertion (into a window of a more privileged process) goes unnoticed by design.
    procSendInput()(static_cast<UINT>(records.size()), const_cast<Input *>(records.data()), kInputRecordSize);
}

std::int16_t vkKeyScanA(unsigned char byte)
{
    return procVkKeyScanA()(static_cast<CHAR>(byte));
}

void sleepMilliseconds(unsigned milliseconds)
{
    Sleep(milliseconds);
}

#else

void sleepMilliseconds(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#endif

} // namespace keyfeed
