/*
 * Abstract access to tags and to which chats carry them, with tasks for single reads and changes
 * and a Watch for values that are followed.
 */
#pragma once

#include "data/database/livequery.h"
#include "domain/entities/chattag.h"

#include <QMap>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <optional>

// Tags and their assignments to chats. Names are unique ignoring letter case
// (DuplicateTagNameException).
class ChatTagsRepository {
public:
    virtual ~ChatTagsRepository() = default;

    virtual Watch<QList<ChatTag>> watchAllTags() = 0;
    virtual QCoro::Task<QSet<qint64>> getAllTagIds() = 0;
    virtual QCoro::Task<qint64> createTag(std::optional<qint64> color, QString name) = 0;
    virtual QCoro::Task<void> updateTag(qint64 id, std::optional<qint64> color, QString name) = 0;
    virtual QCoro::Task<void> deleteTag(qint64 id) = 0;
    virtual Watch<QList<ChatTag>> watchTagsForChat(qint64 chatId) = 0;
    virtual Watch<QMap<qint64, QList<ChatTag>>> watchTagsForChats(QList<qint64> chatIds) = 0;
    // Takes the difference to apply, not the full set of tags the chat should end up with.
    virtual QCoro::Task<void> updateTagsForChat(
        qint64 chatId, QSet<qint64> add, QSet<qint64> remove)
        = 0;
    // One add and remove pair applies to every chat in the list.
    virtual QCoro::Task<void> applyBulkTagDiff(
        QList<qint64> chatIds, QList<qint64> add, QList<qint64> remove)
        = 0;
};
