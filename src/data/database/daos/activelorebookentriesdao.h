#pragma once

#include "data/database/tables/activelorebookentriestable.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// Per chat, the lorebook entries that are currently active and for how many more turns
// (their remaining time to live). Lorebook activation keeps at most one row per chat and
// entry: it looks the pair up with getActiveEntry and inserts or refreshes. Every operation is
// a single statement; none opens a transaction. The static methods are the bodies of the
// asynchronous ones.
class ActiveLorebookEntriesDao {
public:
    explicit ActiveLorebookEntriesDao(AppDatabase& database);

    QCoro::Task<QList<db::ActiveLorebookEntry>> getActiveEntriesForChat(qint64 chatId);
    // Throws StateError when the pair has more than one row.
    QCoro::Task<std::optional<db::ActiveLorebookEntry>> getActiveEntry(
        qint64 chatId, qint64 lorebookEntryId);
    QCoro::Task<qint64> insertActiveEntry(db::ActiveLorebookEntriesCompanion entry);
    // Sets the remaining time to live of one row and nothing else.
    QCoro::Task<int> refreshTtl(qint64 id, qint64 ttl);
    // One turn passes for every active entry of the chat.
    QCoro::Task<void> decrementAllTtl(qint64 chatId);
    // Deletes the chat's rows whose time to live has run out (<= 0).
    QCoro::Task<int> removeExpired(qint64 chatId);
    QCoro::Task<int> clearForChat(qint64 chatId);
    // Every chat's rows for the entry (its text changed, so it must match afresh).
    QCoro::Task<int> clearForEntry(qint64 lorebookEntryId);
    // The rows of the lorebook's entries in that chat only.
    QCoro::Task<void> clearForLorebookInChat(qint64 chatId, qint64 lorebookId);

    static QList<db::ActiveLorebookEntry> getActiveEntriesForChat(
        Connection& connection, qint64 chatId);
    static std::optional<db::ActiveLorebookEntry> getActiveEntry(
        Connection& connection, qint64 chatId, qint64 lorebookEntryId);
    static qint64 insertActiveEntry(
        Connection& connection, const db::ActiveLorebookEntriesCompanion& entry);
    static int refreshTtl(Connection& connection, qint64 id, qint64 ttl);
    static void decrementAllTtl(Connection& connection, qint64 chatId);
    static int removeExpired(Connection& connection, qint64 chatId);
    static int clearForChat(Connection& connection, qint64 chatId);
    static int clearForEntry(Connection& connection, qint64 lorebookEntryId);
    static void clearForLorebookInChat(Connection& connection, qint64 chatId, qint64 lorebookId);

private:
    AppDatabase& m_database;
};
