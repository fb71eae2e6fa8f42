/*
 * Lays down an old database file step by step on the given connection. Most tables and the indexes
 * are taken from the hand-written expected schema, while the two tables that changed start in
 * their version 1 form and gain columns through ALTER TABLE, as an upgraded file would. Each
 * version check is a lower bound, so later versions add to earlier ones, and the version number is
 * stamped last.
 */
#include "oldschema.h"

#include "data/database/connection.h"
#include "expectedschema.h"

#include <QString>

namespace OldSchema {

namespace {

// The two tables that changed shape since version 1, as version 1 had them.
const char* systemPromptsVersion1
    = R"(CREATE TABLE "system_prompts" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "content" TEXT NOT NULL, "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1)), "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))";
// Has no folder_id: create() adds that column from version 4 on, once chat_folders exists.
const char* chatsVersion1
    = R"(CREATE TABLE "chats" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "character_id" INTEGER NOT NULL REFERENCES characters (id) ON DELETE CASCADE, "persona_id" INTEGER NULL REFERENCES personas (id) ON DELETE SET NULL, "system_prompt_id" INTEGER NULL REFERENCES system_prompts (id) ON DELETE SET NULL, "title" TEXT NOT NULL DEFAULT 'New Chat', "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "last_message_at" TEXT NULL, "message_count" INTEGER NOT NULL DEFAULT 0))";

} // namespace

// Version 4, for example, gets the version 1 tables, the extra prompt columns and the folder and
// tag tables, but no chat_summaries. Version 2 differs from version 1 only in the stored number.
void create(Connection& connection, int version)
{
    connection.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    for (const char* name :
        { "characters", "personas", "messages", "message_alternatives", "lorebooks",
            "lorebook_entries", "settings", "active_lorebook_entries", "chat_lorebook_links" })
        connection.execute(ExpectedSchema::table(QString::fromLatin1(name)));
    connection.execute(QString::fromLatin1(systemPromptsVersion1));
    connection.execute(QString::fromLatin1(chatsVersion1));
    for (const char* index : { "idx_characters_name", "idx_chats_character",
             "idx_messages_chat_sort", "idx_alternatives_message", "idx_lorebook_entries_book" })
        connection.execute(ExpectedSchema::index(QString::fromLatin1(index)));
    if (version >= 3) {
        // SQLite adds a NOT NULL column only if it has a non-null default; config_json and
        // source_file may be null and need none.
        connection.execute(QStringLiteral(R"(
ALTER TABLE system_prompts ADD COLUMN type TEXT NOT NULL DEFAULT 'custom';
ALTER TABLE system_prompts ADD COLUMN pre_history_content TEXT NOT NULL DEFAULT '';
ALTER TABLE system_prompts ADD COLUMN post_history_content TEXT NOT NULL DEFAULT '';
ALTER TABLE system_prompts ADD COLUMN config_json TEXT;
ALTER TABLE system_prompts ADD COLUMN source_file TEXT;
)"));
    }
    if (version >= 4) {
        for (const char* name : { "chat_folders", "chat_tags", "chat_tag_assignments" })
            connection.execute(ExpectedSchema::table(QString::fromLatin1(name)));
        connection.execute(QStringLiteral("ALTER TABLE chats ADD COLUMN \"folder_id\" INTEGER NULL "
                                          "REFERENCES chat_folders (id) ON DELETE SET NULL"));
        for (const char* index : { "idx_chats_folder", "idx_chats_updated_at",
                 "idx_chats_last_message_at", "idx_chats_created_at", "idx_chats_title",
                 "idx_cta_tag", "idx_chat_folders_parent" })
            connection.execute(ExpectedSchema::index(QString::fromLatin1(index)));
    }
    if (version >= 5)
        connection.execute(ExpectedSchema::table(QStringLiteral("chat_summaries")));
    connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

} // namespace OldSchema
