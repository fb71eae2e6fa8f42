/*
 * Serves chat folders from the DAO, turning rows into domain folders on the way out. Writes pass
 * ids and names straight through.
 */
#include "chatfoldersrepositoryimpl.h"

#include "data/database/daos/chatfoldersdao.h"
#include "entityconversions.h"

using namespace EntityConversions;

ChatFoldersRepositoryImpl::ChatFoldersRepositoryImpl(ChatFoldersDao& dao)
    : m_dao(dao)
{
}

Watch<QList<ChatFolder>> ChatFoldersRepositoryImpl::watchAllFolders()
{
    return mapWatch(m_dao.watchAllFolders(), &toEntities<db::ChatFolder>);
}

QCoro::Task<std::optional<ChatFolder>> ChatFoldersRepositoryImpl::getFolderById(qint64 id)
{
    const std::optional<db::ChatFolder> row = co_await m_dao.getFolderById(id);
    // A missing folder is a normal answer here, so it is returned as an empty optional before the
    // row is converted.
    if (!row)
        co_return std::nullopt;
    co_return toEntity(*row);
}

QCoro::Task<qint64> ChatFoldersRepositoryImpl::createFolder(QString name)
{
    co_return co_await m_dao.createFolder(name);
}

QCoro::Task<void> ChatFoldersRepositoryImpl::renameFolder(qint64 id, QString name)
{
    co_await m_dao.renameFolder(id, name);
}

QCoro::Task<void> ChatFoldersRepositoryImpl::deleteFolder(qint64 id)
{
    co_await m_dao.deleteFolder(id);
}

// The counts need no conversion; the optional key also allows an entry without a folder id.
Watch<QMap<std::optional<qint64>, qint64>> ChatFoldersRepositoryImpl::watchChatCountsByFolder()
{
    return m_dao.watchChatCountsByFolder();
}
