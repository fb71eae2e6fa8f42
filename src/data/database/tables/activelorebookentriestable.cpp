/*
 * Turns a result row into an ActiveLorebookEntry by column name, and a companion's fields back
 * into name and value pairs for writing.
 */
#include "activelorebookentriestable.h"

namespace db {

ActiveLorebookEntry ActiveLorebookEntry::fromStatement(const Statement& row)
{
    ActiveLorebookEntry record;
    // The order of these reads helps Statement::columnIndex(), which starts each search after the
    // last hit. A result with its columns in another order still works, but a missing column
    // throws DatabaseException.
    record.id = row.int64(u"id");
    record.chatId = row.int64(u"chat_id");
    record.lorebookEntryId = row.int64(u"lorebook_entry_id");
    record.activatedAtMessageIndex = row.int64(u"activated_at_message_index");
    record.remainingTtl = row.int64(u"remaining_ttl");
    record.activatedAt = row.dateTime(u"activated_at");
    return record;
}

// Leaves id and activatedAt unset, so a new row takes the defaults for them.
ActiveLorebookEntriesCompanion ActiveLorebookEntriesCompanion::insert(
    qint64 chatId, qint64 lorebookEntryId, qint64 activatedAtMessageIndex, qint64 remainingTtl)
{
    ActiveLorebookEntriesCompanion record;
    record.chatId = std::move(chatId);
    record.lorebookEntryId = std::move(lorebookEntryId);
    record.activatedAtMessageIndex = std::move(activatedAtMessageIndex);
    record.remainingTtl = std::move(remainingTtl);
    return record;
}

ColumnValues ActiveLorebookEntriesCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("chat_id", chatId)
        .add("lorebook_entry_id", lorebookEntryId)
        .add("activated_at_message_index", activatedAtMessageIndex)
        .add("remaining_ttl", remainingTtl)
        .add("activated_at", activatedAt)
        .build();
}

} // namespace db
