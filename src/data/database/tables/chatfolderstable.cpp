/*
 * Converts between `chat_folders` rows and the folder structs, one method for reading and one for
 * writing.
 */
#include "chatfolderstable.h"

namespace db {

ChatFolder ChatFolder::fromStatement(const Statement& row)
{
    ChatFolder record;
    record.id = row.int64(u"id");
    record.name = row.text(u"name");
    // NULL becomes an empty optional; plain int64() would give 0, which reads like a folder id.
    record.parentFolderId = row.optionalInt64(u"parent_folder_id");
    record.sortIndex = row.int64(u"sort_index");
    // As an ARGB value 0 is a real colour, fully transparent black, so NULL needs its own state.
    record.color = row.optionalInt64(u"color");
    record.createdAt = row.dateTime(u"created_at");
    record.updatedAt = row.dateTime(u"updated_at");
    return record;
}

ChatFoldersCompanion ChatFoldersCompanion::insert(QString name)
{
    ChatFoldersCompanion record;
    record.name = std::move(name);
    return record;
}

ColumnValues ChatFoldersCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("name", name)
        .add("parent_folder_id", parentFolderId)
        .add("sort_index", sortIndex)
        .add("color", color)
        .add("created_at", createdAt)
        .add("updated_at", updatedAt)
        .build();
}

} // namespace db
