#pragma once

#include <QDateTime>
#include <QString>

namespace DateTimeX {

// "just now", "1 minute ago", "3 weeks ago", ...: how long before `now` the time `time` was,
// in the largest whole unit. Times in the future read "just now".
QString relativeTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

} // namespace DateTimeX
