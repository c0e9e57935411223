// The operating-system-free parts of keyfeed: the records each keyboard operation
// builds, the bounded line reader, and the virtual-key map of an X keymap.

#include "keyfeed_records.h"
#ifndef _WIN32
#include "keyfeed_x11.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace keyfeed;

namespace {

// A short record notation for comparisons: "+41" key 0x41 pressed, "-41" released.
std::vector<std::string> notation(const std::vector<Input> &records)
{
    // Each record becomes '-' when its flags equal key-up and '+' otherwise, followed by the
    // virtual key in two hex digits, so Shift pressed reads "+10".
    std::vector<std::string> out;
    for (const Input &r : records) {
        char text[8];
        std::snprintf(text, sizeof text, "%c%02X", r.Ki.DwFlags == kKeyEventKeyUp ? '-' : '+', r.Ki.WVk);
        out.emplace_back(text);
        // The field checks make sure every record is a plain virtual-key event, with no scan code,
        // time, extra info or other flags.
        EXPECT_EQ(r.Type, kInputKeyboard);
        EXPECT_EQ(r.Ki.WScan, 0);
        EXPECT_EQ(r.Ki.Time, 0u);
        EXPECT_EQ(r.Ki.DwExtraInfo, 0u);
        EXPECT_TRUE(r.Ki.DwFlags == 0 || r.Ki.DwFlags == kKeyEventKeyUp);
    }
    return out;
}

// Stands in for VkKeyScanA with a few keys of a US layout; any other byte has no key.
std::int16_t fakeKeyScan(unsigned char byte)
{
    // The high byte holds the shift state. 0x732 has the Shift bit set within 0x7, while 0x633
    // does not, so '@' gets Shift and '#' does not.
    static const std::map<unsigned char, std::int16_t> keys = {
        {'a', 0x041}, {'A', 0x141}, {'b', 0x042}, {'B', 0x142}, {'1', 0x031},
        {'!', 0x131}, {'~', 0x1C0}, {'@', 0x732}, {'#', 0x633}, // as if they needed AltGr+Shift, AltGr
    };
    const auto it = keys.find(byte);
    return it == keys.end() ? std::int16_t(-1) : it->second;
}

TEST(KeyfeedRecords, RecordLayoutIsTheWindowsInputOfA64BitProcess)
{
    // A key-up record for virtual key 0x41.
    Input record = keyRecord(0x41, kKeyEventKeyUp);
    unsigned char bytes[sizeof(Input)];
    std::memcpy(bytes, &record, sizeof bytes);
    // Windows' 64-bit INPUT layout: type 1 at offset 0, then four bytes of padding. Next come wVk
    // 0x41 at offset 8, wScan at 10 and dwFlags 2 (key-up) at 12. The time follows at 16, then
    // padding, dwExtraInfo at 24 and zeros up to byte 40.
    const unsigned char expected[40] = {1, 0, 0, 0, 0, 0, 0, 0, 0x41, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 40));
    // The shared Shift records use virtual key 0x10.
    EXPECT_EQ(notation({kShiftPressed, kShiftReleased}), (std::vector<std::string>{"+10", "-10"}));
}

TEST(KeyfeedRecords, SwitchFocusIsAltTab)
{
    // 0x12 is Alt and 0x09 is Tab: Alt is held down around one press and release of Tab.
    EXPECT_EQ(notation(switchFocusRecords()), (std::vector<std::string>{"+12", "+09", "-09", "-12"}));
}

TEST(KeyfeedRecords, PressKeyKnowsOnlyTabAndEnterInLowerCase)
{
    // Only the exact lowercase names produce records; a capital letter, another name, a trailing
    // space or a NUL byte inside the 4-byte string all give no records.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"tab", {"+09", "-09"}},
        {"enter", {"+0D", "-0D"}},
        {"Tab", {}},
        {"ENTER", {}},
        {"return", {}},
        {"", {}},
        {"tab ", {}},
        {std::string("tab\0", 4), {}},
    };
    for (const auto &[key, expected] : cases)
        EXPECT_EQ(notation(pressKeyRecords(key)), expected) << "key \"" << key << "\"";
}

