#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/chatstable.h"
#include "domain/entities/chatfolderfilter.h"
#include "domain/entities/chatsortmode.h"

#include <QList>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// The `chats` table and the chat list's filtered, sorted query. The asynchronous methods run
// on the database worker; the static ones are their bodies, for use inside a job that is
// already on the worker (other data-access objects and tests call them directly).
class ChatsDao {
public:
    explicit ChatsDao(AppDatabase& database);

    // Throws StateError when there is no such chat.
    QCoro::Task<db::Chat> getChatById(qint64 chatId);
    // Fails (LiveQuery::failed) while the row is missing, for example after a delete.
    Watch<db::Chat> watchChatById(qint64 chatId);
    QCoro::Task<qint64> insertChat(db::ChatsCompanion chat);
    // `chat.id` must be present; absent fields keep their stored values. True when a row
    // changed.
    QCoro::Task<bool> updateChat(db::ChatsCompanion chat);
    // The foreign keys take the chat's messages, summary, tags, links and active entries along.
    QCoro::Task<int> deleteChat(qint64 chatId);
    Watch<qint64> watchChatCount();
    // Chats in the folder filter that carry every one of `tagIds`, in `sortMode` order.
    Watch<QList<db::Chat>> watchWithFilter(
        ChatFolderFilter folderFilter, ChatSortMode sortMode, QList<qint64> tagIds);
    // Both return 0 for an empty list without touching the database.
    QCoro::Task<int> bulkMoveToFolder(QList<qint64> chatIds, std::optional<qint64> folderId);
    QCoro::Task<int> bulkDelete(QList<qint64> chatIds);

    static db::Chat getChatById(Connection& connection, qint64 chatId);
    static qint64 insertChat(Connection& connection, const db::ChatsCompanion& chat);
    static bool updateChat(Connection& connection, const db::ChatsCompanion& chat);
    static int deleteChat(Connection& connection, qint64 chatId);
    static qint64 getChatCount(Connection& connection);
    // The body of watchWithFilter; `tagIds` may hold duplicates.
    static QList<db::Chat> getWithFilter(Connection& connection,
        const ChatFolderFilter& folderFilter, ChatSortMode sortMode, const QList<qint64>& tagIds);
    static int bulkMoveToFolder(
        Connection& connection, const QList<qint64>& chatIds, std::optional<qint64> folderId);
    static int bulkDelete(Connection& connection, const QList<qint64>& chatIds);

    // The tables watchWithFilter reads for these tags.
    static QSet<QString> filterTables(const QList<qint64>& tagIds);

private:
    AppDatabase& m_database;
};
