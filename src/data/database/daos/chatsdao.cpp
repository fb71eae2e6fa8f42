/*
 * Reads and writes the rows of `chats`, singly or in bulk, and builds the filtered, sorted query
 * behind the chat list. The asynchronous methods wrap their static namesakes in lambdas and hand
 * them to the database, so the work itself is done in the static methods. The bulk writes send
 * their ids through forEachSlice inside one transaction. getWithFilter collects conditions and
 * arguments side by side and in the same order, because the marks are bound by position.
 */
#include "chatsdao.h"

#include "core/errors/stateerror.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace {

const QString chatsTable = QStringLiteral("chats");
const QString tagAssignmentsTable = QStringLiteral("chat_tag_assignments");

// Far below SQLite's limit on bound parameters, so any selection fits in a few statements.
constexpr qsizetype idsPerStatement = 500;

// Three ids give `?, ?, ?`. A count of 0 would give an empty text, so both callers have at least
// one id when they come here.
QString placeholders(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Sorting comes first because std::unique drops only neighbouring repeats: 7, 3, 7 becomes 3, 7, 7
// and then 3, 7.
QList<qint64> distinctIds(const QList<qint64>& ids)
{
    QList<qint64> distinct = ids;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    return distinct;
}

// Every ORDER BY clause is one of these fixed texts. In SQLite NULL sorts below every value, so
// DESC already puts chats without messages last; NULLS LAST says so in the query itself.
QString orderBy(ChatSortMode mode)
{
    // The id at the end of each order settles ties, so chats with equal stamps or titles do not
    // change places between two reads. NOCASE ignores letter case for ASCII letters only; titles
    // equal in that sense show the latest update first, in titleAsc as well as titleDesc.
    switch (mode) {
    case ChatSortMode::lastMessage:
        return QStringLiteral("last_message_at DESC NULLS LAST, updated_at DESC, id DESC");
    case ChatSortMode::updated:
        return QStringLiteral("updated_at DESC, id DESC");
    case ChatSortMode::created:
        return QStringLiteral("created_at DESC, id DESC");
    case ChatSortMode::titleAsc:
        return QStringLiteral("title COLLATE NOCASE ASC, updated_at DESC, id DESC");
    case ChatSortMode::titleDesc:
        return QStringLiteral("title COLLATE NOCASE DESC, updated_at DESC, id DESC");
    }
    return QStringLiteral("updated_at DESC, id DESC");
}

// Runs `sqlFor(placeholders)` over `ids` in slices, binding `leading` before each slice's ids;
// returns the total of rows changed.
template <typename SqlFor>
int forEachSlice(
    Connection& connection, const QList<qint64>& ids, const QVariantList& leading, SqlFor sqlFor)
{
    int changed = 0;
    // 1200 ids take three rounds with 500, 500 and 200 marks, so the SQL text is made to fit each
    // slice. An empty list runs nothing and returns 0.
    for (qsizetype start = 0; start < ids.size(); start += idsPerStatement) {
        const QList<qint64> slice = ids.mid(start, idsPerStatement);
        QVariantList arguments = leading;
        for (const qint64 id : slice)
            arguments << id;
        changed += connection.execute(sqlFor(placeholders(slice.size())), arguments);
    }
    return changed;
}

} // namespace

ChatsDao::ChatsDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<db::Chat> ChatsDao::getChatById(qint64 chatId)
{
    // The Connection argument selects the static overload, so the lambda needs no `this`. It
    // captures by value and, as a local of the coroutine, lives in the coroutine's frame until the
    // awaited job is done.
    auto body = [chatId](Connection& c) { return getChatById(c, chatId); };
    co_return co_await m_database.run(body);
}

Watch<db::Chat> ChatsDao::watchChatById(qint64 chatId)
{
    return watch<db::Chat>(
        m_database, { chatsTable }, [chatId](Connection& c) { return getChatById(c, chatId); });
}

