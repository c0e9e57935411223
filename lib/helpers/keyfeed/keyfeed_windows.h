#pragma once

// The keyboard operations of keyfeed and the two platform functions they stand on.
// The operations are the same code everywhere; the two platform functions are bound to
// user32.dll on Windows (keyfeed_windows.cpp) and to X11/XTest elsewhere (keyfeed_x11.cpp).

#include "keyfeed_records.h"

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace keyfeed {

// The keyboard interface could not be reached (library or function missing, no display).
// The program ends with its message on standard error and a non-zero status.
class KeyInputFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Inserts the records, in order, into the system's input stream as one uninterrupted
// sequence. The number of events the system accepted is not reported.
void sendInput(const std::vector<Input> &records);

// VkKeyScanA for one byte of the ANSI code page on the current keyboard layout.
std::int16_t vkKeyScanA(unsigned char byte);

// Alt+Tab to the previously active window, then 200 ms for the switch to settle.
void switchFocus();

void typeString(std::string_view text);

// Only "tab" and "enter" do anything.
void pressKey(std::string_view key);

void sleepMilliseconds(unsigned milliseconds);

} // namespace keyfeed
