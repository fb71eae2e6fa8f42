#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `chat_tags`. User-defined labels for chats. `color` is a 32-bit ARGB value.
struct ChatTag {
    qint64 id = 0;
    QString name;
    std::optional<qint64> color;
    qint64 sortIndex = 0;
    QDateTime createdAt;
    QDateTime updatedAt;

    static ChatTag fromStatement(const Statement& row);
    bool operator==(const ChatTag&) const = default;
};

// An insert or update of `chat_tags`: absent fields take their defaults on insert and keep
// their stored values on update.
struct ChatTagsCompanion {
    Value<qint64> id;
    Value<QString> name;
    Value<std::optional<qint64>> color;
    Value<qint64> sortIndex;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // The insert form: exactly the columns an insert must give.
    static ChatTagsCompanion insert(QString name);
    ColumnValues columnValues() const;
    bool operator==(const ChatTagsCompanion&) const = default;
};

} // namespace db
