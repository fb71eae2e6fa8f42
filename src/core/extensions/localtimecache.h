#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

// Conversions between UTC and the system's local time for a batch of many time stamps (a chat
// file of thousands of messages). Each of Qt's own local-time conversions asks the C library,
// which re-reads the zone file every time; here the offset found by the last such conversion is
// kept together with the span between the zone's transitions around it, and reused for every
// time inside that span. Times outside it, and local readings within a day of a transition
// (where one might be ambiguous or missing), are converted by Qt as before, so the results are
// Qt's own. Make one per batch: a change of the system's zone is noticed by the next batch.
class LocalTimeCache {
public:
    // The same instant with the local offset: its date and time read as the local clock did.
    QDateTime toLocal(const QDateTime& time);
    // The instant the local clock showed `date` and `time`, in UTC; as the instant of
    // QDateTime(date, time, Qt::LocalTime).
    QDateTime fromLocal(QDate date, QTime time);

private:
    // Whether the span known holds `utcMsecs` with `margin` to spare on either side.
    bool covers(qint64 utcMsecs, qint64 margin) const;
    // Keeps the offset Qt found at an instant, and the span of the zone around it.
    void learn(qint64 utcMsecs, int offsetSeconds);

    QTimeZone m_zone;
    bool m_zoneRead = false;
    bool m_known = false;
    qint64 m_start = 0;
    qint64 m_end = 0;
    int m_offset = 0;
};