TEST(KeyfeedRecords, TypeStringShiftsOnlyAroundTheKeysThatNeedIt)
{
    // In "aBa" Shift is pressed only around B. In "!1" Shift is released before the '1', so shift
    // state never leaks from one key to the next.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"a", {"+41", "-41"}},
        {"aBa", {"+41", "-41", "+10", "+42", "-42", "-10", "+41", "-41"}},
        {"!1", {"+10", "+31", "-31", "-10", "+31", "-31"}},
        // Only the Shift bit of the shift state counts.
        {"@", {"+10", "+32", "-32", "-10"}},
        {"#", {"+33", "-33"}},
        // A byte without a key: Shift, 0xFF, Shift.
        {"\xE9", {"+10", "+FF", "-FF", "-10"}},
        {std::string("\0", 1), {"+10", "+FF", "-FF", "-10"}},
        // UTF-8 goes byte by byte: two bytes, neither of them a key.
        {"\xC3\xA9", {"+10", "+FF", "-FF", "-10", "+10", "+FF", "-FF", "-10"}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(notation(typeStringRecords(text, fakeKeyScan)), expected) << "text \"" << text << "\"";
}

// Each call copies at most chunk bytes and returns 0 once the input is used up. For a 10-byte
// input and chunk 7, the calls return 7, 3 and then 0. The shared pointers keep the data and
// position alive in every copy of the lambda.
LineReader::Source sourceOf(std::string input, std::size_t chunk = 4096)
{
    auto data = std::make_shared<std::string>(std::move(input));
    auto offset = std::make_shared<std::size_t>(0);
    return [data, offset, chunk](char *buffer, std::size_t size) {
        // The smallest of three values is taken: the caller's buffer size, the chunk, and the
        // bytes left.
        const std::size_t n = std::min({size, chunk, data->size() - *offset});
        std::memcpy(buffer, data->data() + *offset, n);
        *offset += n;
        return n;
    };
}

TEST(KeyfeedLineReader, ReadsTwoLinesAsThePasswordHelperExpectsThem)
{
    // kMaxLineBytes - 1 bytes is the longest line the reader accepts; a line of exactly
    // kMaxLineBytes bytes is already too long.
    const std::string atLimit(kMaxLineBytes - 1, 'a');
    const std::string overLimit(kMaxLineBytes, 'b');
    const struct
    {
        const char *name;
        std::string input;
        std::string user;
        std::string password;
    } cases[] = {
        {"two lines", "alice\nsecret\n", "alice", "secret"},
        {"crlf", "alice\r\nsecret\r\n", "alice", "secret"},
        {"only one carriage return dropped", "alice\r\r\nsecret\r", "alice\r", "secret"},
        {"carriage return inside kept", "al\rice\nse\rcret\n", "al\rice", "se\rcret"},
        {"last line without line feed", "alice\nsecret", "alice", "secret"},
        {"more lines ignored", "alice\nsecret\nthird\nfourth", "alice", "secret"},
        {"empty password", "alice\n\n", "alice", ""},
        {"missing password", "alice\n", "alice", ""},
        {"empty input", "", "", ""},
        {"binary bytes", std::string("a\0\xff\n\x01\x7f", 6), std::string("a\0\xff", 3), "\x01\x7f"},
        {"line at the limit", atLimit + "\n" + "pw\n", atLimit, "pw"},
        {"last line at the limit", "u\n" + atLimit, "u", atLimit},
        {"over-long first line stops the reader", overLimit + "\nsecret\n", "", ""},
        {"over-long password", "alice\n" + overLimit + "\n", "alice", ""},
        {"over-long last line without line feed", "alice\n" + overLimit, "alice", ""},
    };
    for (const auto &c : cases) {
        // Chunks of 1, 7 and 4096 bytes split lines across reads at different places. Byte-by-byte
        // reading is only used for inputs of up to 1000 bytes.
        for (const std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
            if (chunk == 1 && c.input.size() > 1000)
                continue;
            LineReader reader(sourceOf(c.input, chunk));
            const Credentials got = readCredentials(reader);
            EXPECT_EQ(got.userName, c.user) << c.name << ", chunk " << chunk;
            EXPECT_EQ(got.password, c.password) << c.name << ", chunk " << chunk;
        }
    }
}

TEST(KeyfeedLineReader, StaysStoppedAfterAnOverLongLine)
{
    LineReader reader(sourceOf(std::string(kMaxLineBytes + 10, 'x') + "\nnext\nmore\n"));
    std::string line = "untouched";
    // Every further call after the over-long line still returns false, so the lines after it are
    // never handed out.
    EXPECT_FALSE(reader.next(line));
    EXPECT_FALSE(reader.next(line));
    EXPECT_FALSE(reader.next(line));
}

// Bounded random inputs: lines never hold a line feed, never exceed the limit, and the
// reader always comes to an end.
TEST(KeyfeedLineReader, RandomInputsNeverBreakTheReader)
{
    // A fixed seed makes every run see the same inputs.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        // Every tenth round allows inputs of up to 200000 bytes, so some lines run past the limit.
        std::uniform_int_distribution<std::size_t> length(0, round % 10 == 0 ? 200000 : 300);
        std::string input(length(random), '\0');
        // Every third round draws only from '\n', '\r' and 'a', which gives dense line ends and
        // carriage returns; the other rounds use any byte.
        const int alphabet = round % 3 == 0 ? 3 : 256;
        for (char &c : input) {
            const int v = static_cast<int>(random() % static_cast<unsigned>(alphabet));
            c = alphabet == 3 ? "\n\ra"[v] : static_cast<char>(v);
        }
        // Chunk sizes from 1 to 5000 bytes.
        LineReader reader(sourceOf(input, 1 + random() % 5000));
        std::string line;
        int lines = 0;
        while (reader.next(line)) {
            EXPECT_EQ(line.find('\n'), std::string::npos);
            EXPECT_LT(line.size(), kMaxLineBytes);
            // A reader can return at most one line per input byte plus one, so a higher count
            // means it is looping.
            ASSERT_LE(++lines, static_cast<int>(input.size()) + 1);
        }
        // Once next has returned false, it must keep returning false.
        EXPECT_FALSE(reader.next(line));
        (void)typeStringRecords(input.substr(0, 1000), fakeKeyScan);
    }
}

