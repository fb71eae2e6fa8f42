/*
 * Abstract access to stored chats, where a task gives one answer when awaited and a Watch is
 * handed back at once for following a value.
 */
#pragma once

#include "data/database/livequery.h"
#include "domain/entities/chatentity.h"
#include "domain/entities/chatlistfilter.h"

#include <qcoro/qcorotask.h>

#include <optional>

// Chats as the chat list and the chat screen see them.
class ChatRepository {
public:
    virtual ~ChatRepository() = default;

    virtual QCoro::Task<ChatEntity> getChatById(qint64 id) = 0;
    virtual Watch<ChatEntity> watchChatById(qint64 id) = 0;
    virtual QCoro::Task<qint64> createChat(ChatEntity chat) = 0;
    virtual QCoro::Task<void> updateChat(ChatEntity chat) = 0;
    virtual QCoro::Task<void> deleteChat(qint64 id) = 0;
    virtual Watch<qint64> watchChatCount() = 0;
    virtual Watch<QList<ChatEntity>> watchFilteredChats(ChatListFilter filter) = 0;
    // An empty folderId stands for no folder, like the none key in ChatFoldersRepository's counts.
    virtual QCoro::Task<int> bulkMoveChatsToFolder(
        QList<qint64> chatIds, std::optional<qint64> folderId)
        = 0;
    virtual QCoro::Task<int> bulkDeleteChats(QList<qint64> chatIds) = 0;
};
