#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `chats`. One conversation with one character.
struct Chat {
    qint64 id = 0;
    qint64 characterId = 0;
    std::optional<qint64> personaId;
    std::optional<qint64> systemPromptId;
    std::optional<qint64> folderId;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> lastMessageAt;
    qint64 messageCount = 0;

    static Chat fromStatement(const Statement& row);
    bool operator==(const Chat&) const = default;
};

// An insert or update of `chats`: absent fields take their defaults on insert and keep
// their stored values on update.
struct ChatsCompanion {
    Value<qint64> id;
    Value<qint64> characterId;
    Value<std::optional<qint64>> personaId;
    Value<std::optional<qint64>> systemPromptId;
    Value<std::optional<qint64>> folderId;
    Value<QString> title;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;
    Value<std::optional<QDateTime>> lastMessageAt;
    Value<qint64> messageCount;

    // The insert form: exactly the columns an insert must give.
    static ChatsCompanion insert(qint64 characterId);
    ColumnValues columnValues() const;
    bool operator==(const ChatsCompanion&) const = default;
};

} // namespace db
