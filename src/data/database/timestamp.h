#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The text form of every time stamp column.
//
// Every time is written in UTC with milliseconds and a trailing "Z" ("2025-03-01T17:04:05.123Z"),
// whatever zone it was given in. One fixed-width form means that comparing the texts compares
// the instants, so ORDER BY on a time stamp column (and its index) sorts by time, across time
// zone and daylight-saving changes. Inserts fill the time stamp columns themselves for the same
// reason (see TableWriter): SQLite's CURRENT_TIMESTAMP form "2025-03-01 17:04:05" would sort
// before every other text of the same day.
//
// Reading accepts every form a file may hold: that one, local times with an offset
// ("2025-03-01T18:04:05.123 +01:00", converted to local time) and SQLite's default form (UTC).
namespace Timestamp {

QString encode(const QDateTime& time);
// The same text as encode(), as UTF-8 for binding.
QByteArray encodeUtf8(const QDateTime& time);
QString now();

// Returns an invalid QDateTime for text that is not a time stamp.
QDateTime decode(const QString& text);

} // namespace Timestamp
