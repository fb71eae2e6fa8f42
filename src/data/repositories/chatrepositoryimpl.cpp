/*
 * Serves chats to the domain layer by handing each request to a ChatsDao and translating between
 * database rows and ChatEntity on the way. Reads pass through toEntity, writes through toNewRow or
 * toUpdatedRow, and chat watches are wrapped by mapWatch so that subscribers receive entities. Ids
 * and counts go through unchanged.
 */
#include "chatrepositoryimpl.h"

#include "data/database/daos/chatsdao.h"
#include "entityconversions.h"

using namespace EntityConversions;

ChatRepositoryImpl::ChatRepositoryImpl(ChatsDao& dao)
    : m_dao(dao)
{
}

QCoro::Task<ChatEntity> ChatRepositoryImpl::getChatById(qint64 id)
{
    co_return toEntity(co_await m_dao.getChatById(id));
}

Watch<ChatEntity> ChatRepositoryImpl::watchChatById(qint64 id)
{
    return mapWatch(m_dao.watchChatById(id), [](const db::Chat& row) { return toEntity(row); });
}

QCoro::Task<qint64> ChatRepositoryImpl::createChat(ChatEntity chat)
{
    // The new chat's id comes from the insert: toNewRow does not copy the id held by the entity.
    co_return co_await m_dao.insertChat(toNewRow(chat));
}

QCoro::Task<void> ChatRepositoryImpl::updateChat(ChatEntity chat)
{
    // toUpdatedRow supplies the current time as updatedAt, so the entity's own value is ignored.
    co_await m_dao.updateChat(toUpdatedRow(chat));
}

QCoro::Task<void> ChatRepositoryImpl::deleteChat(qint64 id)
{
    co_await m_dao.deleteChat(id);
}

Watch<qint64> ChatRepositoryImpl::watchChatCount()
{
    return m_dao.watchChatCount();
}

Watch<QList<ChatEntity>> ChatRepositoryImpl::watchFilteredChats(ChatListFilter filter)
{
    return mapWatch(
        m_dao.watchWithFilter(filter.folderFilter(), filter.sortMode(), filter.tagIdsAnd()),
        &toEntities<db::Chat>);
}

QCoro::Task<int> ChatRepositoryImpl::bulkMoveChatsToFolder(
    QList<qint64> chatIds, std::optional<qint64> folderId)
{
    co_return co_await m_dao.bulkMoveToFolder(chatIds, folderId);
}

QCoro::Task<int> ChatRepositoryImpl::bulkDeleteChats(QList<qint64> chatIds)
{
    co_return co_await m_dao.bulkDelete(chatIds);
}
