/*
 * Gives the domain layer access to chat tags and to the links between tags and chats, both through
 * one ChatTagsDao. Watches are mapped from rows to ChatTag, while writes pass plain ids, colours
 * and names, so no update record is built here.
 */
#include "chattagsrepositoryimpl.h"

#include "data/database/daos/chattagsdao.h"
#include "entityconversions.h"

using namespace EntityConversions;

ChatTagsRepositoryImpl::ChatTagsRepositoryImpl(ChatTagsDao& dao)
    : m_dao(dao)
{
}

Watch<QList<ChatTag>> ChatTagsRepositoryImpl::watchAllTags()
{
    // The row type is spelled out because toEntities is passed as a function, with no argument to
    // deduce it from.
    return mapWatch(m_dao.watchAllTags(), &toEntities<db::ChatTag>);
}

QCoro::Task<QSet<qint64>> ChatTagsRepositoryImpl::getAllTagIds()
{
    co_return co_await m_dao.getAllTagIds();
}

QCoro::Task<qint64> ChatTagsRepositoryImpl::createTag(std::optional<qint64> color, QString name)
{
    co_return co_await m_dao.createTag(color, name);
}

QCoro::Task<void> ChatTagsRepositoryImpl::updateTag(
    qint64 id, std::optional<qint64> color, QString name)
{
    co_await m_dao.updateTag(id, color, name);
}

QCoro::Task<void> ChatTagsRepositoryImpl::deleteTag(qint64 id)
{
    co_await m_dao.deleteTag(id);
}

Watch<QList<ChatTag>> ChatTagsRepositoryImpl::watchTagsForChat(qint64 chatId)
{
    return mapWatch(m_dao.watchTagsForChat(chatId), &toEntities<db::ChatTag>);
}

Watch<QMap<qint64, QList<ChatTag>>> ChatTagsRepositoryImpl::watchTagsForChats(QList<qint64> chatIds)
{
    // Keys stay as they are and only the lists are converted, so {7: [row, row]} becomes {7: [tag,
    // tag]}. A chat id that is absent from the rows is absent from the result too, so callers must
    // not expect an entry for each id they asked for.
    return mapWatch(
        m_dao.watchTagsForChats(chatIds), [](const QMap<qint64, QList<db::ChatTag>>& rows) {
            QMap<qint64, QList<ChatTag>> tags;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                tags.insert(it.key(), toEntities(it.value()));
            return tags;
        });
}

QCoro::Task<void> ChatTagsRepositoryImpl::updateTagsForChat(
    qint64 chatId, QSet<qint64> add, QSet<qint64> remove)
{
    co_await m_dao.updateTagsForChat(chatId, add, remove);
}

QCoro::Task<void> ChatTagsRepositoryImpl::applyBulkTagDiff(
    QList<qint64> chatIds, QList<qint64> add, QList<qint64> remove)
{
    co_await m_dao.applyBulkTagDiff(chatIds, add, remove);
}
