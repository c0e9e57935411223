#pragma once

// The parts of keyfeed that touch no operating system: the keyboard event record as the
// Windows input interface takes it, the record sequences of the three keyboard
// operations, and the bounded line reader for standard input. Shared by the Windows
// and the X11 build and tested on their own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace keyfeed {

// KEYBDINPUT of a 64-bit process.
struct keybdinput
{
    std::uint16_t WVk;
    std::uint16_t WScan;
    std::uint32_t DwFlags;
    std::uint32_t Time;
    std::uintptr_t DwExtraInfo;
};

// INPUT of a 64-bit process holding a keyboard event; the union is sized by the mouse
// variant, hence the trailing 8 bytes.
struct Input
{
    std::uint32_t Type;
    keybdinput Ki;
    std::uint8_t Rest[8];
};

static_assert(sizeof(void *) == 8, "keyfeed is built for 64-bit processes only");
static_assert(sizeof(keybdinput) == 24);
static_assert(sizeof(Input) == 40, "SendInput is told every record is 40 bytes");
static_assert(offsetof(Input, Type) == 0);
static_assert(offsetof(Input, Ki) == 8);
static_assert(offsetof(Input, Ki) + offsetof(keybdinput, WVk) == 8);
static_assert(offsetof(Input, Ki) + offsetof(keybdinput, WScan) == 10);
static_assert(offsetof(Input, Ki) + offsetof(keybdinput, DwFlags) == 12);
static_assert(offsetof(Input, Ki) + offsetof(keybdinput, Time) == 16);
static_assert(offsetof(Input, Ki) + offsetof(keybdinput, DwExtraInfo) == 24);
static_assert(offsetof(Input, Rest) == 32);

inline constexpr int kInputRecordSize = 40;
inline constexpr std::uint32_t kInputKeyboard = 1;
inline constexpr std::uint32_t kKeyEventKeyUp = 2;

inline constexpr std::uint16_t kVkTab = 0x09;
inline constexpr std::uint16_t kVkReturn = 0x0D;
inline constexpr std::uint16_t kVkShift = 0x10;
inline constexpr std::uint16_t kVkMenu = 0x12;

constexpr Input keyRecord(std::uint16_t virtualKey, std::uint32_t flags)
{
    return Input{kInputKeyboard, keybdinput{virtualKey, 0, flags, 0, 0}, {}};
}

inline constexpr Input kShiftPressed = keyRecord(kVkShift, 0);
inline constexpr Input kShiftReleased = keyRecord(kVkShift, kKeyEventKeyUp);

// VkKeyScanA's contract: low byte the virtual-key code, high byte the shift state
// (1 Shift, 2 Ctrl, 4 Alt); -1 when no key produces the character.
using KeyScan = std::function<std::int16_t(unsigned char)>;

// Alt pressed, Tab pressed, Tab released, Alt released.
std::vector<Input> switchFocusRecords();

// "tab" and "enter" (exactly, lower case) give the key pressed and released; any other
// name gives no record.
std::vector<Input> pressKeyRecords(std::string_view key);

// Byte by byte: the scanned key pressed and released, inside Shift pressed/released when
// the scan's Shift bit is set. Other modifier bits are not honoured.
std::vector<Input> typeStringRecords(std::string_view text, const KeyScan &scan);

// Longest line the reader accepts, its line feed included.
inline constexpr std::size_t kMaxLineBytes = 65536;

// Reads lines ending at "\n" (the last one may end at the end of the input), dropping
// one "\r" before the line end. A line longer than kMaxLineBytes stops the reader for
// good, like the end of the input or a read failure: every later call returns false.
// Memory stays bounded by the limit whatever the input holds.
class LineReader
{
public:
    // Fills up to `size` bytes and returns how many; 0 means the input ended or failed.
    using Source = std::function<std::size_t(char *buffer, std::size_t size)>;

    explicit LineReader(Source source);

    bool next(std::string &line);

private:
    bool fill();

    Source _source;
    std::string _pending;
    std::size_t _begin = 0;
    bool _ended = false;
    bool _stopped = false;
};

struct Credentials
{
    std::string userName;
    std::string password;
};

// The first two lines; a line the reader cannot give is the empty text.
Credentials readCredentials(LineReader &reader);

} // namespace keyfeed
