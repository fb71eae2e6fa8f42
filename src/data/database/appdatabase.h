#pragma once

#include "connection.h"
#include "walcheckpointer.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one database of the run. A worker thread owns the SQLite connection; every piece of
// database work is a plain synchronous function over that connection, handed to the worker
// and awaited from the UI thread:
//
//     auto body = [id](Connection& c) { return readName(c, id); };
//     const auto name = co_await database.run(body);
//
// Jobs run one at a time in the order they were handed over. The file is opened (and created
// or upgraded) by the first job. After each job, the tables its committed writes touched are
// announced on the UI thread through tablesChanged(), which is what watched queries listen to.
class AppDatabase : public QObject {
    Q_OBJECT

public:
    explicit AppDatabase(const QString& path, QObject* parent = nullptr);
    ~AppDatabase() override;

    QString path() const { return m_path; }

    // `body` is copied before run() first suspends. It must be a named object: GCC 12 destroys
    // a lambda temporary inside a co_await expression twice, so temporaries are refused.
    template <typename Body>
    auto run(Body& body) -> QCoro::Task<std::invoke_result_t<Body&, Connection&>>;
    template <typename Body>
    requires(!std::is_lvalue_reference_v<Body>) void run(Body&& body) = delete;

    // Opens the file now instead of at the first statement. Throws DatabaseOpenException.
    QCoro::Task<void> open();

    // Callback form for objects that outlive no await: runs `job` on the worker, then `done` on
    // the thread of `context`. When `context` is destroyed first, `done` is dropped. After
    // close() the job is not run and `done` is not called.
    void runDetached(
        QObject* context, std::function<void(Connection&)> job, std::function<void()> done);

    // Copies the write-ahead log into the database file beside the worker (see
    // WalCheckpointer), without holding up the jobs handed over after this call. A failure is
    // only logged: the next commit past the automatic threshold tries again.
    void checkpointInBackground();

    // Resumes once the checkpoints asked for so far have finished.
    QCoro::Task<void> checkpointSettled();

    // For a job on the worker that is about to write tens of megabytes: waits until the
    // checkpoint beside it is done. A write transaction that starts while the log is still
    // being copied cannot start the log over, so without this a series of imports would
    // grow the log by the size of each one until the series ends.
    void waitForCheckpoint() { m_checkpointer.waitUntilIdle(); }

    // Closes the connection and stops the worker; waits for the jobs already handed over. Later
    // calls to run() fail. Called by the destructor too; callers still awaiting a job at that
    // point are not resumed, so close only once the work that matters has been awaited.
    void close();

signals:
    void tablesChanged(const QSet<QString>& tables);

private:
    class Worker;
    template <typename Result> struct JobAwaiter;

    static std::exception_ptr closedError();
    // Hands `job` to the worker; `done` runs afterwards on the thread of `context`, after the
    // tables the job wrote have been announced.
    void submit(QObject* context, std::function<void(Connection&)> job, std::function<void()> done);

    QString m_path;
    QThread m_thread;
    Worker* m_worker = nullptr;
    WalCheckpointer m_checkpointer;
    bool m_closed = false;
};

template <typename Result> struct AppDatabase::JobAwaiter {
    AppDatabase* database;
    std::function<Result(Connection&)> body;
    std::conditional_t<std::is_void_v<Result>, std::monostate, std::optional<Result>> result;
    std::exception_ptr error;

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> waiter)
    {
        if (database->m_closed) {
            error = closedError();
            return false; // resume at once with the error
        }
        database->submit(
            database,
            [this](Connection& connection) {
                try {
                    connection.ensureOpen();
                    if constexpr (std::is_void_v<Result>)
                        body(connection);
                    else
                        result.emplace(body(connection));
                } catch (...) {
                    error = std::current_exception();
                }
            },
            [waiter] { waiter.resume(); });
        return true;
    }

    Result await_resume()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*result);
    }
};

template <typename Body>
auto AppDatabase::run(Body& body) -> QCoro::Task<std::invoke_result_t<Body&, Connection&>>
{
    using Result = std::invoke_result_t<Body&, Connection&>;
    // A named awaiter, not a temporary: GCC 12 destroys aggregate temporaries inside co_await
    // expressions twice.
    JobAwaiter<Result> awaiter { this, body, {}, {} };
    if constexpr (std::is_void_v<Result>)
        co_await awaiter;
    else
        co_return co_await awaiter;
}
