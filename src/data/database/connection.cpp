/*
 * Opens one SQLite handle on first use and runs SQL on it while tracking which tables get written.
 * As SQLite compiles a statement, the authorizer callback fills the two m_preparing sets, which
 * prepare() and the script form of execute() move into the Statement they build. Names passed to
 * noteWrites() wait in m_pendingWrites until statementFinished() finds no transaction open and
 * moves them to m_committedWrites, which takeCommittedWrites() empties. lastInsertRowId() and
 * changes() do not open the file, so they need a handle that is already there.
 */
#include "connection.h"

#include "core/errors/databaseexception.h"

#include <sqlite3.h>

Connection::Connection(QString path)
    : m_path(std::move(path))
{
}

Connection::~Connection()
{
    close();
}

void Connection::ensureOpen()
{
    if (m_handle)
        return;
    // Once, before SQLite initialises itself (afterwards the call is refused and changes
    // nothing). Nothing here reads SQLite's memory statistics or sets a heap limit, and keeping
    // them takes a global lock around every allocation: several per row of a large write.
    static const bool configured [[maybe_unused]]
    = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    const QByteArray file = m_path.toUtf8();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &handle,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still yields a handle. It owns the error text, so text and code are
    // read before it is closed; without a handle only the generic text for rc is left.
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                       : QString::fromUtf8(sqlite3_errstr(rc));
        const int extended = handle ? sqlite3_extended_errcode(handle) : rc;
        sqlite3_close_v2(handle);
        throw DatabaseException(rc & 0xff, extended, message);
    }
    m_handle = handle;
    sqlite3_extended_result_codes(m_handle, 1);
    sqlite3_busy_timeout(m_handle, 5000);
    // Installed before the first statement is compiled, so no write goes unseen. SQLite keeps the
    // raw `this`, which is valid because a Connection cannot be copied or moved.
    sqlite3_set_authorizer(m_handle, &Connection::authorize, this);
    try {
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        if (m_openAction)
            m_openAction(*this);
    } catch (...) {
        // Resets m_handle, so the next ensureOpen() repeats the whole setup instead of accepting a
        // half-prepared database.
        close();
        throw;
    }
    // Whatever the open action wrote is not news to anyone: nobody has watched yet.
    m_pendingWrites.clear();
    m_committedWrites.clear();
    ++m_writeRound;
}

void Connection::close()
{
    if (!m_handle)
        return;
    // With statements still unfinalized, close_v2 postpones the real release until the last of
    // them is gone.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

Statement Connection::prepare(const QString& sql)
{
    ensureOpen();
    // A compilation that failed earlier may have left names behind, which would be credited to
    // this statement.
    m_preparingWrites.clear();
    m_preparingDeletes.clear();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8.constData(), utf8.size(), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throwError(rc);
    }
    return Statement(*this, statement, std::exchange(m_preparingWrites, {}),
        std::exchange(m_preparingDeletes, {}));
}

void Connection::execute(const QString& sql)
{
    ensureOpen();
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    // Each statement runs before the next is compiled, so an INSERT can use a table created
    // earlier in the same text. When one fails, the statements before it stay executed unless a
    // surrounding transaction is rolled back.
    while (tail < end) {
        m_preparingWrites.clear();
        m_preparingDeletes.clear();
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(m_handle, tail, int(end - tail), &raw, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(raw);
            throwError(rc);
        }
        if (!raw)
            break; // only whitespace or comments were left
        Statement statement(*this, raw, std::exchange(m_preparingWrites, {}),
            std::exchange(m_preparingDeletes, {}));
        statement.execute();
    }
}

int Connection::execute(const QString& sql, const QVariantList& arguments)
{
    Statement statement = prepare(sql);
    statement.bindAll(arguments);
    statement.execute();
    return changes();
}

QVariant Connection::selectValue(const QString& sql, const QVariantList& arguments)
{
    Statement statement = prepare(sql);
    statement.bindAll(arguments);
    if (!statement.step())
        return {};
    return statement.value(0);
}

// Opens the file if necessary, while the setter does nothing on a closed connection. The setting
// belongs to the handle and is lost when it closes.
int Connection::autoCheckpointPages()
{
    return selectValue(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt();
}

void Connection::setAutoCheckpointPages(int pages) noexcept
{
    // Only registers SQLite's commit hook; it returns SQLITE_OK whatever it is given.
    if (m_handle)
        sqlite3_wal_autocheckpoint(m_handle, pages);
}

qint64 Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_handle);
}

int Connection::changes() const
{
    return sqlite3_changes(m_handle);
}

bool Connection::inTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle) == 0;
}

QSet<QString> Connection::takeCommittedWrites()
{
    return std::exchange(m_committedWrites, {});
}

void Connection::throwError(int resultCode) const
{
    const int extended = m_handle ? sqlite3_extended_errcode(m_handle) : resultCode;
    const QString message = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                     : QString::fromUtf8(sqlite3_errstr(resultCode));
    // The low byte of an extended code is the primary one: 2067 (unique constraint) & 0xff gives
    // 19 (constraint).
    throw DatabaseException(extended & 0xff, extended, message);
}

void Connection::noteWrites(const QSet<QString>& tables, const QSet<QString>& deletedFrom)
{
    m_pendingWrites.unite(tables);
    if (m_deleteReach) {
        for (const QString& table : deletedFrom)
            m_pendingWrites.unite(m_deleteReach(table));
    }
}

// Inside a transaction the names only pile up; they move at the first call after it has ended. A
// call with nothing pending leaves the round alone, so reads do not advance it.
void Connection::statementFinished()
{
    if (!m_pendingWrites.isEmpty() && !inTransaction()) {
        m_committedWrites.unite(std::exchange(m_pendingWrites, {}));
        ++m_writeRound;
    }
}

void Connection::discardPendingWrites()
{
    m_pendingWrites.clear();
    // Without a new round, a statement that had noted its tables before the discard would not note
    // them again, and its next write would go unannounced.
    ++m_writeRound;
}

// Only listens: a result other than SQLITE_OK would change or refuse the statement being compiled.
// An UPDATE is reported once per column, and the sets absorb the repeats.
int Connection::authorize(
    void* self, int action, const char* first, const char*, const char*, const char*)
{
    auto* connection = static_cast<Connection*>(self);
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
        return SQLITE_OK;
    if (!first || qstrncmp(first, "sqlite_", 7) == 0)
        return SQLITE_OK; // internal bookkeeping such as sqlite_sequence
    const QString table = QString::fromUtf8(first);
    connection->m_preparingWrites.insert(table);
    if (action == SQLITE_DELETE)
        connection->m_preparingDeletes.insert(table);
    return SQLITE_OK;
}
