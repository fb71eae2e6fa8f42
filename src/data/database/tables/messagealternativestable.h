#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `message_alternatives`. The alternative texts (swipes) of a message.
struct MessageAlternative {
    qint64 id = 0;
    qint64 messageId = 0;
    qint64 alternativeIndex = 0;
    QString content;
    std::optional<QString> thinkingContent;
    qint64 tokenCount = 0;
    QDateTime createdAt;

    static MessageAlternative fromStatement(const Statement& row);
    bool operator==(const MessageAlternative&) const = default;
};

// An insert or update of `message_alternatives`: absent fields take their defaults on insert and
// keep their stored values on update.
struct MessageAlternativesCompanion {
    Value<qint64> id;
    Value<qint64> messageId;
    Value<qint64> alternativeIndex;
    Value<QString> content;
    Value<std::optional<QString>> thinkingContent;
    Value<qint64> tokenCount;
    Value<QDateTime> createdAt;

    // The insert form: exactly the columns an insert must give.
    static MessageAlternativesCompanion insert(
        qint64 messageId, qint64 alternativeIndex, QString content);
    ColumnValues columnValues() const;
    bool operator==(const MessageAlternativesCompanion&) const = default;
};

} // namespace db
