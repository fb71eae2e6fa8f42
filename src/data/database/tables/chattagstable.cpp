/*
 * Maps `chat_tags` rows to ChatTag by column name and turns the companion into the column list
 * that TableWriter writes.
 */
#include "chattagstable.h"

namespace db {

ChatTag ChatTag::fromStatement(const Statement& row)
{
    ChatTag record;
    record.id = row.int64(u"id");
    record.name = row.text(u"name");
    // Read as an optional, so a tag with no color stays distinct from one whose color is 0.
    record.color = row.optionalInt64(u"color");
    record.sortIndex = row.int64(u"sort_index");
    record.createdAt = row.dateTime(u"created_at");
    record.updatedAt = row.dateTime(u"updated_at");
    return record;
}

ChatTagsCompanion ChatTagsCompanion::insert(QString name)
{
    ChatTagsCompanion record;
    record.name = std::move(name);
    return record;
}

ColumnValues ChatTagsCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("name", name)
        .add("color", color)
        .add("sort_index", sortIndex)
        .add("created_at", createdAt)
        .add("updated_at", updatedAt)
        .build();
}

} // namespace db
