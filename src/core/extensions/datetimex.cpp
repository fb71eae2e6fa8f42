/*
 * Turns time stamps into text, either as a rough age for reading or in a fixed-width ISO form.
 */
#include "datetimex.h"

namespace DateTimeX {

namespace {

QString ago(qint64 count, const char* unit)
{
    return QStringLiteral("%1 %2%3 ago")
        .arg(count)
        .arg(QLatin1String(unit), count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString relativeTime(const QDateTime& time, const QDateTime& now)
{
    // Negative when the time lies in the future, which the first test below catches along with any
    // age under a minute.
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return ago(seconds / 60, "minute");
    if (seconds < 86400)
        return ago(seconds / 3600, "hour");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return ago(days, "day");
    if (days < 30)
        return ago(days / 7, "week");
    // A month counts as 30 days and a year as 365, so 364 days give 12 months and 365 give 1 year.
    if (days < 365)
        return ago(days / 30, "month");
    return ago(days / 365, "year");
}

void appendIsoMilliseconds(QByteArray& out, const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    // The buffer below has room for exactly four year digits, so other years and invalid times go
    // through Qt.
    if (date.year() < 1000 || date.year() > 9999 || !clock.isValid()) {
        out += time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
        return;
    }
    char text[23];
    const auto digits = [&text](int at, int value, int count) {
        // Fills from the right and pads with zeros: 7 in three places becomes 007.
        for (int i = count - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    digits(0, date.year(), 4);
    text[4] = '-';
    digits(5, date.month(), 2);
    text[7] = '-';
    digits(8, date.day(), 2);
    text[10] = 'T';
    digits(11, clock.hour(), 2);
    text[13] = ':';
    digits(14, clock.minute(), 2);
    text[16] = ':';
    digits(17, clock.second(), 2);
    text[19] = '.';
    digits(20, clock.msec(), 3);
    out.append(text, sizeof text);
}

} // namespace DateTimeX
