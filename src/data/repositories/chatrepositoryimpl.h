/*
 * Declares the chat repository that implements the domain interface on top of a ChatsDao, with
 * single operations as QCoro tasks and live queries as Watch values.
 */
#pragma once

#include "domain/repositories/chatrepository.h"

class ChatsDao;

class ChatRepositoryImpl : public ChatRepository {
public:
    explicit ChatRepositoryImpl(ChatsDao& dao);

    QCoro::Task<ChatEntity> getChatById(qint64 id) override;
    Watch<ChatEntity> watchChatById(qint64 id) override;
    QCoro::Task<qint64> createChat(ChatEntity chat) override;
    QCoro::Task<void> updateChat(ChatEntity chat) override;
    QCoro::Task<void> deleteChat(qint64 id) override;
    Watch<qint64> watchChatCount() override;
    Watch<QList<ChatEntity>> watchFilteredChats(ChatListFilter filter) override;
    QCoro::Task<int> bulkMoveChatsToFolder(
        QList<qint64> chatIds, std::optional<qint64> folderId) override;
    QCoro::Task<int> bulkDeleteChats(QList<qint64> chatIds) override;

private:
    /* Not owned: the DAO must outlive this object and its unfinished tasks. */
    ChatsDao& m_dao;
};
