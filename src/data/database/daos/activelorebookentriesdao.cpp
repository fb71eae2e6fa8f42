/*
 * Stores, counts down and deletes the rows of active_lorebook_entries. A row lives by its
 * remaining_ttl: insertActiveEntry() creates it, refreshTtl() overwrites the value,
 * decrementAllTtl() lowers it and removeExpired() deletes what has reached zero or less. Counting
 * down deletes nothing by itself, so an expired row stays readable until removeExpired() runs. The
 * asynchronous methods wrap the static overloads in a lambda and await it through
 * AppDatabase::run().
 */
#include "activelorebookentriesdao.h"

#include "core/errors/stateerror.h"
#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/tablewriter.h"

// Keeps only a reference, so the database must outlive this object.
ActiveLorebookEntriesDao::ActiveLorebookEntriesDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<db::ActiveLorebookEntry>> ActiveLorebookEntriesDao::getActiveEntriesForChat(
    qint64 chatId)
{
    // The Connection argument is what selects the static overload instead of this method.
    auto body = [chatId](Connection& c) { return getActiveEntriesForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<std::optional<db::ActiveLorebookEntry>> ActiveLorebookEntriesDao::getActiveEntry(
    qint64 chatId, qint64 lorebookEntryId)
{
    auto body = [chatId, lorebookEntryId](
                    Connection& c) { return getActiveEntry(c, chatId, lorebookEntryId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> ActiveLorebookEntriesDao::insertActiveEntry(
    db::ActiveLorebookEntriesCompanion entry)
{
    // The record is copied into the lambda, and run() copies the lambda in turn, so the worker
    // reads nothing that belongs to the caller.
    auto body = [entry](Connection& c) { return insertActiveEntry(c, entry); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ActiveLorebookEntriesDao::refreshTtl(qint64 id, qint64 ttl)
{
    auto body = [id, ttl](Connection& c) { return refreshTtl(c, id, ttl); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> ActiveLorebookEntriesDao::decrementAllTtl(qint64 chatId)
{
    auto body = [chatId](Connection& c) { decrementAllTtl(c, chatId); };
    // Awaited even without a result: an exception from the worker is rethrown here, and the
    // countdown is finished before the caller goes on.
    co_await m_database.run(body);
}

QCoro::Task<int> ActiveLorebookEntriesDao::removeExpired(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return removeExpired(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ActiveLorebookEntriesDao::clearForChat(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return clearForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ActiveLorebookEntriesDao::clearForEntry(qint64 lorebookEntryId)
{
    auto body = [lorebookEntryId](Connection& c) { return clearForEntry(c, lorebookEntryId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> ActiveLorebookEntriesDao::clearForLorebookInChat(qint64 chatId, qint64 lorebookId)
{
    auto body
        = [chatId, lorebookId](Connection& c) { clearForLorebookInChat(c, chatId, lorebookId); };
    co_await m_database.run(body);
}

QList<db::ActiveLorebookEntry> ActiveLorebookEntriesDao::getActiveEntriesForChat(
    Connection& connection, qint64 chatId)
{
    // SQLite promises no order without ORDER BY; sorting by id keeps the list stable between
    // reads.
    return DaoSupport::selectRows<db::ActiveLorebookEntry>(connection,
        QStringLiteral("SELECT * FROM active_lorebook_entries WHERE chat_id = ? ORDER BY id"),
        { chatId });
}

std::optional<db::ActiveLorebookEntry> ActiveLorebookEntriesDao::getActiveEntry(
    Connection& connection, qint64 chatId, qint64 lorebookEntryId)
{
    // Two rows can be read at most: that is enough to tell "one" from "more than one".
    const auto rows = DaoSupport::selectRows<db::ActiveLorebookEntry>(connection,
        QStringLiteral("SELECT * FROM active_lorebook_entries "
                       "WHERE chat_id = ? AND lorebook_entry_id = ? LIMIT 2"),
        { chatId, lorebookEntryId });
    // Picking one of several rows would hide the duplicate: a caller could refresh that row by id
    // while its twin kept counting down.
    if (rows.size() > 1) {
        throw StateError(
            QStringLiteral("Chat %1 has more than one active row for lorebook entry %2")
                .arg(chatId)
                .arg(lorebookEntryId));
    }
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

qint64 ActiveLorebookEntriesDao::insertActiveEntry(
    Connection& connection, const db::ActiveLorebookEntriesCompanion& entry)
{
    // Does not look for an existing row of the pair itself; that is up to the caller, since two
    // rows make getActiveEntry() throw.
    return TableWriter::insert(connection, QStringLiteral("active_lorebook_entries"), entry);
}

int ActiveLorebookEntriesDao::refreshTtl(Connection& connection, qint64 id, qint64 ttl)
{
    // Values bind by position, so ttl comes before id, the reverse of the parameter order. Both
    // are qint64, so a swap would compile unnoticed. The value replaces the old one rather than
    // adding to it, and the result is 0 when the row is gone.
    return connection.execute(
        QStringLiteral("UPDATE active_lorebook_entries SET remaining_ttl = ? WHERE id = ?"),
        { ttl, id });
}

void ActiveLorebookEntriesDao::decrementAllTtl(Connection& connection, qint64 chatId)
{
    // The subtraction happens inside SQLite, so no value read earlier can be written back stale.
    // There is no lower bound: rows at 2, 1 and 0 become 1, 0 and -1.
    connection.execute(QStringLiteral("UPDATE active_lorebook_entries "
                                      "SET remaining_ttl = remaining_ttl - 1 WHERE chat_id = ?"),
        { chatId });
}

int ActiveLorebookEntriesDao::removeExpired(Connection& connection, qint64 chatId)
{
    // Uses <= because a row can drop below zero when several countdowns pass before a cleanup. A
    // row set to 3 survives two countdowns (2, 1) and is removed after the third (0).
    return connection.execute(QStringLiteral("DELETE FROM active_lorebook_entries "
                                             "WHERE chat_id = ? AND remaining_ttl <= 0"),
        { chatId });
}

int ActiveLorebookEntriesDao::clearForChat(Connection& connection, qint64 chatId)
{
    return connection.execute(
        QStringLiteral("DELETE FROM active_lorebook_entries WHERE chat_id = ?"), { chatId });
}

int ActiveLorebookEntriesDao::clearForEntry(Connection& connection, qint64 lorebookEntryId)
{
    return connection.execute(
        QStringLiteral("DELETE FROM active_lorebook_entries WHERE lorebook_entry_id = ?"),
        { lorebookEntryId });
}

void ActiveLorebookEntriesDao::clearForLorebookInChat(
    Connection& connection, qint64 chatId, qint64 lorebookId)
{
    // The subquery finds the entries through lorebook_entries, so this must run while they still
    // exist there; once they are deleted it matches nothing. The number of rows removed is not
    // reported.
    connection.execute(QStringLiteral("DELETE FROM active_lorebook_entries WHERE chat_id = ? "
                                      "AND lorebook_entry_id IN "
                                      "(SELECT id FROM lorebook_entries WHERE lorebook_id = ?)"),
        { chatId, lorebookId });
}