#ifndef _WIN32

// Keysyms of a few keys, by evdev keycode, as a US and a German keymap have them.
constexpr std::uint32_t kTab = 0xff09, kReturn = 0xff0d, kShiftL = 0xffe1, kAltL = 0xffe9;

// Each entry is an evdev keycode and four keysyms, unshifted first and then shifted; letters and
// ASCII symbols use keysyms equal to their character codes.
std::vector<KeymapEntry> fakeUsKeymap()
{
    return {
        {23, {kTab, 0xfe20, 0, 0}},   {36, {kReturn, 0, 0, 0}}, {50, {kShiftL, 0, 0, 0}},
        {64, {kAltL, 0xffe7, 0, 0}},  {65, {' ', 0, 0, 0}},     {10, {'1', '!', 0, 0}},
        {11, {'2', '@', 0, 0}},       {38, {'a', 'A', 0, 0}},   {29, {'y', 'Y', 0, 0}},
        {52, {'z', 'Z', 0, 0}},       {47, {';', ':', 0, 0}},   {49, {'`', '~', 0, 0}},
        {87, {0xff9c, 0xffb1, 0, 0}}, // keypad 1: no virtual key, never used for '1'
    };
}

// German: Y and Z swapped, '@' on AltGr+Q, 'ö' where the US layout has ';', '^' where it has '`'.
std::vector<KeymapEntry> fakeGermanKeymap()
{
    // In the German map, '@' and '|' sit in the third keysym slot, with nothing in the first two.
    return {
        {23, {kTab, 0xfe20, 0, 0}}, {50, {kShiftL, 0, 0, 0}},   {10, {'1', '!', 0, 0}},
        {24, {'q', 'Q', '@', 0}},   {29, {'z', 'Z', 0, 0}},     {52, {'y', 'Y', 0, 0}},
        {47, {0xf6, 0xd6, 0, 0}},   {49, {0xfe52, 0xb0, 0, 0}}, {94, {'<', '>', '|', 0}},
    };
}

