#pragma once

#include "data/database/livequery.h"
#include "domain/entities/chatfolder.h"

#include <QMap>
#include <qcoro/qcorotask.h>

#include <optional>

// Folders for chats. Names are unique ignoring letter case (DuplicateFolderNameException).
// Chat counts are keyed by folder id; the key none counts the chats in no folder.
class ChatFoldersRepository {
public:
    virtual ~ChatFoldersRepository() = default;

    virtual Watch<QList<ChatFolder>> watchAllFolders() = 0;
    virtual QCoro::Task<std::optional<ChatFolder>> getFolderById(qint64 id) = 0;
    virtual QCoro::Task<qint64> createFolder(QString name) = 0;
    virtual QCoro::Task<void> renameFolder(qint64 id, QString name) = 0;
    virtual QCoro::Task<void> deleteFolder(qint64 id) = 0;
    virtual Watch<QMap<std::optional<qint64>, qint64>> watchChatCountsByFolder() = 0;
};
