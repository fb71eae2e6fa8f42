#include "app/common/minuteclock.h"

namespace {

QDateTime systemTime()
{
    return QDateTime::currentDateTime();
}

} // namespace

MinuteClock::MinuteClock(QObject* parent)
    : QObject(parent)
    , m_source(systemTime)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        tick();
        waitForNextMinute();
    });
    waitForNextMinute();
}

void MinuteClock::setTimeSource(TimeSource source)
{
    m_source = source ? std::move(source) : TimeSource(systemTime);
}

void MinuteClock::tick()
{
    emit ticked();
}

void MinuteClock::waitForNextMinute()
{
    // A fixed 60-second interval drifts from the minute the texts count in; this wakes just
    // after the system clock's next full minute (a moment late rather than early).
    const qint64 intoMinute = QDateTime::currentMSecsSinceEpoch() % 60'000;
    m_timer.start(int(60'000 - intoMinute + 50));
}
