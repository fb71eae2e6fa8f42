#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `messages`. The messages of a chat, in sort order.
struct Message {
    qint64 id = 0;
    qint64 chatId = 0;
    QString role;
    QString content;
    std::optional<QString> thinkingContent;
    qint64 activeAlternativeIndex = 0;
    qint64 tokenCount = 0;
    qint64 sortOrder = 0;
    QDateTime createdAt;

    static Message fromStatement(const Statement& row);
    bool operator==(const Message&) const = default;
};

// An insert or update of `messages`: absent fields take their defaults on insert and keep
// their stored values on update.
struct MessagesCompanion {
    Value<qint64> id;
    Value<qint64> chatId;
    Value<QString> role;
    Value<QString> content;
    Value<std::optional<QString>> thinkingContent;
    Value<qint64> activeAlternativeIndex;
    Value<qint64> tokenCount;
    Value<qint64> sortOrder;
    Value<QDateTime> createdAt;

    // The insert form: exactly the columns an insert must give.
    static MessagesCompanion insert(qint64 chatId, QString role, QString content, qint64 sortOrder);
    ColumnValues columnValues() const;
    bool operator==(const MessagesCompanion&) const = default;
};

} // namespace db
