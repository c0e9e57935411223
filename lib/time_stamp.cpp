/*
 * Converts between microseconds since the Unix epoch and the fixed UTC text form; now() formats
 * the system clock. format splits the count into whole days and a remainder with floor division,
 * so times before 1970 still get a time of day in range. parseMicroseconds accepts a wider ISO
 * 8601 shape through one regular expression and rebuilds the count from date, clock fields and an
 * optional offset.
 */
#include "time_stamp.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <chrono>

namespace TimeStamp {

namespace {
constexpr qint64 kMicrosPerDay = 86'400'000'000LL;

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero; this rounds down instead, so floorDiv(-1, kMicrosPerDay)
    // is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
} // namespace

QString now()
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return format(micros);
}

QString format(qint64 microsecondsSinceEpoch)
{
    const qint64 days = floorDiv(microsecondsSinceEpoch, kMicrosPerDay);
    // rest is therefore in [0, kMicrosPerDay). For -1 µs, days is -1 and rest is 86'399'999'999,
    // which formats as 1969-12-31T23:59:59.999999Z.
    qint64 rest = microsecondsSinceEpoch - days * kMicrosPerDay;
    const QDate date = QDate(1970, 1, 1).addDays(days);
    const int hours = static_cast<int>(rest / 3'600'000'000LL);
    rest %= 3'600'000'000LL;
    const int minutes = static_cast<int>(rest / 60'000'000LL);
    rest %= 60'000'000LL;
    const int seconds = static_cast<int>(rest / 1'000'000LL);
    const int micros = static_cast<int>(rest % 1'000'000LL);

    const QLatin1Char zero('0');
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(date.year(), 4, 10, zero)
                      .arg(date.month(), 2, 10, zero)
                      .arg(date.day(), 2, 10, zero)
                      .arg(hours, 2, 10, zero)
                      .arg(minutes, 2, 10, zero)
                      .arg(seconds, 2, 10, zero)
                      .arg(micros / 1000, 3, 10, zero);
    // The sub-millisecond digits are appended only when non-zero, which gives either three or six
    // fraction digits.
    if (micros % 1000 != 0)
        out += QStringLiteral("%1").arg(micros % 1000, 3, 10, zero);
    out += QLatin1Char('Z');
    return out;
}

std::optional<qint64> parseMicroseconds(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    auto number = [&](int group) {
        return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt();
    };
    const int year = number(1);
    const int month = number(2);
    const int day = number(3);
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    qint64 fraction = 0;
    if (match.hasCaptured(7)) {
        // Fraction digits are cut or padded to six: ".5" becomes 500000 µs and ".1234567" becomes
        // 123456.
        const QString digits = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
        fraction = digits.toLongLong();
    }

    // Out-of-range fields roll over (month 13 is January of the next year), as the
    // service's own date type does; only the shape of the text is checked.
    const QDate base = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!base.isValid())
        return std::nullopt;
    // Clock fields are summed as plain microseconds, so an hour of 25 spills into the next day
    // instead of failing.
    const qint64 clock = ((static_cast<qint64>(hour) * 60 + minute) * 60 + second) * 1'000'000LL + fraction;

    if (match.hasCaptured(8)) {
        qint64 offsetMinutes = 0;
        if (match.hasCaptured(9)) {
            offsetMinutes = number(10) * 60 + number(11);
            if (match.captured(9) == QLatin1String("-"))
                offsetMinutes = -offsetMinutes;
        }
        const qint64 days = QDate(1970, 1, 1).daysTo(base);
        // Subtracting the offset gives UTC: 10:00+02:00 yields 08:00Z.
        return days * kMicrosPerDay + clock - offsetMinutes * 60'000'000LL;
    }
    // No zone: local wall-clock time.
    const QDateTime local(base, QTime(0, 0), QTimeZone::systemTimeZone());
    // The zone is resolved only at local midnight of base; the clock time is then added as elapsed
    // microseconds.
    return local.toMSecsSinceEpoch() * 1000 + clock;
}

} // namespace TimeStamp
