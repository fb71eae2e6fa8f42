#include "transaction.h"

#include "connection.h"

Transaction::Transaction(Connection& connection)
    : m_connection(connection)
{
    m_connection.ensureOpen();
    if (m_connection.inTransaction()) {
        m_savepoint = QStringLiteral("loomwell_sp_%1").arg(m_connection.nextSavepointId());
        m_connection.execute(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        m_connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

Transaction::~Transaction()
{
    if (!m_finished) {
        try {
            rollback();
        } catch (...) {
            // A failed rollback leaves SQLite to roll back on its own when the handle closes.
        }
    }
}

void Transaction::commit()
{
    // Marked finished only after success: a failed COMMIT still rolls back in the destructor.
    if (m_savepoint.isEmpty())
        m_connection.execute(QStringLiteral("COMMIT"));
    else
        m_connection.execute(QStringLiteral("RELEASE ") + m_savepoint);
    m_finished = true;
}

void Transaction::rollback()
{
    m_finished = true;
    if (m_savepoint.isEmpty()) {
        m_connection.discardPendingWrites();
        if (m_connection.inTransaction())
            m_connection.execute(QStringLiteral("ROLLBACK"));
    } else {
        m_connection.execute(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_connection.execute(QStringLiteral("RELEASE ") + m_savepoint);
    }
}
