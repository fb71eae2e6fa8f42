#include "timestamp.h"

#include "core/errors/invaliddataexception.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString wallClock(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString offsetText(int offsetSeconds)
{
    const int magnitude = std::abs(offsetSeconds);
    QString text = offsetSeconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
    text += twoDigits(magnitude / 3600) + QLatin1Char(':') + twoDigits(magnitude / 60 % 60);
    if (magnitude % 60 != 0)
        text += QLatin1Char(':') + twoDigits(magnitude % 60);
    return text;
}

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
    const bool isUtc = time.timeSpec() == Qt::UTC
        || (time.timeSpec() == Qt::TimeZone && time.timeZone() == QTimeZone::utc());
    if (isUtc)
        return wallClock(time) + QLatin1Char('Z');
    const int offset = time.offsetFromUtc();
    if (offset % 60 != 0) {
        throw InvalidDataException(QString(),
            QStringLiteral("Cannot be mapped to SQL: Invalid UTC offset ") + offsetText(offset));
    }
    return wallClock(time) + QLatin1Char(' ') + offsetText(offset);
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
