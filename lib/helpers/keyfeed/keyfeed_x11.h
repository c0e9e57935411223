#pragma once

// What VkKeyScanA and virtual-key codes mean on an X11 keyboard. Windows names keys by
// virtual-key codes; X names them by keycodes with up to four levels of keysyms. The map
// below gives every key of the main block a virtual-key code (letters by the letter they
// type, the rest by their position, as Windows does for its own layouts), so that the
// byte-by-byte typing code is the same on both systems.

#include <array>
#include <cstdint>
#include <vector>

namespace keyfeed {

// One key of the X keymap: its keycode and the keysyms of its first four levels in the
// current group (0 where the level has none).
struct KeymapEntry
{
    unsigned keycode;
    std::array<std::uint32_t, 4> keysyms;
};

class VirtualKeyMap
{
public:
    explicit VirtualKeyMap(const std::vector<KeymapEntry> &keys);

    // The keycode of a virtual key; 0 when this keyboard has no such key.
    unsigned keycode(std::uint16_t virtualKey) const;

    // VkKeyScanA: virtual key in the low byte, shift state in the high byte (1 Shift,
    // levels three and four as Ctrl+Alt, i.e. AltGr); -1 when no key types the byte.
    std::int16_t scan(unsigned char byte) const;

private:
    struct Key
    {
        std::uint16_t virtualKey;
        std::array<std::uint32_t, 4> characters;
    };

    std::array<unsigned, 256> _keycodes{};
    std::vector<Key> _keys;
};

// The character of one byte of the ANSI code page of Western Windows (1252); 0 for the
// five bytes it leaves undefined.
std::uint32_t ansiToUnicode(unsigned char byte);

} // namespace keyfeed
