/*
 * Reads and writes the rows of the characters table, and stores a character together with the
 * lorebook of its card. The coroutine methods wrap a static overload of the same name in a lambda
 * and await it on the database worker, while the watch methods hand such a static read to a live
 * query along with the table it depends on. The SQL therefore lives in the static overloads, which
 * need a Connection and can be combined inside one job, as insertCharacterWithLorebook does.
 */
#include "charactersdao.h"

#include "core/errors/stateerror.h"
#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/statement.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"
#include "lorebooksdao.h"

namespace {

const QString table = QStringLiteral("characters");

} // namespace

CharactersDao::CharactersDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<db::Character>> CharactersDao::getAllCharacters()
{
    // Kept in a named variable because run() takes an lvalue and its overload for temporaries is
    // deleted. The Connection argument selects the static overload, not this coroutine again.
    auto body = [](Connection& c) { return getAllCharacters(c); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::Character>> CharactersDao::watchAllCharacters()
{
    return watch<QList<db::Character>>(
        m_database, { table }, [](Connection& c) { return getAllCharacters(c); });
}

QCoro::Task<db::Character> CharactersDao::getCharacterById(qint64 id)
{
    auto body = [id](Connection& c) { return getCharacterById(c, id); };
    co_return co_await m_database.run(body);
}

Watch<db::Character> CharactersDao::watchCharacterById(qint64 id)
{
    return watch<db::Character>(
        m_database, { table }, [id](Connection& c) { return getCharacterById(c, id); });
}

Watch<QHash<qint64, QDateTime>> CharactersDao::watchLastChatted()
{
    // Depends on chats, not characters, because that is the only table the query reads; naming the
    // wrong one would leave the times stale.
    return watch<QHash<qint64, QDateTime>>(
        m_database, { QStringLiteral("chats") }, [](Connection& c) { return getLastChatted(c); });
}

QCoro::Task<qint64> CharactersDao::insertCharacter(db::CharactersCompanion character)
{
    // Captures the record by value, so the job on the worker holds its own copy instead of a
    // reference into this coroutine.
    auto body = [character](Connection& c) { return insertCharacter(c, character); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> CharactersDao::updateCharacter(db::CharactersCompanion character)
{
    auto body = [character](Connection& c) { return updateCharacter(c, character); };
    co_return co_await m_database.run(body);
}

QCoro::Task<StoredCard> CharactersDao::insertCharacterWithLorebook(
    db::CharactersCompanion character, std::optional<CardLorebookRows> lorebook)
{
    auto body = [character, lorebook](
                    Connection& c) { return insertCharacterWithLorebook(c, character, lorebook); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> CharactersDao::deleteCharacter(qint64 id)
{
    auto body = [id](Connection& c) { return deleteCharacter(c, id); };
    co_return co_await m_database.run(body);
}

QList<db::Character> CharactersDao::getAllCharacters(Connection& connection)
{
    return DaoSupport::selectRows<db::Character>(
        connection, QStringLiteral("SELECT * FROM characters"));
}

db::Character CharactersDao::getCharacterById(Connection& connection, qint64 id)
{
    const auto character = DaoSupport::selectOptional<db::Character>(
        connection, QStringLiteral("SELECT * FROM characters WHERE id = ?"), { id });
    if (!character)
        throw StateError(QStringLiteral("Character %1 does not exist").arg(id));
    return *character;
}

QHash<qint64, QDateTime> CharactersDao::getLastChatted(Connection& connection)
{
    // Time stamps are stored in one fixed-width form, so the greatest text is the newest time.
    Statement statement = connection.prepare(
        QStringLiteral("SELECT character_id, MAX(last_message_at) FROM chats"
                       " WHERE last_message_at IS NOT NULL GROUP BY character_id"));
    // Grouping gives one row per character, so no insert replaces another. With chats last used at
    // 10:00 and 12:00 and a third with NULL, a character maps to 12:00; one whose chats all have
    // NULL is missing from the hash.
    QHash<qint64, QDateTime> times;
    while (statement.step())
        times.insert(statement.int64(0), statement.dateTime(1));
    return times;
}

qint64 CharactersDao::insertCharacter(
    Connection& connection, const db::CharactersCompanion& character)
{
    return TableWriter::insert(connection, table, character);
}

bool CharactersDao::updateCharacter(
    Connection& connection, const db::CharactersCompanion& character)
{
    return DaoSupport::updateById(connection, table, character.columnValues()) > 0;
}

int CharactersDao::deleteCharacter(Connection& connection, qint64 id)
{
    return connection.execute(QStringLiteral("DELETE FROM characters WHERE id = ?"), { id });
}

StoredCard CharactersDao::insertCharacterWithLorebook(Connection& connection,
    const db::CharactersCompanion& character, const std::optional<CardLorebookRows>& lorebook)
{
    return inTransaction(connection, [&] {
        StoredCard stored;
        // Must come first, as the lorebook row needs the new id. An exception here is not caught,
        // so it leaves the transaction body and nothing is stored.
        stored.characterId = insertCharacter(connection, character);
        if (!lorebook)
            return stored;
        // Works on a copy because the argument is const; any character id it already carried is
        // overwritten.
        db::LorebooksCompanion row = lorebook->lorebook;
        row.characterId = std::optional<qint64>(stored.characterId);
        // The id is assigned only if the insert returns, so after a refusal lorebookId stays empty
        // and lorebookError holds the reason. The exception must stop here, or the character would
        // be lost too.
        try {
            // A savepoint of its own: a refused lorebook leaves no row of it behind.
            stored.lorebookId
                = LorebooksDao::insertLorebookWithEntries(connection, row, lorebook->entries);
        } catch (const std::exception& error) {
            // Whatever SQLite has rolled back on its own is found out at the commit.
            stored.lorebookError = QString::fromUtf8(error.what());
        }
        return stored;
    });
}
