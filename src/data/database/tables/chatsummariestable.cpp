/*
 * Reads a chat summary row into a ChatSummary and turns a ChatSummariesCompanion into column
 * values for writing.
 */
#include "chatsummariestable.h"

namespace db {

ChatSummary ChatSummary::fromStatement(const Statement& row)
{
    ChatSummary record;
    record.id = row.int64(u"id");
    record.chatId = row.int64(u"chat_id");
    record.content = row.text(u"content");
    // The flag is read as an integer: a value other than 0 is true, and NULL reads as false.
    // Statement::bind() writes a bool as 1 or 0 to match.
    record.enabled = row.flag(u"enabled");
    // Empty when NULL, so a stored sort order of 0 is not confused with none.
    record.lastSummarizedSortOrder = row.optionalInt64(u"last_summarized_sort_order");
    record.summarizedMessageCount = row.int64(u"summarized_message_count");
    record.lastSummarizedAt = row.optionalDateTime(u"last_summarized_at");
    record.createdAt = row.dateTime(u"created_at");
    record.updatedAt = row.dateTime(u"updated_at");
    return record;
}

ChatSummariesCompanion ChatSummariesCompanion::insert(qint64 chatId)
{
    ChatSummariesCompanion record;
    record.chatId = std::move(chatId);
    return record;
}

ColumnValues ChatSummariesCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("chat_id", chatId)
        .add("content", content)
        .add("enabled", enabled)
        .add("last_summarized_sort_order", lastSummarizedSortOrder)
        .add("summarized_message_count", summarizedMessageCount)
        .add("last_summarized_at", lastSummarizedAt)
        .add("created_at", createdAt)
        .add("updated_at", updatedAt)
        .build();
}

} // namespace db
