/*
 * Reads `messages` rows into Message and turns the companion into column values for writing.
 */
#include "messagestable.h"

namespace db {

Message Message::fromStatement(const Statement& row)
{
    Message record;
    record.id = row.int64(u"id");
    record.chatId = row.int64(u"chat_id");
    record.role = row.text(u"role");
    record.content = row.text(u"content");
    record.thinkingContent = row.optionalText(u"thinking_content");
    record.activeAlternativeIndex = row.int64(u"active_alternative_index");
    record.tokenCount = row.int64(u"token_count");
    record.sortOrder = row.int64(u"sort_order");
    record.createdAt = row.dateTime(u"created_at");
    return record;
}

// The caller supplies sortOrder, as the place in the chat is not worked out here. Fields such as
// activeAlternativeIndex stay absent and can still be set on the returned record.
MessagesCompanion MessagesCompanion::insert(
    qint64 chatId, QString role, QString content, qint64 sortOrder)
{
    MessagesCompanion record;
    record.chatId = std::move(chatId);
    record.role = std::move(role);
    record.content = std::move(content);
    record.sortOrder = std::move(sortOrder);
    return record;
}

ColumnValues MessagesCompanion::columnValues() const
{
    // Keep the order of the columns fixed: TableInserter looks up its prepared statements by the
    // ordered list of names.
    return ColumnValuesBuilder()
        .add("id", id)
        .add("chat_id", chatId)
        .add("role", role)
        .add("content", content)
        .add("thinking_content", thinkingContent)
        .add("active_alternative_index", activeAlternativeIndex)
        .add("token_count", tokenCount)
        .add("sort_order", sortOrder)
        .add("created_at", createdAt)
        .build();
}

} // namespace db
