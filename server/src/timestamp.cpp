/*
 * Converts between microseconds since the Unix epoch and ISO 8601 text in UTC, and reads the
 * system clock in that unit. formatTimestamp splits the count into whole days and the time within
 * the day, leaving the calendar date to std::chrono. parseTimestamp walks the text with a small
 * Cursor, checks each field's range, and folds any zone offset back into UTC.
 */
#include "timestamp.h"

#include <chrono>
#include <cstdio>

namespace kelmora::server {

namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Division rounding toward negative infinity rather than toward zero: floorDiv(-1, kMicrosPerDay)
// is -1, not 0, so the microsecond before the epoch falls on the previous day.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

class Cursor
{
public:
    explicit Cursor(std::string_view text)
        : m_text(text)
    {}
    bool atEnd() const { return m_pos == m_text.size(); }
    // Yields '\0' past the end so callers can compare without a bounds check; accept also tests
    // atEnd, so a '\0' inside the text is never mistaken for the end.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool accept(char c)
    {
        if (peek() == c && !atEnd()) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Reads exactly count ASCII digits; with fewer it fails partway, having consumed what it read,
    // which is harmless because every caller then gives up.
    std::optional<int> digits(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (atEnd() || c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
            ++m_pos;
        }
        return value;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

int64_t systemMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string formatTimestamp(int64_t micros)
{
    using namespace std::chrono;
    const int64_t days = floorDiv(micros, kMicrosPerDay);
    // Because days was floored, inDay stays in [0, kMicrosPerDay) even for negative micros.
    const int64_t inDay = micros - days * kMicrosPerDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    const int64_t seconds = inDay / kMicrosPerSecond;
    const int64_t fraction = inDay % kMicrosPerSecond;

    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.",
                          static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()), static_cast<int>(seconds / 3600),
                          static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    // Whole milliseconds print three fraction digits, others six: 2000 micros gives ".002Z", 1500
    // gives ".001500Z".
    if (fraction % 1000 == 0) {
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%03dZ",
                           static_cast<int>(fraction / 1000));
    } else {
        n += std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), "%06dZ",
                           static_cast<int>(fraction));
    }
    return std::string(buffer, static_cast<size_t>(n));
}

// Accepts T, t or a space between date and time, optional seconds, a 1 to 9 digit fraction after
// '.' or ',', and Z, z, a signed hh[:]mm offset, or nothing, which is read as UTC.
std::optional<int64_t> parseTimestamp(std::string_view text)
{
    using namespace std::chrono;
    Cursor in(text);
    const auto y = in.digits(4);
    if (!y || !in.accept('-')) {
        return std::nullopt;
    }
    const auto mo = in.digits(2);
    if (!mo || !in.accept('-')) {
        return std::nullopt;
    }
    const auto d = in.digits(2);
    if (!d || !(in.accept('T') || in.accept('t') || in.accept(' '))) {
        return std::nullopt;
    }
    const auto h = in.digits(2);
    if (!h || !in.accept(':')) {
        return std::nullopt;
    }
    const auto mi = in.digits(2);
    if (!mi) {
        return std::nullopt;
    }
    int sec = 0;
    int64_t fraction = 0;
    if (in.accept(':')) {
        const auto s = in.digits(2);
        if (!s) {
            return std::nullopt;
        }
        sec = *s;
        if (in.accept('.') || in.accept(',')) {
            int count = 0;
            while (!in.atEnd() && in.peek() >= '0' && in.peek() <= '9') {
                // Digits past the sixth are consumed but dropped, truncating to microseconds.
                if (count < 6) {
                    fraction = fraction * 10 + (in.peek() - '0');
                }
                in.accept(in.peek());
                ++count;
            }
            if (count == 0 || count > 9) {
                return std::nullopt;
            }
            // Scales the kept digits to microseconds: ".5" gives 5, then 500000.
            for (int i = count; i < 6; ++i) {
                fraction *= 10;
            }
        }
    }
    int offsetMinutes = 0;
    if (in.accept('Z') || in.accept('z')) {
        // UTC
    } else if (in.peek() == '+' || in.peek() == '-') {
        const int sign = in.peek() == '-' ? -1 : 1;
        in.accept(in.peek());
        const auto oh = in.digits(2);
        if (!oh) {
            return std::nullopt;
        }
        // The offset's colon is optional, so "+0530" and "+05:30" both give 330 minutes.
        in.accept(':');
        const auto om = in.digits(2);
        if (!om || *oh > 23 || *om > 59) {
            return std::nullopt;
        }
        offsetMinutes = sign * (*oh * 60 + *om);
    }
    if (!in.atEnd()) {
        return std::nullopt;
    }

    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // date.ok() refuses days such as February 30; a leap second of 60 is refused too.
    if (!date.ok() || *h > 23 || *mi > 59 || sec > 59) {
        return std::nullopt;
    }
    const int64_t days = sys_days{date}.time_since_epoch().count();
    // Subtracting the offset turns local time into UTC: 10:00+02:00 becomes 08:00; a result below
    // zero or past a day still sums to the right instant.
    const int64_t secondsOfDay = int64_t{*h} * 3600 + int64_t{*mi} * 60 + sec - int64_t{offsetMinutes} * 60;
    return days * kMicrosPerDay + secondsOfDay * kMicrosPerSecond + fraction;
}

} // namespace kelmora::server
