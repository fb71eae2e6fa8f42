/*
 * Reads a character row into a Character and lists a CharactersCompanion's fields under their
 * column names for a write; the column strings in both directions must match the table.
 */
#include "characterstable.h"

namespace db {

Character Character::fromStatement(const Statement& row)
{
    Character record;
    record.id = row.int64(u"id");
    record.name = row.text(u"name");
    record.description = row.text(u"description");
    record.personality = row.text(u"personality");
    record.scenario = row.text(u"scenario");
    record.firstMessage = row.text(u"first_message");
    record.exampleDialogs = row.text(u"example_dialogs");
    record.systemPrompt = row.text(u"system_prompt");
    record.postHistoryInstructions = row.text(u"post_history_instructions");
    record.creatorNotes = row.text(u"creator_notes");
    record.tags = row.text(u"tags");
    // These two columns may be NULL, which stays distinct from empty text; the plain text() reads
    // above turn NULL into an empty string.
    record.avatarPath = row.optionalText(u"avatar_path");
    record.sourceJson = row.optionalText(u"source_json");
    record.createdAt = row.dateTime(u"created_at");
    record.importedAt = row.dateTime(u"imported_at");
    return record;
}

// Only the name is set. It is taken by value and moved in, so a caller passing a temporary pays
// for no copy of the text.
CharactersCompanion CharactersCompanion::insert(QString name)
{
    CharactersCompanion record;
    record.name = std::move(name);
    return record;
}

ColumnValues CharactersCompanion::columnValues() const
{
    return ColumnValuesBuilder()
        .add("id", id)
        .add("name", name)
        .add("description", description)
        .add("personality", personality)
        .add("scenario", scenario)
        .add("first_message", firstMessage)
        .add("example_dialogs", exampleDialogs)
        .add("system_prompt", systemPrompt)
        .add("post_history_instructions", postHistoryInstructions)
        .add("creator_notes", creatorNotes)
        .add("tags", tags)
        .add("avatar_path", avatarPath)
        .add("source_json", sourceJson)
        .add("created_at", createdAt)
        .add("imported_at", importedAt)
        .build();
}

} // namespace db
