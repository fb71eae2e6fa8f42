#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/chattagstable.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// Tags and their many-to-many assignments to chats. Tag names are trimmed and unique ignoring
// letter case (NameFolding); a clash raises DuplicateTagNameException. Colours are 32-bit ARGB
// values. The static methods are the bodies of the asynchronous ones.
class ChatTagsDao {
public:
    // Every requested chat id is a key; a chat without tags maps to an empty list.
    using TagsByChat = QMap<qint64, QList<db::ChatTag>>;

    explicit ChatTagsDao(AppDatabase& database);

    // Ordered by sort index, then name.
    Watch<QList<db::ChatTag>> watchAllTags();
    QCoro::Task<QSet<qint64>> getAllTagIds();
    // Returns the new tag's id. Throws DuplicateTagNameException, or InvalidDataException for a
    // name that is empty or longer than 32 characters after trimming.
    QCoro::Task<qint64> createTag(std::optional<qint64> color, QString name);
    // Sets name and colour (none clears it). Same name rules; a tag may keep its own name in
    // another letter case.
    QCoro::Task<void> updateTag(qint64 id, std::optional<qint64> color, QString name);
    // Its assignments go with it.
    QCoro::Task<int> deleteTag(qint64 id);
    // The chat's tags, ordered by sort index, then name.
    Watch<QList<db::ChatTag>> watchTagsForChat(qint64 chatId);
    // For an empty list: one empty map, never re-emitted.
    Watch<TagsByChat> watchTagsForChats(QList<qint64> chatIds);
    // Adding a tag that is already on the chat is harmless. Both sets empty: nothing happens.
    QCoro::Task<void> updateTagsForChat(qint64 chatId, QSet<qint64> add, QSet<qint64> remove);
    // The same diff for many chats at once. Nothing happens when there are no chats or no tags.
    QCoro::Task<void> applyBulkTagDiff(
        QList<qint64> chatIds, QList<qint64> add, QList<qint64> remove);

    static QList<db::ChatTag> getAllTags(Connection& connection);
    static QSet<qint64> getAllTagIds(Connection& connection);
    static qint64 createTag(
        Connection& connection, const std::optional<qint64>& color, const QString& name);
    static void updateTag(
        Connection& connection, qint64 id, const std::optional<qint64>& color, const QString& name);
    static int deleteTag(Connection& connection, qint64 id);
    static QList<db::ChatTag> getTagsForChat(Connection& connection, qint64 chatId);
    static TagsByChat getTagsForChats(Connection& connection, const QList<qint64>& chatIds);
    static void updateTagsForChat(
        Connection& connection, qint64 chatId, const QSet<qint64>& add, const QSet<qint64>& remove);
    static void applyBulkTagDiff(Connection& connection, const QList<qint64>& chatIds,
        const QList<qint64>& add, const QList<qint64>& remove);

private:
    AppDatabase& m_database;
};
