/*
 * Reads `lorebooks` rows into Lorebook and turns the companion into column values for writing.
 */
#include "lorebookstable.h"

namespace db {

Lorebook Lorebook::fromStatement(const Statement& row)
{
    Lorebook record;
    record.id = row.int64(u"id");
    record.name = row.text(u"name");
    record.description = row.text(u"description");
    record.isGlobal = row.flag(u"is_global");
    record.scanDepth = row.int64(u"scan_depth");
    record.tokenBudget = row.int64(u"token_budget");
    record.ttl = row.int64(u"ttl");
    record.recursiveScanning = row.flag(u"recursive_scanning");
    // Empty when the book is tied to no character, which an id of 0 would not express.
    record.characterId = row.optionalInt64(u"character_id");
    record.createdAt = row.dateTime(u"created_at");
    record.updatedAt = row.dateTime(u"updated_at");
    return record;
}

LorebooksCompanion LorebooksCompanion::insert(QString name)
{
    LorebooksCompanion record;
    record.name = std::move(name);
    return record;
}

ColumnValues LorebooksCompanion::columnValues() const
{
    // TableWriter fills in missing time stamps on insert but not on update, so a caller that wants
    // `updated_at` to move must set updatedAt itself.
    return ColumnValuesBuilder()
        .add("id", id)
        .add("name", name)
        .add("description", description)
        .add("is_global", isGlobal)
        .add("scan_depth", scanDepth)
        .add("token_budget", tokenBudget)
        .add("ttl", ttl)
        .add("recursive_scanning", recursiveScanning)
        .add("character_id", characterId)
        .add("created_at", createdAt)
        .add("updated_at", updatedAt)
        .build();
}

} // namespace db
