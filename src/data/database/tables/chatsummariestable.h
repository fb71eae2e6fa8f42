#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `chat_summaries`. The running summary of a chat, at most one per chat.
struct ChatSummary {
    qint64 id = 0;
    qint64 chatId = 0;
    QString content;
    bool enabled = false;
    std::optional<qint64> lastSummarizedSortOrder;
    qint64 summarizedMessageCount = 0;
    std::optional<QDateTime> lastSummarizedAt;
    QDateTime createdAt;
    QDateTime updatedAt;

    static ChatSummary fromStatement(const Statement& row);
    bool operator==(const ChatSummary&) const = default;
};

// An insert or update of `chat_summaries`: absent fields take their defaults on insert and keep
// their stored values on update.
struct ChatSummariesCompanion {
    Value<qint64> id;
    Value<qint64> chatId;
    Value<QString> content;
    Value<bool> enabled;
    Value<std::optional<qint64>> lastSummarizedSortOrder;
    Value<qint64> summarizedMessageCount;
    Value<std::optional<QDateTime>> lastSummarizedAt;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // The insert form: exactly the columns an insert must give.
    static ChatSummariesCompanion insert(qint64 chatId);
    ColumnValues columnValues() const;
    bool operator==(const ChatSummariesCompanion&) const = default;
};

} // namespace db