QCoro::Task<qint64> ChatsDao::insertChat(db::ChatsCompanion chat)
{
    auto body = [chat](Connection& c) { return insertChat(c, chat); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> ChatsDao::updateChat(db::ChatsCompanion chat)
{
    auto body = [chat](Connection& c) { return updateChat(c, chat); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ChatsDao::deleteChat(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return deleteChat(c, chatId); };
    co_return co_await m_database.run(body);
}

Watch<qint64> ChatsDao::watchChatCount()
{
    return watch<qint64>(m_database, { chatsTable }, [](Connection& c) { return getChatCount(c); });
}

Watch<QList<db::Chat>> ChatsDao::watchWithFilter(
    ChatFolderFilter folderFilter, ChatSortMode sortMode, QList<qint64> tagIds)
{
    // The table set comes from the same tags as the query, and the two have to change together: a
    // table newly read in getWithFilter also belongs in filterTables.
    return watch<QList<db::Chat>>(
        m_database, filterTables(tagIds), [folderFilter, sortMode, tagIds](Connection& c) {
            return getWithFilter(c, folderFilter, sortMode, tagIds);
        });
}

QCoro::Task<int> ChatsDao::bulkMoveToFolder(QList<qint64> chatIds, std::optional<qint64> folderId)
{
    if (chatIds.isEmpty())
        co_return 0;
    auto body
        = [chatIds, folderId](Connection& c) { return bulkMoveToFolder(c, chatIds, folderId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ChatsDao::bulkDelete(QList<qint64> chatIds)
{
    if (chatIds.isEmpty())
        co_return 0;
    auto body = [chatIds](Connection& c) { return bulkDelete(c, chatIds); };
    co_return co_await m_database.run(body);
}

db::Chat ChatsDao::getChatById(Connection& connection, qint64 chatId)
{
    Statement statement = connection.prepare(QStringLiteral("SELECT * FROM chats WHERE id = ?"));
    statement.bind(1, chatId);
    if (!statement.step())
        throw StateError(QStringLiteral("No chat with id %1").arg(chatId));
    return db::Chat::fromStatement(statement);
}

qint64 ChatsDao::insertChat(Connection& connection, const db::ChatsCompanion& chat)
{
    return TableWriter::insert(connection, chatsTable, chat);
}

bool ChatsDao::updateChat(Connection& connection, const db::ChatsCompanion& chat)
{
    if (!chat.id.isPresent())
        throw StateError(QStringLiteral("A chat update needs the chat's id"));
    return TableWriter::update(
               connection, chatsTable, chat, QStringLiteral("id = ?"), { chat.id.value() })
        > 0;
}

int ChatsDao::deleteChat(Connection& connection, qint64 chatId)
{
    return connection.execute(QStringLiteral("DELETE FROM chats WHERE id = ?"), { chatId });
}

qint64 ChatsDao::getChatCount(Connection& connection)
{
    return connection.selectValue(QStringLiteral("SELECT COUNT(id) FROM chats")).toLongLong();
}

QList<db::Chat> ChatsDao::getWithFilter(Connection& connection,
    const ChatFolderFilter& folderFilter, ChatSortMode sortMode, const QList<qint64>& tagIds)
{
    QStringList conditions;
    QVariantList arguments;
    switch (folderFilter.kind) {
    case ChatFolderFilter::Kind::all:
        break;
    case ChatFolderFilter::Kind::unfiled:
        // In SQL `folder_id = NULL` is true for no row, so unfiled chats need IS NULL, which takes
        // no argument.
        conditions << QStringLiteral("folder_id IS NULL");
        break;
    case ChatFolderFilter::Kind::folder:
        conditions << QStringLiteral("folder_id = ?");
        arguments << folderFilter.folderId;
        break;
    }
    // Repeats have to go before the tags are counted. Tags 4, 9, 4 become 4, 9 and bind 4, 9, 2;
    // with the repeat kept, HAVING would ask for 3 distinct tags where at most 2 can match, and no
    // chat would qualify.
    const QList<qint64> tags = distinctIds(tagIds);
    if (!tags.isEmpty()) {
        // A chat qualifies only when it carries every tag: as many distinct matches as tags.
        conditions << QStringLiteral("id IN (SELECT chat_id FROM chat_tag_assignments "
                                     "WHERE tag_id IN (%1) GROUP BY chat_id "
                                     "HAVING COUNT(DISTINCT tag_id) = ?)")
                          .arg(placeholders(tags.size()));
        for (const qint64 tag : tags)
            arguments << tag;
        arguments << qint64(tags.size());
    }
    QString sql = QStringLiteral("SELECT * FROM chats");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + orderBy(sortMode);

    Statement statement = connection.prepare(sql);
    statement.bindAll(arguments);
    QList<db::Chat> chats;
    while (statement.step())
        chats.append(db::Chat::fromStatement(statement));
    return chats;
}

int ChatsDao::bulkMoveToFolder(
    Connection& connection, const QList<qint64>& chatIds, std::optional<qint64> folderId)
{
    if (chatIds.isEmpty())
        return 0;
    // These fill the two marks ahead of the IN list, in this order. An empty QVariant stands for
    // NULL, which takes the chats out of their folder. Reading the time once gives all moved chats
    // the same `updated_at`, however many slices there are.
    const QVariantList leading { folderId ? QVariant(*folderId) : QVariant(), Timestamp::now() };
    // The transaction spans all slices, so a large selection is moved as a whole and not slice by
    // slice.
    return inTransaction(connection, [&] {
        return forEachSlice(connection, chatIds, leading, [](const QString& marks) {
            return QStringLiteral("UPDATE chats SET folder_id = ?, updated_at = ? WHERE id IN (%1)")
                .arg(marks);
        });
    });
}

int ChatsDao::bulkDelete(Connection& connection, const QList<qint64>& chatIds)
{
    if (chatIds.isEmpty())
        return 0;
    return inTransaction(connection, [&] {
        // Nothing is bound ahead of the ids here. An id repeated in a later slice finds its row
        // gone and adds nothing to the total.
        return forEachSlice(connection, chatIds, {}, [](const QString& marks) {
            return QStringLiteral("DELETE FROM chats WHERE id IN (%1)").arg(marks);
        });
    });
}

QSet<QString> ChatsDao::filterTables(const QList<qint64>& tagIds)
{
    // Without tags the query does not read the assignments, so a change to them cannot alter its
    // result.
    if (tagIds.isEmpty())
        return { chatsTable };
    return { chatsTable, tagAssignmentsTable };
}
