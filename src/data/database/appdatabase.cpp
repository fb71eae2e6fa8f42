/*
 * Runs jobs against one connection that is used on a worker thread, and brings their outcome back
 * through queued calls. submit() posts a job to the worker; when it has run, the tables it wrote
 * are announced on this object's thread, and only then is the job's callback called. Jobs run one
 * at a time in the order they were posted, so close() waits behind those already queued before it
 * stops the thread.
 */
#include "appdatabase.h"

#include "core/errors/databaseexception.h"
#include "schema.h"
#include "schemamigrator.h"

#include <QMetaObject>
#include <QPointer>

#include <sqlite3.h>

// Lives on the worker thread and owns the connection there.
class AppDatabase::Worker : public QObject {
public:
    explicit Worker(const QString& path)
        : m_connection(path)
    {
        m_connection.setOpenAction(&SchemaMigrator::prepare);
        m_connection.setDeleteReach(&Schema::deleteReach);
    }

    Connection& connection() { return m_connection; }

private:
    Connection m_connection;
};

AppDatabase::AppDatabase(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_worker(new Worker(path))
    , m_checkpointer(path)
{
    m_thread.setObjectName(QStringLiteral("database"));
    // Calls invoked on the worker object run on this thread from here on, which is what keeps the
    // connection on it.
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AppDatabase::~AppDatabase()
{
    close();
}

QCoro::Task<void> AppDatabase::open()
{
    auto nothing = [](Connection&) {};
    co_await run(nothing);
}

void AppDatabase::close()
{
    if (m_closed)
        return;
    // Set before the shutdown steps, so new detached jobs and checkpoint requests are turned away;
    // a second close(), such as the destructor's, returns above.
    m_closed = true;
    // The checkpointer's connection first: the last connection to close copies what is left of
    // the log into the file and removes it.
    m_checkpointer.stop();
    // Blocks until the worker gets to it, so calling close() from the worker thread itself would
    // deadlock.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->connection().close(); },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

std::exception_ptr AppDatabase::closedError()
{
    return std::make_exception_ptr(DatabaseException(
        SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("The database has been closed")));
}

void AppDatabase::checkpointInBackground()
{
    if (!m_closed)
        m_checkpointer.request();
}

QCoro::Task<void> AppDatabase::checkpointSettled()
{
    co_await m_checkpointer.settled();
}

void AppDatabase::runDetached(
    QObject* context, std::function<void(Connection&)> job, std::function<void()> done)
{
    // The job is dropped, and its callback is never called.
    if (m_closed)
        return;
    submit(context, std::move(job), std::move(done));
}

void AppDatabase::submit(
    QObject* context, std::function<void(Connection&)> job, std::function<void()> done)
{
    // Becomes null if the context is destroyed meanwhile: the callback is then skipped, but the
    // change is still announced.
    QPointer<QObject> receiver(context);
    QMetaObject::invokeMethod(
        m_worker,
        [this, worker = m_worker, receiver, job = std::move(job), done = std::move(done)] {
            job(worker->connection());
            // Taken right after the job, before the next one can add its own tables.
            const QSet<QString> written = worker->connection().takeCommittedWrites();
            QMetaObject::invokeMethod(
                this,
                [this, written, receiver, done] {
                    if (!written.isEmpty())
                        emit tablesChanged(written);
                    if (receiver == this) {
                        done();
                    } else if (receiver) {
                        // Hop to the receiver's own thread (the same one in practice).
                        QMetaObject::invokeMethod(receiver.data(), done, Qt::AutoConnection);
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
