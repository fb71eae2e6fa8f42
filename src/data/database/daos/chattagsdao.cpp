/*
 * Manages the tags and the pairs that put them on chats. Creating or renaming a tag checks the
 * name and writes it in one transaction. Tag edits for one chat or many also run in one
 * transaction, adding pairs through assign before deleting others. The read for a single chat
 * joins the two tables, while getTagsForChats reads them apart and matches them in memory; both
 * give a chat's tags by sort index, then name.
 */
#include "chattagsdao.h"

#include "core/errors/duplicatetagnameexception.h"
#include "core/utils/namefolding.h"
#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace {

const QString tagsTable = QStringLiteral("chat_tags");
const QString assignmentsTable = QStringLiteral("chat_tag_assignments");

// Runs inside the caller's transaction, so no other write can slip in between the check and the
// write that relies on it. `renamedId` is the tag whose own name does not count as a clash.
void requireUniqueName(
    Connection& connection, const QString& name, std::optional<qint64> renamedId = std::nullopt)
{
    // The names are compared in C++ by NameFolding and not in SQL, so the rows are read one after
    // another until a clash turns up. `name` has to arrive as it will be stored, already trimmed.
    Statement statement = connection.prepare(QStringLiteral("SELECT id, name FROM chat_tags"));
    while (statement.step()) {
        // An empty `renamedId` differs from every id, so on creation each tag counts. Renaming tag
        // 7 passes 7 and skips its own row, which lets a tag keep its name while its color
        // changes.
        if (NameFolding::sameName(statement.text(1), name) && statement.int64(0) != renamedId)
            throw DuplicateTagNameException(name);
    }
}

// Puts every tag on every chat; pairs that already exist stay as they are.
void assign(Connection& connection, const QList<qint64>& chatIds, const QList<qint64>& tagIds)
{
    // Prepared once and run for each pair: 2 tags on 3 chats make 6 runs. A pair that exists keeps
    // its old `assigned_at`, while the new ones share one time.
    Statement insert
        = connection.prepare(QStringLiteral("INSERT OR IGNORE INTO chat_tag_assignments "
                                            "(chat_id, tag_id, assigned_at) VALUES (?, ?, ?)"));
    const QString now = Timestamp::now();
    for (const qint64 tagId : tagIds) {
        for (const qint64 chatId : chatIds) {
            insert.bindAll({ chatId, tagId, now });
            insert.execute();
            // SQLite refuses new values for a statement that has run until it is reset, so the
            // next bindAll depends on this.
            insert.reset();
        }
    }
}

} // namespace

ChatTagsDao::ChatTagsDao(AppDatabase& database)
    : m_database(database)
{
}

Watch<QList<db::ChatTag>> ChatTagsDao::watchAllTags()
{
    return watch<QList<db::ChatTag>>(
        m_database, { tagsTable }, [](Connection& c) { return getAllTags(c); });
}

