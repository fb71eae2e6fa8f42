/*
 * Converts between `chat_tag_assignments` rows and C++ records: fromStatement reads a result row
 * by column name, and columnValues turns the companion into the name and value pairs that
 * TableWriter checks and binds.
 */
#include "chattagassignmentstable.h"

namespace db {

ChatTagAssignment ChatTagAssignment::fromStatement(const Statement& row)
{
    ChatTagAssignment record;
    record.chatId = row.int64(u"chat_id");
    record.tagId = row.int64(u"tag_id");
    record.assignedAt = row.dateTime(u"assigned_at");
    return record;
}

ChatTagAssignmentsCompanion ChatTagAssignmentsCompanion::insert(qint64 chatId, qint64 tagId)
{
    ChatTagAssignmentsCompanion record;
    record.chatId = std::move(chatId);
    record.tagId = std::move(tagId);
    return record;
}

ColumnValues ChatTagAssignmentsCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("chat_id", chatId)
        .add("tag_id", tagId)
        .add("assigned_at", assignedAt)
        .build();
}

} // namespace db
