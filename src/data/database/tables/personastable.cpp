/*
 * Reads `personas` rows into Persona and turns the companion into column values for writing.
 */
#include "personastable.h"

namespace db {

Persona Persona::fromStatement(const Statement& row)
{
    Persona record;
    record.id = row.int64(u"id");
    record.name = row.text(u"name");
    record.description = row.text(u"description");
    record.avatarPath = row.optionalText(u"avatar_path");
    record.isDefault = row.flag(u"is_default");
    record.createdAt = row.dateTime(u"created_at");
    return record;
}

// Only the name is set, so isDefault stays absent; making a persona the default, and clearing the
// flag on another, is up to the caller.
PersonasCompanion PersonasCompanion::insert(QString name)
{
    PersonasCompanion record;
    record.name = std::move(name);
    return record;
}

ColumnValues PersonasCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("name", name)
        .add("description", description)
        .add("avatar_path", avatarPath)
        .add("is_default", isDefault)
        .add("created_at", createdAt)
        .build();
}

} // namespace db