TEST(KeyfeedVirtualKeyMap, ScansAndMapsKeysOfAUsKeymap)
{
    // Bytes get their virtual key from the keysym alone. Tab and Return come from their function
    // keysyms, and 'b', which no entry holds, gets -1.
    const VirtualKeyMap map(fakeUsKeymap());
    const std::vector<std::pair<unsigned char, std::int16_t>> scans = {
        {'a', 0x41},  {'A', 0x141}, {'y', 0x59},  {'Z', 0x15A}, {'1', 0x31}, {'!', 0x131},
        {'@', 0x132}, {';', 0xBA},  {':', 0x1BA}, {'~', 0x1C0}, {' ', 0x20}, {'\t', 0x09},
        {'\r', 0x0D}, {'b', -1},    {0xE9, -1},   {0x81, -1},   {0x00, -1},
    };
    for (const auto &[byte, expected] : scans)
        EXPECT_EQ(map.scan(byte), expected) << "byte " << int(byte);
    // keycode maps a virtual key back to the evdev keycode that carries it, or 0 when no key does.
    const std::vector<std::pair<std::uint16_t, unsigned>> keycodes = {
        {kVkTab, 23}, {kVkReturn, 36}, {kVkShift, 50}, {kVkMenu, 64}, {0x41, 38}, {0x59, 29},
        {0x5A, 52},   {0x31, 10},      {0xBA, 47},     {0xFF, 0},     {0x42, 0},
    };
    for (const auto &[virtualKey, keycode] : keycodes)
        EXPECT_EQ(map.keycode(virtualKey), keycode) << "virtual key " << virtualKey;
}

TEST(KeyfeedVirtualKeyMap, FollowsTheLayoutRatherThanThePosition)
{
    const VirtualKeyMap map(fakeGermanKeymap());
    // 'z' sits on keycode 29 in this map, yet it still gets 0x5A, the code of its letter; mapping
    // back gives keycode 29 rather than US position 52.
    EXPECT_EQ(map.scan('z'), 0x5A);
    EXPECT_EQ(map.keycode(0x5A), 29u);
    EXPECT_EQ(map.keycode(0x59), 52u);
    // The 'ö' keysym 0xf6 and the 'Ö' keysym 0xd6 are looked up by the same byte values in the
    // ANSI code page; both sit on keycode 47.
    EXPECT_EQ(map.scan(0xF6), 0xBA);  // 'ö' in the ANSI code page
    EXPECT_EQ(map.scan(0xD6), 0x1BA); // 'Ö'
    EXPECT_EQ(map.scan(0xB0), 0x1C0); // '°'
    // Needs AltGr: Ctrl+Alt in the shift state, which the typing does not honour.
    EXPECT_EQ(map.scan('@'), 0x651);
    EXPECT_EQ(map.scan('|'), 0x6E2);
    // '<' and '|' share keycode 94, so '<' gets the same 0xE2 without any shift bits.
    EXPECT_EQ(map.scan('<'), 0xE2);
}

TEST(KeyfeedVirtualKeyMap, KeysDisplacedByTheLayoutStillGetTheirOwnCode)
{
    // AZERTY-like: 'm' sits where the US layout has ';', and ',' where it has 'm'.
    const VirtualKeyMap map({{47, {'m', 'M', 0, 0}}, {58, {',', '?', 0, 0}}, {38, {'q', 'Q', 0, 0}}});
    // 'm' gets 0x4D from its letter, even though it sits where the US layout has ';'.
    EXPECT_EQ(map.scan('m'), 0x4D);
    // ',' sits where the US layout has 'm'. It must not take 0x4D, which already belongs to 'm',
    // yet whatever code it gets must still map back to keycode 58.
    const std::int16_t comma = map.scan(',');
    ASSERT_NE(comma, -1);
    EXPECT_NE(comma & 0xFF, 0x4D);
    EXPECT_EQ(map.keycode(static_cast<std::uint16_t>(comma & 0xFF)), 58u);
    EXPECT_EQ(map.keycode(0x4D), 47u);
}

TEST(KeyfeedVirtualKeyMap, AnsiCodePageIsWindows1252)
{
    // The expected values follow Windows-1252. 0x80 is the euro sign U+20AC, and 0x9F is U+0178.
    // 0x81 is unassigned, so it gives 0. 0xE9 is the same as in Latin-1.
    EXPECT_EQ(ansiToUnicode('A'), 0x41u);
    EXPECT_EQ(ansiToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(ansiToUnicode(0x9F), 0x178u);
    EXPECT_EQ(ansiToUnicode(0x81), 0u);
    EXPECT_EQ(ansiToUnicode(0xE9), 0xE9u);
}

#endif

} // namespace
