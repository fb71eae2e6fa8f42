#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// The time the window's relative times ("5 minutes ago") are read against: one clock for the
// app, ticking on every minute, so a text shown once moves on by itself instead of keeping the
// moment its row was built. Readers take now() when they format and listen to ticked().
class MinuteClock : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDateTime now READ now NOTIFY ticked)

public:
    using TimeSource = std::function<QDateTime()>;

    explicit MinuteClock(QObject* parent = nullptr);

    QDateTime now() const { return m_source(); }
    // Reads the time from `source` from now on (a test's hand-moved time); empty for the
    // system's.
    void setTimeSource(TimeSource source);

    // Tells every reader to read the time again; the clock does so at each full minute.
    void tick();

signals:
    void ticked();

private:
    void waitForNextMinute();

    TimeSource m_source;
    QTimer m_timer;
};
