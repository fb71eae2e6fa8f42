/*
 * Gives prompt engine tests a real database with the app's services on top, and short calls to
 * fill it and look into it. A writer turns its entity into a row on the calling thread and hands
 * it to run(), which performs the DAO call on the database worker and waits. When a call returns,
 * the row is in place and its id can be used in the next one: a character before its chat, a chat
 * before its messages, a lorebook before its entries and links.
 */
#pragma once

#include "../data/testdatabase.h"
#include "app/appcontext.h"
#include "core/platform/securestorage.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/charactersdao.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/daos/personasdao.h"
#include "data/database/statement.h"
#include "data/database/transaction.h"
#include "data/repositories/entityconversions.h"

#include <QMap>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

// An enabled lorebook entry, inserted after the card unless changed.
inline LorebookEntryEntity keyedEntry(qint64 book, const QString& name, const QStringList& keys,
    const QString& content, qint64 priority = 0)
{
    // Fields not named here keep their defaults. C++ wants the named ones in the order in which
    // they are declared.
    return LorebookEntryEntity({ .lorebookId = book,
        .name = name,
        .keys = keys,
        .content = content,
        .isEnabled = true,
        .priority = priority,
        .position = QStringLiteral("after_char") });
}

// A real database in a temporary folder, with the app's service graph over it, and writers for
// the rows the prompt engine reads.
class EngineStore {
public:
    using Line = std::pair<QString, QString>; // role, content

    // The path comes from m_dir, so that member has to be initialised before m_app. The default
    // platform is an empty one; a test passes its own to replace parts of it.
    explicit EngineStore(AppContext::Platform platform = {})
        : m_app(std::make_unique<AppContext>(
            std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("engine.db"))),
            std::move(platform)))
    {
    }

    AppContext& app() { return *m_app; }
    // The context owns the database, so the reference is good only as long as this store.
    AppDatabase& database() { return m_app->database(); }

    // Runs `body` on the database worker and waits for it.
    template <typename Body> auto run(Body body) { return TestDatabase::runNow(database(), body); }

    qint64 addCharacter(const CharacterEntity& character)
    {
        const auto row = EntityConversions::toNewRow(character);
        // The row is captured by value, so the worker doesn't touch the caller's entity.
        return run([row](Connection& c) { return CharactersDao::insertCharacter(c, row); });
    }

    qint64 addPersona(const PersonaEntity& persona)
    {
        const auto row = EntityConversions::toNewRow(persona);
        return run([row](Connection& c) { return PersonasDao::insertPersona(c, row); });
    }

    // Leaving out persona or system prompt creates a chat without one. The title is the same for
    // each chat, so tell chats apart by the returned id.
    qint64 addChat(qint64 characterId, std::optional<qint64> personaId = std::nullopt,
        std::optional<qint64> systemPromptId = std::nullopt)
    {
        const ChatEntity chat({ .characterId = characterId,
            .personaId = personaId,
            .systemPromptId = systemPromptId,
            .title = QStringLiteral("Chat") });
        const auto row = EntityConversions::toNewRow(chat);
        return run([row](Connection& c) { return ChatsDao::insertChat(c, row); });
    }

    // Appends the lines with the next sort orders, in one transaction.
    void addMessages(qint64 chatId, const QList<Line>& lines)
    {
        run([chatId, lines](Connection& c) {
            Transaction transaction(c);
            // Asked for once, inside the transaction that also inserts, so no other writer can
            // take the numbers in between. If it answers 5, three lines get 5, 6 and 7.
            qint64 sortOrder = MessagesDao::getNextSortOrder(c, chatId);
            for (const Line& line : lines) {
                MessagesDao::insertMessage(
                    c, db::MessagesCompanion::insert(chatId, line.first, line.second, sortOrder++));
            }
            // Needed for the lines to be kept; they become visible to other connections together.
            transaction.commit();
        });
    }

    void setSummary(qint64 chatId, const QString& content, std::optional<qint64> frontier)
    {
        // An upsert, so a test can call this again for a chat to move its summary and frontier on.
        run([chatId, content, frontier](Connection& c) {
            db::ChatSummariesCompanion row = db::ChatSummariesCompanion::insert(chatId);
            row.content = content;
            row.lastSummarizedSortOrder = frontier;
            ChatSummariesDao::upsertSummary(c, row);
        });
    }

    QList<MessageEntity> history(qint64 chatId)
    {
        // The rows are fetched on the worker and turned into entities here, after the wait.
        return EntityConversions::toEntities(
            run([chatId](Connection& c) { return MessagesDao::getMessagesForChat(c, chatId); }));
    }

    qint64 addLorebook(const LorebookEntity& book)
    {
        const auto row = EntityConversions::toNewRow(book);
        return run([row](Connection& c) { return LorebooksDao::insertLorebook(c, row); });
    }

    // The entry must carry the id that addLorebook() returned for its book.
    qint64 addEntry(const LorebookEntryEntity& entry)
    {
        const auto row = EntityConversions::toNewRow(entry);
        return run([row](Connection& c) { return LorebooksDao::insertEntry(c, row); });
    }

    void link(qint64 chatId, qint64 lorebookId)
    {
        run([=](Connection& c) { LorebooksDao::linkLorebookToChat(c, chatId, lorebookId); });
    }

    // Remaining time to live by lorebook entry id.
    QMap<qint64, qint64> activeTtls(qint64 chatId)
    {
        // The statement is stepped to its end inside the body, so it stays with the connection it
        // belongs to and only a plain map leaves the worker. A chat without active entries gives
        // an empty map.
        return run([chatId](Connection& c) {
            QMap<qint64, qint64> ttls;
            Statement s = c.prepare(QStringLiteral("SELECT lorebook_entry_id, remaining_ttl FROM "
                                                   "active_lorebook_entries WHERE chat_id = ?"));
            s.bindAll(QVariantList { chatId });
            while (s.step())
                ttls.insert(s.int64(0), s.int64(1));
            return ttls;
        });
    }

private:
    // Declared before m_app, so it is destroyed after it: the database is gone by the time the
    // folder is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<AppContext> m_app;
};
