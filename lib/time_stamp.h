#pragma once

#include <QString>

#include <optional>

// Time stamps as the vault stores and exchanges them: UTC, ISO 8601, three fraction
// digits, or six when the microseconds are not zero, and "Z"
// (2024-03-05T14:07:09.123Z, 2024-03-05T14:07:09.123456Z). Synchronisation compares
// them as text, so the form must never vary.
namespace TimeStamp {

// The current time.
QString now();

// Microseconds since 1970-01-01T00:00:00Z → stored form.
QString format(qint64 microsecondsSinceEpoch);

// Parses an ISO 8601 date-time the way the synchronisation reads times from the sync
// service: "YYYY-MM-DD", optionally followed by "T" or " " and HH[:MM[:SS[.fraction]]],
// optionally followed by "Z" or a ±HH[:MM] offset; without a zone the time is local.
// Digits beyond microseconds are dropped. Returns microseconds since the epoch, or
// nothing when the text is not such a date-time.
std::optional<qint64> parseMicroseconds(const QString &text);

} // namespace TimeStamp
