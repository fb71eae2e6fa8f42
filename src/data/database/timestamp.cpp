#include "timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QRegularExpression& offsetPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"( ?([-+])(\d\d)(?::?(\d\d))?$)"));
    return pattern;
}

const QRegularExpression& dateTimePattern()
{
    // Date, then a T or space, then the time with optional seconds and fraction.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)?$)"));
    return pattern;
}

// Parses the wall-clock part; the caller attaches the zone.
bool parseWallClock(const QString& text, QDate& date, QTime& time)
{
    const auto match = dateTimePattern().match(text);
    if (!match.hasMatch())
        return false;
    date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QString fraction = match.captured(7);
    // Only milliseconds survive in QDateTime; round the fraction down to them.
    const int milliseconds
        = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
        milliseconds);
    return date.isValid() && time.isValid();
}

} // namespace

namespace Timestamp {

QString encode(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString now()
{
    return encode(QDateTime::currentDateTimeUtc());
}

QDateTime decode(const QString& stored)
{
    QString text = stored.trimmed();
    QDate date;
    QTime time;
    const auto offsetMatch = offsetPattern().match(text);
    if (offsetMatch.hasMatch()) {
        const int sign = offsetMatch.captured(1) == QLatin1String("-") ? -1 : 1;
        const int hours = offsetMatch.captured(2).toInt();
        const int minutes = offsetMatch.captured(3).toInt();
        if (!parseWallClock(text.left(offsetMatch.capturedStart()), date, time))
            return {};
        const QDateTime withOffset(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
        return withOffset.toLocalTime();
    }
    if (text.endsWith(QLatin1Char('Z')) || text.endsWith(QLatin1Char('z')))
        text.chop(1);
    if (!parseWallClock(text, date, time))
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace Timestamp
