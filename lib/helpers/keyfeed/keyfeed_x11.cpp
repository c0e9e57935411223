#include "keyfeed_x11.h"

#include "keyfeed_windows.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <xkbcommon/xkbcommon.h>

#include <poll.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace keyfeed {

namespace {

constexpr std::uint32_t kKeysymTab = 0xff09;
constexpr std::uint32_t kKeysymReturn = 0xff0d;
constexpr std::uint32_t kKeysymBackSpace = 0xff08;
constexpr std::uint32_t kKeysymEscape = 0xff1b;
constexpr std::uint32_t kKeysymDelete = 0xffff;
constexpr std::uint32_t kKeysymShiftL = 0xffe1;
constexpr std::uint32_t kKeysymAltL = 0xffe9;
constexpr std::uint32_t kKeysymSpace = 0x20;

// Keys named by what they do, wherever they sit.
constexpr std::pair<std::uint32_t, std::uint16_t> kFunctionKeys[] = {
    {kKeysymTab, kVkTab},  {kKeysymReturn, kVkReturn}, {kKeysymBackSpace, 0x08}, {kKeysymEscape, 0x1B},
    {kKeysymDelete, 0x2E}, {kKeysymShiftL, kVkShift},  {kKeysymAltL, kVkMenu},   {kKeysymSpace, 0x20},
};

// The main block by position (evdev keycodes, the same as the older X keycodes there),
// with the virtual keys of the US layout.
constexpr std::pair<unsigned, std::uint16_t> kPositions[] = {
    {10, '1'}, {11, '2'},  {12, '3'},  {13, '4'},  {14, '5'},  {15, '6'},  {16, '7'},  {17, '8'},
    {18, '9'}, {19, '0'},  {20, 0xBD}, {21, 0xBB}, {24, 'Q'},  {25, 'W'},  {26, 'E'},  {27, 'R'},
    {28, 'T'}, {29, 'Y'},  {30, 'U'},  {31, 'I'},  {32, 'O'},  {33, 'P'},  {34, 0xDB}, {35, 0xDD},
    {38, 'A'}, {39, 'S'},  {40, 'D'},  {41, 'F'},  {42, 'G'},  {43, 'H'},  {44, 'J'},  {45, 'K'},
    {46, 'L'}, {47, 0xBA}, {48, 0xDE}, {49, 0xC0}, {51, 0xDC}, {52, 'Z'},  {53, 'X'},  {54, 'C'},
    {55, 'V'}, {56, 'B'},  {57, 'N'},  {58, 'M'},  {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2},
};

// Codes Windows leaves unassigned or to OEM keys, for main-block keys whose usual code
// another key of this layout already took.
constexpr std::uint16_t kSpareVirtualKeys[] = {0x92, 0x93, 0x94, 0x95, 0x96, 0xDF, 0xE1, 0xE3, 0xE4,
                                               0xE6, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
                                               0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0x88, 0x89, 0x8A, 0x8B};

} // namespace

VirtualKeyMap::VirtualKeyMap(const std::vector<KeymapEntry> &keys)
{
    std::vector<std::optional<std::uint16_t>> assigned(keys.size());
    auto assign = [&](std::size_t index, std::uint16_t virtualKey) {
        if (assigned[index] || _keycodes[virtualKey] != 0 || keys[index].keycode == 0)
            return;
        assigned[index] = virtualKey;
        _keycodes[virtualKey] = keys[index].keycode;
    };

    for (std::size_t i = 0; i < keys.size(); ++i) {
        for (const auto &[keysym, virtualKey] : kFunctionKeys) {
            if (keys[i].keysyms[0] == keysym)
                assign(i, virtualKey);
        }
        const std::uint32_t base = keys[i].keysyms[0];
        if (base >= 'a' && base <= 'z')
            assign(i, static_cast<std::uint16_t>(base - 'a' + 'A'));
    }
    std::vector<std::size_t> displaced;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (assigned[i])
            continue;
        for (const auto &[position, virtualKey] : kPositions) {
            if (keys[i].keycode != position)
                continue;
            assign(i, virtualKey);
            if (!assigned[i])
                displaced.push_back(i);
        }
    }
    std::size_t spare = 0;
    for (const std::size_t i : displaced) {
        while (spare < std::size(kSpareVirtualKeys) && !assigned[i])
            assign(i, kSpareVirtualKeys[spare++]);
    }

    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!assigned[i])
            continue;
        Key key{*assigned[i], {}};
        for (std::size_t level = 0; level < 4; ++level)
            key.characters[level] = keys[i].keysyms[level] ? xkb_keysym_to_utf32(keys[i].keysyms[level]) : 0;
        _keys.push_back(key);
    }
}

unsigned VirtualKeyMap::keycode(std::uint16_t virtualKey) const
{
    return virtualKey < _keycodes.size() ? _keycodes[virtualKey] : 0;
}

std::int16_t VirtualKeyMap::scan(unsigned char byte) const
{
    const std::uint32_t character = ansiToUnicode(byte);
    if (character == 0)
        return -1;
    // Plain keys first, then Shift, then the AltGr levels, as a layout's own lookup would.
    constexpr std::uint16_t kShiftStates[4] = {0, 1, 6, 7};
    for (std::size_t level = 0; level < 4; ++level) {
        for (const Key &key : _keys) {
            if (key.characters[level] == character)
                return static_cast<std::int16_t>((kShiftStates[level] << 8) | key.virtualKey);
        }
    }
    return -1;
}

