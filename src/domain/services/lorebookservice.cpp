/*
 * Each public call packs its work into one function that runs on the database with a connection.
 * Both matching calls share the same helper, which merges the book lists, loads the entries and
 * hands everything to the matcher; they differ in whether a report is collected and whether the
 * changes are kept. The budget call merges books the same way but does no matching.
 */
#include "lorebookservice.h"

#include "data/database/appdatabase.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "data/database/transaction.h"
#include "data/repositories/entityconversions.h"
#include "lorebookmatcher.h"

#include <QHash>
#include <QSet>

namespace {

// Appends the books whose id is not listed yet, keeping the first occurrence.
void appendNew(QList<db::Lorebook>& books, QSet<qint64>& ids, const QList<db::Lorebook>& more)
{
    for (const db::Lorebook& book : more) {
        if (!ids.contains(book.id)) {
            ids.insert(book.id);
            books.append(book);
        }
    }
}

// Keeps the order of the messages, which the matcher needs to take its scan window from the end.
QStringList textsOf(const QList<MessageEntity>& messages)
{
    QStringList texts;
    texts.reserve(messages.size());
    for (const MessageEntity& message : messages)
        texts.append(message.content());
    return texts;
}

std::optional<LorebookMatchResult> match(Connection& c, qint64 chatId, qint64 characterId,
    qint64 messageCount, const QStringList& texts, bool skipTtlDecrement,
    QList<PromptReport::LoreEntry>* report)
{
    QList<db::Lorebook> rows;
    QSet<qint64> ids;
    // The order of these three calls is the order in which books are matched. A book that is both
    // linked to the chat and global is listed once, at its place among the linked ones.
    appendNew(rows, ids, LorebooksDao::getLorebooksForChat(c, chatId));
    appendNew(rows, ids, LorebooksDao::getGlobalLorebooks(c));
    appendNew(rows, ids, LorebooksDao::getLorebooksForCharacter(c, characterId));
    if (rows.isEmpty()) {
        ActiveLorebookEntriesDao::clearForChat(c, chatId);
        return std::nullopt;
    }
    const QList<LorebookEntity> books = EntityConversions::toEntities(rows);
    QHash<qint64, QList<LorebookEntryEntity>> entries;
    // Books without entries are kept here; the matcher passes over them.
    for (const LorebookEntity& book : books) {
        entries.insert(book.id(),
            EntityConversions::toEntities(LorebooksDao::getEntriesForLorebook(c, book.id())));
    }
    return LorebookMatcher::findMatches(
        c, chatId, entries, books, messageCount, texts, skipTtlDecrement, report);
}

} // namespace

LorebookService::LorebookService(AppDatabase& database)
    : m_database(database)
{
}

// The texts and the count are taken out first, so the job owns plain copies and doesn't need the
// message entities.
QCoro::Task<std::optional<LorebookMatchResult>> LorebookService::getMatchesForChat(
    qint64 chatId, QList<MessageEntity> messages, qint64 characterId, bool skipTtlDecrement)
{
    QStringList texts = textsOf(messages);
    const qint64 messageCount = messages.size();
    auto body = [chatId, characterId, skipTtlDecrement, messageCount, texts = std::move(texts)](
                    Connection& c) {
        return match(c, chatId, characterId, messageCount, texts, skipTtlDecrement, nullptr);
    };
    // The function is a local of this coroutine, so it stays alive until the awaited job has
    // finished.
    co_return co_await m_database.run(body);
}

QCoro::Task<LorebookService::ExplainedMatches> LorebookService::explainMatchesForChat(qint64 chatId,
    QList<MessageEntity> messages, qint64 characterId, bool skipTtlDecrement, bool dryRun)
{
    QStringList texts = textsOf(messages);
    const qint64 messageCount = messages.size();
    auto body = [chatId, characterId, skipTtlDecrement, dryRun, messageCount,
                    texts = std::move(texts)](Connection& c) {
        ExplainedMatches explained;
        // The matcher's own transaction nests inside this one, which a preview never commits.
        Transaction transaction(c);
        // Runs the full match even for a preview, so the result reflects lowered counters and new
        // activations. Clearing the records when no book applies also falls inside this
        // transaction and is undone with it.
        explained.result = match(
            c, chatId, characterId, messageCount, texts, skipTtlDecrement, &explained.entries);
        if (!dryRun)
            transaction.commit();
        return explained;
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> LorebookService::lorebookBudgetForChat(qint64 chatId)
{
    auto body = [chatId](Connection& c) {
        QList<db::Lorebook> rows;
        QSet<qint64> ids;
        appendNew(rows, ids, LorebooksDao::getLorebooksForChat(c, chatId));
        appendNew(rows, ids, LorebooksDao::getGlobalLorebooks(c));
        // Books are merged before summing: a linked book of 500 that is also global, plus another
        // global one of 300, gives 800 and not 1300.
        qint64 budget = 0;
        for (const db::Lorebook& book : std::as_const(rows))
            budget += book.tokenBudget;
        return budget;
    };
    co_return co_await m_database.run(body);
}
