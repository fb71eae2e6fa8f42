/*
 * Reads `settings` rows into Setting and turns the companion into column values for writing.
 */
#include "settingstable.h"

namespace db {

Setting Setting::fromStatement(const Statement& row)
{
    Setting record;
    record.id = row.int64(u"id");
    record.key = row.text(u"key");
    record.value = row.text(u"value");
    record.updatedAt = row.dateTime(u"updated_at");
    return record;
}

// `value` has to be JSON text already: it is stored as given, neither encoded nor parsed here.
SettingsCompanion SettingsCompanion::insert(QString key, QString value)
{
    SettingsCompanion record;
    record.key = std::move(key);
    record.value = std::move(value);
    return record;
}

ColumnValues SettingsCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("key", key)
        .add("value", value)
        .add("updated_at", updatedAt)
        .build();
}

} // namespace db
