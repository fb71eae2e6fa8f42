#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/chatfolderstable.h"

#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// The folders a chat can be filed in (one folder per chat, `chats.folder_id`). Folder names are
// trimmed and unique ignoring letter case (NameFolding); a clash raises
// DuplicateFolderNameException. The static methods are the bodies of the asynchronous ones.
class ChatFoldersDao {
public:
    // Number of chats per folder. The key is the folder id, or std::nullopt for the chats in no
    // folder (an optional key rather than a sentinel id, so no real id can ever be mistaken for
    // "no folder"; QMap sorts the empty key first). Folders without chats have no key.
    using ChatCounts = QMap<std::optional<qint64>, qint64>;

    explicit ChatFoldersDao(AppDatabase& database);

    // Ordered by sort index, then name.
    Watch<QList<db::ChatFolder>> watchAllFolders();
    QCoro::Task<std::optional<db::ChatFolder>> getFolderById(qint64 id);
    // Returns the new folder's id. Throws DuplicateFolderNameException, or InvalidDataException
    // for a name that is empty or longer than 64 characters after trimming.
    QCoro::Task<qint64> createFolder(QString name);
    // Same rules; renaming a folder to its own name in another letter case is allowed.
    QCoro::Task<void> renameFolder(qint64 id, QString name);
    // Its chats end up in no folder and its sub-folders at the top level.
    QCoro::Task<void> deleteFolder(qint64 id);
    Watch<ChatCounts> watchChatCountsByFolder();

    static QList<db::ChatFolder> getAllFolders(Connection& connection);
    static std::optional<db::ChatFolder> getFolderById(Connection& connection, qint64 id);
    static qint64 createFolder(Connection& connection, const QString& name);
    static void renameFolder(Connection& connection, qint64 id, const QString& name);
    static void deleteFolder(Connection& connection, qint64 id);
    static ChatCounts getChatCountsByFolder(Connection& connection);

private:
    AppDatabase& m_database;
};
