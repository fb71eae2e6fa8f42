#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace DateTimeX {

// "just now", "1 minute ago", "3 weeks ago", ...: how long before `now` the time `time` was,
// in the largest whole unit. Times in the future read "just now".
QString relativeTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// Appends the date and time as written, in no other zone, as "yyyy-MM-ddTHH:mm:ss.zzz" (the
// same text as QDateTime::toString with that format). Written by hand for the years 1000 to
// 9999, which is what a chat file or the database holds thousands of.
void appendIsoMilliseconds(QByteArray& out, const QDateTime& time);

} // namespace DateTimeX
