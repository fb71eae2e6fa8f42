/*
 * Stores lorebooks, their entries and their links to chats in three SQLite tables. Each operation
 * has a static body that works on a given Connection; the asynchronous form wraps that body in a
 * lambda and awaits it through AppDatabase::run, while the watch forms hand theirs to watch() with
 * the table it reads. Plain reads go through DaoSupport::selectRows, inserts through TableWriter
 * and updates through DaoSupport::updateById. The one compound write, a lorebook with its entries,
 * runs the single inserts inside a transaction.
 */
#include "lorebooksdao.h"

#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/statement.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"

namespace {

// These names serve the watches and the record writers. The SQL texts below spell the same tables
// out, so a renamed table has to be changed in both places.
const QString lorebooksTable = QStringLiteral("lorebooks");
const QString entriesTable = QStringLiteral("lorebook_entries");

} // namespace

LorebooksDao::LorebooksDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<db::Lorebook>> LorebooksDao::getAllLorebooks()
{
    // The Connection argument selects the static overload, so the lambda needs no `this`. As a
    // named local it lives in the coroutine frame until the awaited run has ended. The other
    // asynchronous forms follow the same pattern, capturing their arguments by value.
    auto body = [](Connection& c) { return getAllLorebooks(c); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::Lorebook>> LorebooksDao::watchAllLorebooks()
{
    // The table list has to name what the query reads: a change elsewhere is no reason to run it
    // again.
    return watch<QList<db::Lorebook>>(
        m_database, { lorebooksTable }, [](Connection& c) { return getAllLorebooks(c); });
}

QCoro::Task<QList<db::Lorebook>> LorebooksDao::getGlobalLorebooks()
{
    auto body = [](Connection& c) { return getGlobalLorebooks(c); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QList<db::Lorebook>> LorebooksDao::getLorebooksForCharacter(qint64 characterId)
{
    auto body = [characterId](Connection& c) { return getLorebooksForCharacter(c, characterId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QList<db::Lorebook>> LorebooksDao::getLorebooksForChat(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getLorebooksForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> LorebooksDao::insertLorebook(db::LorebooksCompanion lorebook)
{
    auto body = [lorebook](Connection& c) { return insertLorebook(c, lorebook); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> LorebooksDao::updateLorebook(db::LorebooksCompanion lorebook)
{
    auto body = [lorebook](Connection& c) { return updateLorebook(c, lorebook); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> LorebooksDao::deleteLorebook(qint64 id)
{
    auto body = [id](Connection& c) { return deleteLorebook(c, id); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QList<db::LorebookEntry>> LorebooksDao::getEntriesForLorebook(qint64 lorebookId)
{
    auto body = [lorebookId](Connection& c) { return getEntriesForLorebook(c, lorebookId); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::LorebookEntry>> LorebooksDao::watchEntriesForLorebook(qint64 lorebookId)
{
    return watch<QList<db::LorebookEntry>>(m_database, { entriesTable },
        [lorebookId](Connection& c) { return getEntriesForLorebook(c, lorebookId); });
}

Watch<QHash<qint64, qint64>> LorebooksDao::watchEntryCounts()
{
    // The counts come from the entries table alone, so that is the table watched here; a new
    // lorebook changes nothing in the result until it has an entry.
    return watch<QHash<qint64, qint64>>(
        m_database, { entriesTable }, [](Connection& c) { return getEntryCounts(c); });
}

QCoro::Task<qint64> LorebooksDao::insertEntry(db::LorebookEntriesCompanion entry)
{
    auto body = [entry](Connection& c) { return insertEntry(c, entry); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> LorebooksDao::insertLorebookWithEntries(
    db::LorebooksCompanion lorebook, QList<db::LorebookEntriesCompanion> entries)
{
    // Both the lorebook and the list are captured by value, so the body works on its own copies
    // when it runs.
    auto body = [lorebook, entries](
                    Connection& c) { return insertLorebookWithEntries(c, lorebook, entries); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> LorebooksDao::updateEntry(db::LorebookEntriesCompanion entry)
{
    auto body = [entry](Connection& c) { return updateEntry(c, entry); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> LorebooksDao::deleteEntry(qint64 entryId)
{
    auto body = [entryId](Connection& c) { return deleteEntry(c, entryId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> LorebooksDao::linkLorebookToChat(qint64 chatId, qint64 lorebookId)
{
    auto body = [chatId, lorebookId](Connection& c) { linkLorebookToChat(c, chatId, lorebookId); };
    co_await m_database.run(body);
}

QCoro::Task<int> LorebooksDao::unlinkLorebookFromChat(qint64 chatId, qint64 lorebookId)
{
    auto body = [chatId, lorebookId](
                    Connection& c) { return unlinkLorebookFromChat(c, chatId, lorebookId); };
    co_return co_await m_database.run(body);
}

QList<db::Lorebook> LorebooksDao::getAllLorebooks(Connection& connection)
{
    return DaoSupport::selectRows<db::Lorebook>(
        connection, QStringLiteral("SELECT * FROM lorebooks ORDER BY id"));
}

QList<db::Lorebook> LorebooksDao::getGlobalLorebooks(Connection& connection)
{
    return DaoSupport::selectRows<db::Lorebook>(
        connection, QStringLiteral("SELECT * FROM lorebooks WHERE is_global = 1 ORDER BY id"));
}

QList<db::Lorebook> LorebooksDao::getLorebooksForCharacter(
    Connection& connection, qint64 characterId)
{
    return DaoSupport::selectRows<db::Lorebook>(connection,
        QStringLiteral("SELECT * FROM lorebooks WHERE character_id = ? ORDER BY id"),
        { characterId });
}

QList<db::Lorebook> LorebooksDao::getLorebooksForChat(Connection& connection, qint64 chatId)
{
    // The inner join lets the link rows alone decide: is_global and character_id are not looked
    // at. The order is that of the lorebook ids, not the order in which the links were made.
    return DaoSupport::selectRows<db::Lorebook>(connection,
        QStringLiteral("SELECT lorebooks.* FROM lorebooks "
                       "INNER JOIN chat_lorebook_links "
                       "ON chat_lorebook_links.lorebook_id = lorebooks.id "
                       "WHERE chat_lorebook_links.chat_id = ? ORDER BY lorebooks.id"),
        { chatId });
}

qint64 LorebooksDao::insertLorebook(Connection& connection, const db::LorebooksCompanion& lorebook)
{
    return TableWriter::insert(connection, lorebooksTable, lorebook);
}

bool LorebooksDao::updateLorebook(Connection& connection, const db::LorebooksCompanion& lorebook)
{
    // False means that no row has the record's id. A record without an id, or one too incomplete
    // to be inserted, raises InvalidDataException instead.
    return DaoSupport::updateById(connection, lorebooksTable, lorebook.columnValues()) > 0;
}

int LorebooksDao::deleteLorebook(Connection& connection, qint64 id)
{
    // The result is 1 or 0 for the lorebook itself. SQLite leaves rows removed by a foreign key
    // action out of its change count.
    return connection.execute(QStringLiteral("DELETE FROM lorebooks WHERE id = ?"), { id });
}

QList<db::LorebookEntry> LorebooksDao::getEntriesForLorebook(
    Connection& connection, qint64 lorebookId)
{
    return DaoSupport::selectRows<db::LorebookEntry>(connection,
        QStringLiteral("SELECT * FROM lorebook_entries WHERE lorebook_id = ? ORDER BY id"),
        { lorebookId });
}

QHash<qint64, qint64> LorebooksDao::getEntryCounts(Connection& connection)
{
    // GROUP BY yields a row only for ids that occur. Entries with the lorebook ids 4, 4 and 9 give
    // 4 → 2 and 9 → 1; callers have to read an absent id as zero.
    QHash<qint64, qint64> counts;
    Statement statement = connection.prepare(
        QStringLiteral("SELECT lorebook_id, COUNT(*) FROM lorebook_entries GROUP BY lorebook_id"));
    while (statement.step())
        counts.insert(statement.int64(0), statement.int64(1));
    return counts;
}

qint64 LorebooksDao::insertEntry(Connection& connection, const db::LorebookEntriesCompanion& entry)
{
    return TableWriter::insert(connection, entriesTable, entry);
}

qint64 LorebooksDao::insertLorebookWithEntries(Connection& connection,
    const db::LorebooksCompanion& lorebook, const QList<db::LorebookEntriesCompanion>& entries)
{
    return inTransaction(connection, [&] {
        // The lorebook goes first because its entries need the new id. An exception from any entry
        // leaves the transaction body, so the lorebook inserted here is not kept either.
        const qint64 id = insertLorebook(connection, lorebook);
        // Taken by value: the caller's list is const, and each copy gets its lorebookId
        // overwritten, whatever it held before.
        for (db::LorebookEntriesCompanion entry : entries) {
            entry.lorebookId = id;
            insertEntry(connection, entry);
        }
        return id;
    });
}

bool LorebooksDao::updateEntry(Connection& connection, const db::LorebookEntriesCompanion& entry)
{
    return DaoSupport::updateById(connection, entriesTable, entry.columnValues()) > 0;
}

int LorebooksDao::deleteEntry(Connection& connection, qint64 entryId)
{
    return connection.execute(
        QStringLiteral("DELETE FROM lorebook_entries WHERE id = ?"), { entryId });
}

void LorebooksDao::linkLorebookToChat(Connection& connection, qint64 chatId, qint64 lorebookId)
{
    // OR IGNORE passes over a pair that clashes with a unique key. It does not cover foreign keys,
    // so an unknown chat or lorebook still raises.
    connection.execute(QStringLiteral("INSERT OR IGNORE INTO chat_lorebook_links "
                                      "(chat_id, lorebook_id) VALUES (?, ?)"),
        { chatId, lorebookId });
}

int LorebooksDao::unlinkLorebookFromChat(Connection& connection, qint64 chatId, qint64 lorebookId)
{
    // Removes just this pair and returns 0 when the chat was not linked to the lorebook.
    return connection.execute(
        QStringLiteral("DELETE FROM chat_lorebook_links WHERE chat_id = ? AND lorebook_id = ?"),
        { chatId, lorebookId });
}
