/*
 * Declares the tag repository, which implements the domain interface with a ChatTagsDao and covers
 * both the tags themselves and their assignment to chats.
 */
#pragma once

#include "domain/repositories/chattagsrepository.h"

class ChatTagsDao;

class ChatTagsRepositoryImpl : public ChatTagsRepository {
public:
    explicit ChatTagsRepositoryImpl(ChatTagsDao& dao);

    Watch<QList<ChatTag>> watchAllTags() override;
    QCoro::Task<QSet<qint64>> getAllTagIds() override;
    QCoro::Task<qint64> createTag(std::optional<qint64> color, QString name) override;
    QCoro::Task<void> updateTag(qint64 id, std::optional<qint64> color, QString name) override;
    QCoro::Task<void> deleteTag(qint64 id) override;
    Watch<QList<ChatTag>> watchTagsForChat(qint64 chatId) override;
    Watch<QMap<qint64, QList<ChatTag>>> watchTagsForChats(QList<qint64> chatIds) override;
    QCoro::Task<void> updateTagsForChat(
        qint64 chatId, QSet<qint64> add, QSet<qint64> remove) override;
    QCoro::Task<void> applyBulkTagDiff(
        QList<qint64> chatIds, QList<qint64> add, QList<qint64> remove) override;

private:
    /* Borrowed, not owned: the DAO has to stay alive as long as this object and the tasks it has
       started. */
    ChatTagsDao& m_dao;
};