std::uint32_t ansiToUnicode(unsigned char byte)
{
    static constexpr std::uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

namespace {

// On Windows the system itself acts on Alt+Tab while it inserts the burst. On X11 the
// window manager does, as a separate client: the Tab press reaches it through a passive
// grab that ends with the Tab release, and only after handling the press does it grab
// the whole keyboard to watch for the Alt release. An Alt release that comes earlier
// goes to the old window; the window manager then stays in its switching mode and
// swallows the next key (the first Tab). So the Alt release waits until the keyboard is
// grabbed, which the focused window sees as a FocusOut of mode NotifyGrab, or until a
// short time has passed (no window manager, or one without an Alt+Tab binding).
class GrabWatch
{
public:
    explicit GrabWatch(Display *display)
        : _display(display)
    {}

    GrabWatch(const GrabWatch &) = delete;
    GrabWatch &operator=(const GrabWatch &) = delete;

    ~GrabWatch() { stop(); }

    void start()
    {
        int revert = 0;
        Window focus = None;
        XGetInputFocus(_display, &focus, &revert);
        if (focus == None || focus == PointerRoot)
            return;
        _window = focus;
        // Our own selection on the other client's window: it changes nothing for that
        // client. A window gone meanwhile only raises an error the handler ignores.
        XSelectInput(_display, _window, FocusChangeMask);
    }

    void waitUntilGrabbed()
    {
        if (_window == None)
            return;
        XSync(_display, False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxWaitMs);
        for (;;) {
            while (XPending(_display) > 0) {
                XEvent event;
                XNextEvent(_display, &event);
                if (event.type != FocusIn && event.type != FocusOut)
                    continue;
                if (event.xfocus.window != _window)
                    continue;
                if (event.type == FocusOut && event.xfocus.mode == NotifyGrab)
                    _grabbed = true;
                else if (event.type == FocusIn && event.xfocus.mode == NotifyUngrab)
                    _grabbed = false;
            }
            if (_grabbed || std::chrono::steady_clock::now() >= deadline)
                break;
            pollfd descriptor{ConnectionNumber(_display), POLLIN, 0};
            poll(&descriptor, 1, 10);
        }
        stop();
    }

private:
    static constexpr int kMaxWaitMs = 500;

    void stop()
    {
        if (_window == None)
            return;
        XSelectInput(_display, _window, NoEventMask);
        XFlush(_display);
        _window = None;
    }

    Display *_display;
    Window _window = None;
    bool _grabbed = false;
};

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

class X11Keyboard
{
public:
    X11Keyboard()
        : _display(XOpenDisplay(nullptr))
        , _map(_display ? readKeymap(_display) : std::vector<KeymapEntry>{})
    {
        if (!_display)
            throw KeyInputFailure(std::string("cannot open the X display \"") + XDisplayName(nullptr) + "\"");
        XSetErrorHandler(ignoreXError);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(_display, &event, &error, &major, &minor)) {
            XCloseDisplay(_display);
            throw KeyInputFailure("the X server offers no XTEST extension for synthetic key input");
        }
    }

    X11Keyboard(const X11Keyboard &) = delete;
    X11Keyboard &operator=(const X11Keyboard &) = delete;

    ~X11Keyboard() { XCloseDisplay(_display); }

    void send(const std::vector<Input> &records)
    {
        GrabWatch watch(_display);
        bool altDown = false;
        for (const Input &record : records) {
            const bool release = (record.Ki.DwFlags & kKeyEventKeyUp) != 0;
            if (record.Ki.WVk == kVkMenu) {
                if (!release && !altDown)
                    watch.start();
                else if (release && altDown)
                    watch.waitUntilGrabbed();
                altDown = !release;
            }
            // A virtual key this keyboard lacks (0xFF for a byte without a key) has
            // nothing to press.
            const unsigned keycode = _map.keycode(record.Ki.WVk);
            if (keycode != 0)
                XTestFakeKeyEvent(_display, keycode, release ? False : True, CurrentTime);
        }
        XFlush(_display);
    }

    std::int16_t scan(unsigned char byte) const { return _map.scan(byte); }

private:
    static std::vector<KeymapEntry> readKeymap(Display *display)
    {
        XkbStateRec state{};
        XkbGetState(display, XkbUseCoreKbd, &state);
        int minKeycode = 0, maxKeycode = 0;
        XDisplayKeycodes(display, &minKeycode, &maxKeycode);
        std::vector<KeymapEntry> keys;
        for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
            KeymapEntry entry{static_cast<unsigned>(keycode), {}};
            for (int level = 0; level < 4; ++level)
                entry.keysyms[static_cast<std::size_t>(level)] = static_cast<std::uint32_t>(
                    XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), state.group, level));
            keys.push_back(entry);
        }
        return keys;
    }

    Display *_display;
    VirtualKeyMap _map;
};

// Opened on first use, like the library binding on Windows, and kept for the run.
X11Keyboard &keyboard()
{
    static X11Keyboard instance;
    return instance;
}

} // namespace

void sendInput(const std::vector<Input> &records)
{
    keyboard().send(records);
}

std::int16_t vkKeyScanA(unsigned char byte)
{
    return keyboard().scan(byte);
}

} // namespace keyfeed
