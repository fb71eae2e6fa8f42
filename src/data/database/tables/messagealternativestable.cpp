/*
 * Reads `message_alternatives` rows into MessageAlternative and turns the companion into column
 * values for writing.
 */
#include "messagealternativestable.h"

namespace db {

MessageAlternative MessageAlternative::fromStatement(const Statement& row)
{
    MessageAlternative record;
    record.id = row.int64(u"id");
    record.messageId = row.int64(u"message_id");
    record.alternativeIndex = row.int64(u"alternative_index");
    record.content = row.text(u"content");
    // An optional keeps a missing thinking text apart from an empty one.
    record.thinkingContent = row.optionalText(u"thinking_content");
    record.tokenCount = row.int64(u"token_count");
    record.createdAt = row.dateTime(u"created_at");
    return record;
}

// The caller chooses alternativeIndex; nothing here looks up the next free index for the message.
// Token count and thinking text stay absent unless they are set on the returned record before it
// is written.
MessageAlternativesCompanion MessageAlternativesCompanion::insert(
    qint64 messageId, qint64 alternativeIndex, QString content)
{
    MessageAlternativesCompanion record;
    record.messageId = std::move(messageId);
    record.alternativeIndex = std::move(alternativeIndex);
    record.content = std::move(content);
    return record;
}

ColumnValues MessageAlternativesCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("message_id", messageId)
        .add("alternative_index", alternativeIndex)
        .add("content", content)
        .add("thinking_content", thinkingContent)
        .add("token_count", tokenCount)
        .add("created_at", createdAt)
        .build();
}

} // namespace db
