#pragma once

#include "statement.h"

#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>

struct sqlite3;

// The SQLite handle and everything that runs on it. A Connection lives on the database worker
// thread and is used by one job at a time; nothing here is thread-safe.
//
// It keeps track of the tables each statement writes (seen by SQLite's authorizer while the
// statement is prepared, plus the tables a delete reaches through ON DELETE actions) and hands
// out the set once the write has been committed, so watched queries re-run only on real changes.
class Connection {
public:
    // Runs right after the raw handle has been opened; throwing closes the handle again.
    using OpenAction = std::function<void(Connection&)>;
    // Tables whose rows change when a row of the given table is deleted.
    using DeleteReach = std::function<QSet<QString>(const QString& table)>;

    explicit Connection(QString path);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    void setOpenAction(OpenAction action) { m_openAction = std::move(action); }
    void setDeleteReach(DeleteReach reach) { m_deleteReach = std::move(reach); }

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_handle != nullptr; }
    // Opens the file on first use. Every open switches foreign keys on before anything else.
    void ensureOpen();
    void close();
    sqlite3* handle() const { return m_handle; }

    Statement prepare(const QString& sql);
    // Runs one or more statements without parameters (schema work, pragmas).
    void execute(const QString& sql);
    // Runs one statement with positional parameters and returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& arguments);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& arguments = {});

    // The log size, in pages, past which a commit also copies the log into the database file
    // (0: never). Setting it cannot fail.
    int autoCheckpointPages();
    void setAutoCheckpointPages(int pages) noexcept;

    qint64 lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;

    // A fresh name for each nested transaction scope on this connection.
    int nextSavepointId() { return ++m_savepoints; }

    // The tables written by transactions committed since the last call.
    QSet<QString> takeCommittedWrites();

    // Used by Statement and Transaction.
    [[noreturn]] void throwError(int resultCode) const;
    void noteWrites(const QSet<QString>& tables, const QSet<QString>& deletedFrom);
    // Changes whenever the noted writes are committed or discarded: a statement run again in
    // the same round has nothing new to note (thousands of rows in one transaction).
    quint64 writeRound() const { return m_writeRound; }
    void statementFinished();
    void discardPendingWrites();

private:
    static int authorize(void* self, int action, const char* first, const char* second,
        const char* database, const char* trigger);

    QString m_path;
    sqlite3* m_handle = nullptr;
    OpenAction m_openAction;
    DeleteReach m_deleteReach;
    QSet<QString> m_preparingWrites;
    QSet<QString> m_preparingDeletes;
    QSet<QString> m_pendingWrites;
    QSet<QString> m_committedWrites;
    quint64 m_writeRound = 1;
    int m_savepoints = 0;
};
