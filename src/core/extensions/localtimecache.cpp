#include "localtimecache.h"

#include <limits>

namespace {

// Offsets differ by less than a day, so a local reading that far inside a span can only belong
// to it.
constexpr qint64 dayMsecs = 24LL * 60 * 60 * 1000;

} // namespace

bool LocalTimeCache::covers(qint64 utcMsecs, qint64 margin) const
{
    return m_known && utcMsecs - margin >= m_start && utcMsecs + margin < m_end;
}

void LocalTimeCache::learn(qint64 utcMsecs, int offsetSeconds)
{
    if (!m_zoneRead) {
        m_zone = QTimeZone::systemTimeZone();
        m_zoneRead = true;
    }
    m_known = false;
    if (!m_zone.isValid())
        return;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC);
    // Qt's answer is the one that counts; a zone description that disagrees with it is not
    // trusted for any span.
    if (m_zone.offsetFromUtc(at) != offsetSeconds)
        return;
    // A transition exactly at `at` starts this span, so look for the previous one from just
    // after it.
    const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = m_zone.nextTransition(at);
    m_start = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch()
                                       : std::numeric_limits<qint64>::min() / 2;
    m_end = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch()
                                 : std::numeric_limits<qint64>::max() / 2;
    m_offset = offsetSeconds;
    m_known = m_start <= utcMsecs && utcMsecs < m_end;
}

QDateTime LocalTimeCache::toLocal(const QDateTime& time)
{
    if (!time.isValid())
        return time.toLocalTime();
    const qint64 utc = time.toMSecsSinceEpoch();
    if (!covers(utc, 0)) {
        const int offset = time.toLocalTime().offsetFromUtc();
        learn(utc, offset);
        return time.toOffsetFromUtc(offset);
    }
    return time.toOffsetFromUtc(m_offset);
}

QDateTime LocalTimeCache::fromLocal(QDate date, QTime time)
{
    const qint64 reading = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    if (m_known && covers(reading - m_offset * 1000LL, dayMsecs))
        return QDateTime::fromMSecsSinceEpoch(reading - m_offset * 1000LL, Qt::UTC);
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid())
        return local;
    const qint64 utc = local.toMSecsSinceEpoch();
    learn(utc, local.offsetFromUtc());
    return QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
}
