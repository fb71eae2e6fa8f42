#include "walcheckpointer.h"

#include "connection.h"
#include "core/utils/logger.h"

#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <qcoro/qcorofuture.h>

#include <atomic>
#include <memory>

namespace {

const Logger logger("WalCheckpointer");

} // namespace

class WalCheckpointer::Worker : public QObject {
public:
    explicit Worker(const QString& path)
        : m_connection(path)
    {
    }

    // Set on the caller's thread; cleared by the checkpoint as it starts, so a request made
    // after that point queues a new one for the frames written since.
    std::atomic_bool pending = false;

    void checkpoint()
    {
        pending = false;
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

    void close() { m_connection.close(); }

private:
    Connection m_connection;
    bool m_opened = false;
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
    if (m_stopped || m_worker->pending.exchange(true))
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
