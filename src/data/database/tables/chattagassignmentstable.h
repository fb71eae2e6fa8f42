#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `chat_tag_assignments`. Which tag is on which chat.
struct ChatTagAssignment {
    qint64 chatId = 0;
    qint64 tagId = 0;
    QDateTime assignedAt;

    static ChatTagAssignment fromStatement(const Statement& row);
    bool operator==(const ChatTagAssignment&) const = default;
};

// An insert or update of `chat_tag_assignments`: absent fields take their defaults on insert and
// keep their stored values on update.
struct ChatTagAssignmentsCompanion {
    Value<qint64> chatId;
    Value<qint64> tagId;
    Value<QDateTime> assignedAt;

    // The insert form: exactly the columns an insert must give.
    static ChatTagAssignmentsCompanion insert(qint64 chatId, qint64 tagId);
    ColumnValues columnValues() const;
    bool operator==(const ChatTagAssignmentsCompanion&) const = default;
};

} // namespace db
