/*
 * Reads `system_prompts` rows into SystemPrompt and turns the companion into column values for
 * writing.
 */
#include "systempromptstable.h"

namespace db {

SystemPrompt SystemPrompt::fromStatement(const Statement& row)
{
    SystemPrompt record;
    record.id = row.int64(u"id");
    record.name = row.text(u"name");
    record.content = row.text(u"content");
    record.type = row.text(u"type");
    record.preHistoryContent = row.text(u"pre_history_content");
    record.postHistoryContent = row.text(u"post_history_content");
    // These two are optionals, so a prompt without a config or source file differs from one
    // holding empty text; the other texts are plain strings and cannot show that difference.
    record.configJson = row.optionalText(u"config_json");
    record.sourceFile = row.optionalText(u"source_file");
    record.isDefault = row.flag(u"is_default");
    record.createdAt = row.dateTime(u"created_at");
    record.updatedAt = row.dateTime(u"updated_at");
    return record;
}

SystemPromptsCompanion SystemPromptsCompanion::insert(QString name, QString content)
{
    SystemPromptsCompanion record;
    record.name = std::move(name);
    record.content = std::move(content);
    return record;
}

// Setting configJson to an empty optional is not the same as leaving it absent: the first is a
// value to write, the second keeps the stored one on update.
ColumnValues SystemPromptsCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("name", name)
        .add("content", content)
        .add("type", type)
        .add("pre_history_content", preHistoryContent)
        .add("post_history_content", postHistoryContent)
        .add("config_json", configJson)
        .add("source_file", sourceFile)
        .add("is_default", isDefault)
        .add("created_at", createdAt)
        .add("updated_at", updatedAt)
        .build();
}

} // namespace db
