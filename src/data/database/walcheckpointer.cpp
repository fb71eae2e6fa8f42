#include "walcheckpointer.h"

#include "connection.h"
#include "core/utils/logger.h"

#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

const Logger logger("WalCheckpointer");

} // namespace

class WalCheckpointer::Worker : public QObject {
public:
    explicit Worker(const QString& path)
        : m_connection(path)
    {
    }

    // True when a new checkpoint has to be queued: none waits to start. A request made once
    // the queued one has started queues a new one, for the frames written since.
    bool markQueued()
    {
        const std::lock_guard lock(m_mutex);
        return !std::exchange(m_queued, true);
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_queued && !m_running; });
    }

    void checkpoint()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queued = false;
            m_running = true;
        }
        run();
        {
            const std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_idle.notify_all();
    }

    void close() { m_connection.close(); }

private:
    void run()
    {
        try {
            if (!m_opened) {
                m_connection.ensureOpen();
                // Syncs the log before copying it and the file afterwards, whatever the commits
                // that wrote the log were allowed to skip.
                m_connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
                m_opened = true;
            }
            // PASSIVE: copies what it can without waiting for the worker's transaction.
            m_connection.execute(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        } catch (const std::exception& error) {
            logger.warning(QStringLiteral("Checkpoint failed: ") + QString::fromUtf8(error.what()));
        }
    }

    Connection m_connection;
    bool m_opened = false;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_queued = false;
    bool m_running = false;
};

WalCheckpointer::WalCheckpointer(const QString& path, QObject* parent)
    : QObject(parent)
    , m_worker(new Worker(path))
{
    m_thread.setObjectName(QStringLiteral("checkpoint"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

WalCheckpointer::~WalCheckpointer()
{
    stop();
}

void WalCheckpointer::request()
{
    if (m_stopped || !m_worker->markQueued())
        return;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->checkpoint(); });
}

QCoro::Task<void> WalCheckpointer::settled()
{
    if (m_stopped)
        co_return;
    // The thread's queue runs in order: once this empty step ran, so had every checkpoint
    // handed over before it.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QMetaObject::invokeMethod(m_worker, [promise] { promise->finish(); });
    co_await done;
}

void WalCheckpointer::waitUntilIdle()
{
    m_worker->waitUntilIdle();
}

void WalCheckpointer::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}
