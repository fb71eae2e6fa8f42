/*
 * Turns time stamps into the text stored in the database and back. Writing goes through one
 * routine that converts to UTC and yields a 24-character text. Reading first tries a
 * digit-by-digit pass over that shape, then falls back to two regular expressions: one finds a
 * trailing offset, the other splits date and time.
 */
#include "timestamp.h"

#include "core/extensions/datetimex.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <optional>

namespace {

const QRegularExpression& offsetPattern()
{
    // Matches only at the end of the text, with an optional space before the sign and optional
    // minutes: " +01:00", "+0100" and "+01" all fit. Built once, on first use.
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
    // Padding before cutting keeps the place value: "5" becomes "500", "05" becomes "050" (50 ms)
    // and "123456" is cut to "123".
    const QString fraction = match.captured(7);
    // Only milliseconds survive in QDateTime; round the fraction down to them.
    const int milliseconds
        = fraction.isEmpty() ? 0 : (fraction + QStringLiteral("00")).left(3).toInt();
    // A group that took no part in the match converts to 0, so a time of "17:04" reads as
    // 17:04:00.000.
    time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(),
        milliseconds);
    return date.isValid() && time.isValid();
}

} // namespace

namespace Timestamp {

QString encode(const QDateTime& time)
{
    return QString::fromLatin1(encodeUtf8(time));
}

QByteArray encodeUtf8(const QDateTime& time)
{
    QByteArray text;
    text.reserve(24);
    // The conversion must come first, because the "Z" added below claims UTC whatever zone the
    // caller used.
    DateTimeX::appendIsoMilliseconds(text, time.toUTC());
    text += 'Z';
    return text;
}

QString now()
{
    return encode(QDateTime::currentDateTimeUtc());
}

namespace {

// Reads "yyyy-MM-ddTHH:mm:ss.zzzZ", the form every write of the app produces, without the
// regular expressions of the general path: lists read thousands of these.
std::optional<QDateTime> decodeOwnForm(const QString& text)
{
    if (text.size() != 24 || text.at(10) != QLatin1Char('T') || text.at(23) != QLatin1Char('Z'))
        return std::nullopt;
    int values[7] = {};
    const int starts[7] = { 0, 5, 8, 11, 14, 17, 20 };
    const int lengths[7] = { 4, 2, 2, 2, 2, 2, 3 };
    for (int field = 0; field < 7; ++field) {
        int value = 0;
        for (int i = 0; i < lengths[field]; ++i) {
            const QChar c = text.at(starts[field] + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        values[field] = value;
    }
    const QDate date(values[0], values[1], values[2]);
    const QTime time(values[3], values[4], values[5], values[6]);
    // Digits in the right places can still name month 13 or hour 25; QDate and QTime reject those.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime decode(const QString& stored)
{
    if (const auto own = decodeOwnForm(stored))
        return *own;

    QString text = stored.trimmed();
    QDate date;
    QTime time;
    const auto offsetMatch = offsetPattern().match(text);
    if (offsetMatch.hasMatch()) {
        const int sign = offsetMatch.captured(1) == QLatin1String("-") ? -1 : 1;
        const int hours = offsetMatch.captured(2).toInt();
        const int minutes = offsetMatch.captured(3).toInt();
        // The match starts at the optional space, so the cut removes it too; the date pattern is
        // anchored at its end and would refuse it.
        if (!parseWallClock(text.left(offsetMatch.capturedStart()), date, time))
            return {};
        // For "-05:30" this gives -(5 * 3600 + 30 * 60) = -19800 seconds east of UTC.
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
