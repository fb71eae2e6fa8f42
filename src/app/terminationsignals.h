#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

// SIGTERM and SIGINT (a logout, Ctrl+C in a terminal) delivered as a Qt signal on the event
// loop, so that the app can end them as a normal quit instead of dying where it stands. A signal
// handler may do almost nothing safely: it writes the signal's number into a socket pair, and a
// notifier on the other end emits received(). One instance at a time per process; the handlers
// that were there before come back when it goes. While another instance has them, a new one
// does nothing.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPending();

    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousTerminate { };
    struct sigaction m_previousInterrupt { };
};
