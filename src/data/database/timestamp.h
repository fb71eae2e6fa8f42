#pragma once

#include <QDateTime>
#include <QString>

// The text form of every time stamp column. UTC times end in "Z"; other times are written as
// local wall-clock time followed by a space and the UTC offset ("2025-03-01T18:04:05.123 +01:00").
// Stored texts compare in time order as long as they share a form, which is what the ordering
// of the list queries relies on.
namespace Timestamp {

// Throws InvalidDataException when the offset is not a whole number of minutes.
QString encode(const QDateTime& time);

// Texts with an offset come back as local time; everything else (including SQLite's own
// CURRENT_TIMESTAMP form "2025-03-01 17:04:05") is read as UTC. Returns an invalid QDateTime
// for text that is not a time stamp.
QDateTime decode(const QString& text);

} // namespace Timestamp
