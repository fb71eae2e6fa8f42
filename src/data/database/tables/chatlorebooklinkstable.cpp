/*
 * Reads and writes the pairs of chat and lorebook ids that attach lorebooks to chats.
 */
#include "chatlorebooklinkstable.h"

namespace db {

ChatLorebookLink ChatLorebookLink::fromStatement(const Statement& row)
{
    ChatLorebookLink record;
    record.chatId = row.int64(u"chat_id");
    record.lorebookId = row.int64(u"lorebook_id");
    return record;
}

// The record has no id of its own; the two ids together are its whole content.
ChatLorebookLinksCompanion ChatLorebookLinksCompanion::insert(qint64 chatId, qint64 lorebookId)
{
    ChatLorebookLinksCompanion record;
    record.chatId = std::move(chatId);
    record.lorebookId = std::move(lorebookId);
    return record;
}

ColumnValues ChatLorebookLinksCompanion::columnValues() const
{
    return ColumnValuesBuilder().add("chat_id", chatId).add("lorebook_id", lorebookId).build();
}

} // namespace db
