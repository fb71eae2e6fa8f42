/*
 * Builds a Chat from a result row and column values from a ChatsCompanion, keeping NULL links
 * apart from id 0.
 */
#include "chatstable.h"

namespace db {

Chat Chat::fromStatement(const Statement& row)
{
    Chat record;
    record.id = row.int64(u"id");
    record.characterId = row.int64(u"character_id");
    record.personaId = row.optionalInt64(u"persona_id");
    record.systemPromptId = row.optionalInt64(u"system_prompt_id");
    record.folderId = row.optionalInt64(u"folder_id");
    record.title = row.text(u"title");
    record.createdAt = row.dateTime(u"created_at");
    record.updatedAt = row.dateTime(u"updated_at");
    // A NULL column gives an empty optional here, without its text being passed to
    // Timestamp::decode().
    record.lastMessageAt = row.optionalDateTime(u"last_message_at");
    record.messageCount = row.int64(u"message_count");
    return record;
}

// Sets the character alone; persona, system prompt, folder, title, times and message count stay
// absent unless the caller fills them in before writing.
ChatsCompanion ChatsCompanion::insert(qint64 characterId)
{
    ChatsCompanion record;
    record.characterId = std::move(characterId);
    return record;
}

ColumnValues ChatsCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("character_id", characterId)
        .add("persona_id", personaId)
        .add("system_prompt_id", systemPromptId)
        .add("folder_id", folderId)
        .add("title", title)
        .add("created_at", createdAt)
        .add("updated_at", updatedAt)
        .add("last_message_at", lastMessageAt)
        .add("message_count", messageCount)
        .build();
}

} // namespace db
