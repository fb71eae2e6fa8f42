#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `chat_lorebook_links`. A lorebook attached to a chat.
struct ChatLorebookLink {
    qint64 chatId = 0;
    qint64 lorebookId = 0;

    static ChatLorebookLink fromStatement(const Statement& row);
    bool operator==(const ChatLorebookLink&) const = default;
};

// An insert or update of `chat_lorebook_links`: absent fields take their defaults on insert and
// keep their stored values on update.
struct ChatLorebookLinksCompanion {
    Value<qint64> chatId;
    Value<qint64> lorebookId;

    // The insert form: exactly the columns an insert must give.
    static ChatLorebookLinksCompanion insert(qint64 chatId, qint64 lorebookId);
    ColumnValues columnValues() const;
    bool operator==(const ChatLorebookLinksCompanion&) const = default;
};

} // namespace db
