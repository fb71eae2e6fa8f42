#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `chat_folders`. Folders for chats, nestable. `color` is a 32-bit ARGB value.
struct ChatFolder {
    qint64 id = 0;
    QString name;
    std::optional<qint64> parentFolderId;
    qint64 sortIndex = 0;
    std::optional<qint64> color;
    QDateTime createdAt;
    QDateTime updatedAt;

    static ChatFolder fromStatement(const Statement& row);
    bool operator==(const ChatFolder&) const = default;
};

// An insert or update of `chat_folders`: absent fields take their defaults on insert and keep
// their stored values on update.
struct ChatFoldersCompanion {
    Value<qint64> id;
    Value<QString> name;
    Value<std::optional<qint64>> parentFolderId;
    Value<qint64> sortIndex;
    Value<std::optional<qint64>> color;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // The insert form: exactly the columns an insert must give.
    static ChatFoldersCompanion insert(QString name);
    ColumnValues columnValues() const;
    bool operator==(const ChatFoldersCompanion&) const = default;
};

} // namespace db
