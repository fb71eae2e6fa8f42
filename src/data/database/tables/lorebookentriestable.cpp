/*
 * Reads `lorebook_entries` rows into LorebookEntry and turns the companion into column values for
 * writing. The column names are repeated as literals in both directions, so a renamed column has
 * to change in both places.
 */
#include "lorebookentriestable.h"

namespace db {

LorebookEntry LorebookEntry::fromStatement(const Statement& row)
{
    LorebookEntry record;
    record.id = row.int64(u"id");
    record.lorebookId = row.int64(u"lorebook_id");
    record.name = row.text(u"name");
    // Both key lists stay as raw JSON text here; parsing them is left to the code that uses the
    // entry.
    record.keys = row.text(u"keys");
    record.secondaryKeys = row.text(u"secondary_keys");
    record.content = row.text(u"content");
    record.isEnabled = row.flag(u"is_enabled");
    record.insertionOrder = row.int64(u"insertion_order");
    record.priority = row.int64(u"priority");
    record.caseSensitive = row.flag(u"case_sensitive");
    record.selective = row.flag(u"selective");
    record.constant = row.flag(u"constant");
    record.position = row.text(u"position");
    record.createdAt = row.dateTime(u"created_at");
    return record;
}

LorebookEntriesCompanion LorebookEntriesCompanion::insert(
    qint64 lorebookId, QString keys, QString content)
{
    LorebookEntriesCompanion record;
    record.lorebookId = std::move(lorebookId);
    record.keys = std::move(keys);
    record.content = std::move(content);
    return record;
}

ColumnValues LorebookEntriesCompanion::columnValues() const
{
    // Each name must match a column of the table, since TableWriter::validate throws
    // InvalidDataException for one it does not find.
    return ColumnValuesBuilder()
        .add("id", id)
        .add("lorebook_id", lorebookId)
        .add("name", name)
        .add("keys", keys)
        .add("secondary_keys", secondaryKeys)
        .add("content", content)
        .add("is_enabled", isEnabled)
        .add("insertion_order", insertionOrder)
        .add("priority", priority)
        .add("case_sensitive", caseSensitive)
        .add("selective", selective)
        .add("constant", constant)
        .add("position", position)
        .add("created_at", createdAt)
        .build();
}

} // namespace db
