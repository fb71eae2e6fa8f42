#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <qcoro/qcorotask.h>

// Copies the write-ahead log into the database file on a thread and a connection of its own,
// so that the copy (tens of megabytes after an import, with a sync of the log and one of the
// file) never holds up the database worker: with a log, SQLite lets a checkpoint run beside a
// writer. The worker's own automatic checkpoint stays as it is; when both meet, one of them
// simply leaves the copy to the other.
class WalCheckpointer : public QObject {
    Q_OBJECT

public:
    explicit WalCheckpointer(const QString& path, QObject* parent = nullptr);
    ~WalCheckpointer() override;

    // Asks for a checkpoint; a request made while an earlier one still waits to start joins it.
    // A failure is only logged: the next checkpoint copies what this one left.
    void request();

    // Resumes once every checkpoint requested before the call has finished.
    QCoro::Task<void> settled();

    // Blocks the calling thread until no checkpoint is queued or running. Safe from any thread
    // but the checkpoint's own; a checkpoint never waits for anyone, so this cannot deadlock.
    void waitUntilIdle();

    // Waits for a running checkpoint, closes the connection and stops the thread. Requests made
    // afterwards are ignored.
    void stop();

private:
    class Worker;

    QThread m_thread;
    Worker* m_worker = nullptr;
    bool m_stopped = false;
};