QCoro::Task<QSet<qint64>> ChatTagsDao::getAllTagIds()
{
    auto body = [](Connection& c) { return getAllTagIds(c); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> ChatTagsDao::createTag(std::optional<qint64> color, QString name)
{
    auto body = [color, name](Connection& c) { return createTag(c, color, name); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> ChatTagsDao::updateTag(qint64 id, std::optional<qint64> color, QString name)
{
    auto body = [id, color, name](Connection& c) { updateTag(c, id, color, name); };
    co_await m_database.run(body);
}

QCoro::Task<int> ChatTagsDao::deleteTag(qint64 id)
{
    auto body = [id](Connection& c) { return deleteTag(c, id); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::ChatTag>> ChatTagsDao::watchTagsForChat(qint64 chatId)
{
    // Both tables matter: renaming or reordering a tag changes the result just as adding or
    // removing a pair does.
    return watch<QList<db::ChatTag>>(m_database, { tagsTable, assignmentsTable },
        [chatId](Connection& c) { return getTagsForChat(c, chatId); });
}

Watch<ChatTagsDao::TagsByChat> ChatTagsDao::watchTagsForChats(QList<qint64> chatIds)
{
    if (chatIds.isEmpty()) {
        // Nothing to read, so nothing to watch: the empty map is the whole answer.
        return watch<TagsByChat>(m_database, {}, [](Connection&) { return TagsByChat {}; });
    }
    return watch<TagsByChat>(m_database, { tagsTable, assignmentsTable },
        [chatIds](Connection& c) { return getTagsForChats(c, chatIds); });
}

QCoro::Task<void> ChatTagsDao::updateTagsForChat(
    qint64 chatId, QSet<qint64> add, QSet<qint64> remove)
{
    auto body = [chatId, add, remove](Connection& c) { updateTagsForChat(c, chatId, add, remove); };
    co_await m_database.run(body);
}

QCoro::Task<void> ChatTagsDao::applyBulkTagDiff(
    QList<qint64> chatIds, QList<qint64> add, QList<qint64> remove)
{
    auto body
        = [chatIds, add, remove](Connection& c) { applyBulkTagDiff(c, chatIds, add, remove); };
    co_await m_database.run(body);
}

QList<db::ChatTag> ChatTagsDao::getAllTags(Connection& connection)
{
    return DaoSupport::selectRows<db::ChatTag>(
        connection, QStringLiteral("SELECT * FROM chat_tags ORDER BY sort_index ASC, name ASC"));
}

QSet<qint64> ChatTagsDao::getAllTagIds(Connection& connection)
{
    Statement statement = connection.prepare(QStringLiteral("SELECT id FROM chat_tags"));
    QSet<qint64> ids;
    while (statement.step())
        ids.insert(statement.int64(0));
    return ids;
}

qint64 ChatTagsDao::createTag(
    Connection& connection, const std::optional<qint64>& color, const QString& name)
{
    // The same trimmed text goes to the check and to the row, so the name compared is the name
    // stored.
    const QString trimmed = name.trimmed();
    return inTransaction(connection, [&] {
        requireUniqueName(connection, trimmed);
        db::ChatTagsCompanion tag = db::ChatTagsCompanion::insert(trimmed);
        tag.color = color;
        return TableWriter::insert(connection, tagsTable, tag);
    });
}

void ChatTagsDao::updateTag(
    Connection& connection, qint64 id, const std::optional<qint64>& color, const QString& name)
{
    const QString trimmed = name.trimmed();
    inTransaction(connection, [&] {
        requireUniqueName(connection, trimmed, id);
        db::ChatTagsCompanion change;
        change.name = trimmed;
        change.color = color;
        change.updatedAt = QDateTime::currentDateTimeUtc();
        TableWriter::update(connection, tagsTable, change, QStringLiteral("id = ?"), { id });
    });
}

int ChatTagsDao::deleteTag(Connection& connection, qint64 id)
{
    return connection.execute(QStringLiteral("DELETE FROM chat_tags WHERE id = ?"), { id });
}

QList<db::ChatTag> ChatTagsDao::getTagsForChat(Connection& connection, qint64 chatId)
{
    return DaoSupport::selectRows<db::ChatTag>(connection,
        QStringLiteral("SELECT chat_tags.* FROM chat_tags "
                       "INNER JOIN chat_tag_assignments "
                       "ON chat_tag_assignments.tag_id = chat_tags.id "
                       "WHERE chat_tag_assignments.chat_id = ? "
                       "ORDER BY chat_tags.sort_index ASC, chat_tags.name ASC"),
        { chatId });
}

ChatTagsDao::TagsByChat ChatTagsDao::getTagsForChats(
    Connection& connection, const QList<qint64>& chatIds)
{
    TagsByChat tags;
    // Each chat asked for gets a key, so a chat without tags appears with an empty list instead of
    // being absent.
    for (const qint64 chatId : chatIds)
        tags.insert(chatId, {});
    if (chatIds.isEmpty())
        return tags;
    // The few tags once, in their order, then only the pairs: joining each assignment with its
    // tag's row and sorting them all took several times as long for a list of thousands of
    // chats.
    const QList<db::ChatTag> allTags = getAllTags(connection);
    // Maps a tag's id to its position in `allTags`. If the tags come as 8, 3, 5, their places are
    // 0, 1, 2.
    QHash<qint64, qsizetype> tagPlace;
    tagPlace.reserve(allTags.size());
    for (qsizetype place = 0; place < allTags.size(); ++place)
        tagPlace.insert(allTags.at(place).id, place);
    // json_each turns one bound text into rows, so thousands of ids take a single parameter and
    // need no slices.
    Statement statement
        = connection.prepare(QStringLiteral("SELECT chat_id, tag_id FROM chat_tag_assignments "
                                            "WHERE chat_id IN (SELECT value FROM json_each(?))"));
    statement.bind(1, DaoSupport::idArray(chatIds));
    QHash<qint64, QList<qsizetype>> placesByChat;
    while (statement.step()) {
        const auto place = tagPlace.constFind(statement.int64(1));
        // A pair whose tag is not among `allTags` is passed over, as there is no tag row to hand
        // out for it.
        if (place != tagPlace.cend())
            placesByChat[statement.int64(0)].append(*place);
    }
    for (auto chat = placesByChat.begin(); chat != placesByChat.end(); ++chat) {
        // The pairs arrive in no set order. Places follow sort index and name, so sorting these
        // numbers orders the tags: with the places 0, 1, 2 for tags 8, 3, 5, a chat with tags 5
        // and 8 holds 2, 0, which becomes 0, 2 and so tags 8, 5.
        std::sort(chat->begin(), chat->end());
        // The key exists already, since the query returns only chats from `chatIds`; its empty
        // list is filled in place.
        QList<db::ChatTag>& chatTags = tags[chat.key()];
        chatTags.reserve(chat->size());
        for (const qsizetype place : std::as_const(*chat))
            chatTags.append(allTags.at(place));
    }
    return tags;
}

void ChatTagsDao::updateTagsForChat(
    Connection& connection, qint64 chatId, const QSet<qint64>& add, const QSet<qint64>& remove)
{
    if (add.isEmpty() && remove.isEmpty())
        return;
    inTransaction(connection, [&] {
        // Additions come first, so an id that is in both sets ends up removed.
        assign(connection, { chatId }, add.values());
        // Leaves only the lambda, not the method's transaction, so the additions still count.
        if (remove.isEmpty())
            return;
        connection.execute(QStringLiteral("DELETE FROM chat_tag_assignments WHERE chat_id = ? "
                                          "AND tag_id IN (SELECT value FROM json_each(?))"),
            { chatId, DaoSupport::idArray(remove.values()) });
    });
}

void ChatTagsDao::applyBulkTagDiff(Connection& connection, const QList<qint64>& chatIds,
    const QList<qint64>& add, const QList<qint64>& remove)
{
    if (chatIds.isEmpty() || (add.isEmpty() && remove.isEmpty()))
        return;
    const QString chats = DaoSupport::idArray(chatIds);
    inTransaction(connection, [&] {
        // Here too a tag in both lists ends up removed. Removal takes one statement per tag, each
        // covering all the chats: 2 tags on 300 chats need 2 DELETEs, where adding them takes 600
        // inserts.
        assign(connection, chatIds, add);
        for (const qint64 tagId : remove) {
            connection.execute(QStringLiteral("DELETE FROM chat_tag_assignments WHERE tag_id = ? "
                                              "AND chat_id IN (SELECT value FROM json_each(?))"),
                { tagId, chats });
        }
    });
}
