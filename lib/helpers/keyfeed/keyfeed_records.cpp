#include "keyfeed_records.h"

#include <utility>

namespace keyfeed {

std::vector<Input> switchFocusRecords()
{
    return {keyRecord(kVkMenu, 0), keyRecord(kVkTab, 0), keyRecord(kVkTab, kKeyEventKeyUp),
            keyRecord(kVkMenu, kKeyEventKeyUp)};
}

std::vector<Input> pressKeyRecords(std::string_view key)
{
    std::uint16_t virtualKey = 0;
    if (key == "tab")
        virtualKey = kVkTab;
    else if (key == "enter")
        virtualKey = kVkReturn;
    else
        return {};
    return {keyRecord(virtualKey, 0), keyRecord(virtualKey, kKeyEventKeyUp)};
}

std::vector<Input> typeStringRecords(std::string_view text, const KeyScan &scan)
{
    std::vector<Input> records;
    records.reserve(text.size() * 4);
    for (const char c : text) {
        const auto result = static_cast<std::uint16_t>(scan(static_cast<unsigned char>(c)));
        const auto virtualKey = static_cast<std::uint16_t>(result & 0xFF);
        // A byte without a key scans as -1, whose Shift bit is set too: it becomes
        // Shift, key 0xFF, Shift, as on the system this program was made for.
        const bool shift = (result & 0x100) != 0;
        if (shift)
            records.push_back(kShiftPressed);
        records.push_back(keyRecord(virtualKey, 0));
        records.push_back(keyRecord(virtualKey, kKeyEventKeyUp));
        if (shift)
            records.push_back(kShiftReleased);
    }
    return records;
}

LineReader::LineReader(Source source)
    : _source(std::move(source))
{}

bool LineReader::fill()
{
    // Consumed lines are dropped only here, so that reading many short lines costs no
    // more than reading the bytes once.
    _pending.erase(0, _begin);
    _begin = 0;
    char chunk[4096];
    const std::size_t n = _source(chunk, sizeof chunk);
    if (n == 0 || n > sizeof chunk) {
        _ended = true;
        return false;
    }
    _pending.append(chunk, n);
    return true;
}

bool LineReader::next(std::string &line)
{
    if (_stopped)
        return false;
    std::size_t searched = 0;
    for (;;) {
        const std::size_t end = _pending.find('\n', _begin + searched);
        const std::size_t length = (end == std::string::npos ? _pending.size() : end) - _begin;
        // The line feed has to fit within the limit as well.
        if (length >= kMaxLineBytes) {
            _stopped = true;
            _pending.clear();
            _begin = 0;
            return false;
        }
        if (end != std::string::npos || (_ended && length > 0)) {
            line.assign(_pending, _begin, length);
            _begin = end == std::string::npos ? _pending.size() : end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        if (_ended) {
            _stopped = true;
            return false;
        }
        searched = length;
        fill();
    }
}

Credentials readCredentials(LineReader &reader)
{
    Credentials credentials;
    if (!reader.next(credentials.userName))
        credentials.userName.clear();
    if (!reader.next(credentials.password))
        credentials.password.clear();
    return credentials;
}

} // namespace keyfeed
