/*
 * Implements the domain's chat folder repository over a DAO, keeping row types out of its
 * interface.
 */
#pragma once

#include "domain/repositories/chatfoldersrepository.h"

class ChatFoldersDao;

class ChatFoldersRepositoryImpl : public ChatFoldersRepository {
public:
    explicit ChatFoldersRepositoryImpl(ChatFoldersDao& dao);

    Watch<QList<ChatFolder>> watchAllFolders() override;
    QCoro::Task<std::optional<ChatFolder>> getFolderById(qint64 id) override;
    QCoro::Task<qint64> createFolder(QString name) override;
    QCoro::Task<void> renameFolder(qint64 id, QString name) override;
    QCoro::Task<void> deleteFolder(qint64 id) override;
    Watch<QMap<std::optional<qint64>, qint64>> watchChatCountsByFolder() override;

private:
    /* Borrowed, so the DAO has to live longer than this object and its running tasks. */
    ChatFoldersDao& m_dao;
};
