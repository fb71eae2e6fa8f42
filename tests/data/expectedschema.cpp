/*
 * Keeps the database schema as literal SQL text: one list pairs table names with their CREATE
 * TABLE statements, another pairs index names with their CREATE INDEX statements. Both lists are
 * built on first use and then shared, read-only, by every caller. The two lookups by name scan
 * these same lists, so a statement is written down once and a schema change is made in one place.
 * Nothing here opens a database or runs the SQL; callers get plain strings, in which spacing,
 * quoting and column order all count if they are compared as text.
 */
#include "expectedschema.h"

namespace ExpectedSchema {

// Returns the pairs in an order where a table comes after the tables its foreign keys name: chats,
// for example, follows characters, personas, system_prompts and chat_folders. The one reference
// that doesn't point backwards is chat_folders, whose parent_folder_id refers to its own table.
// Keep that order when adding a table, so that the list can also be read as a creation order. The
// reference stays valid until static objects are destroyed at program exit.
const QList<std::pair<QString, QString>>& tables()
{
    // A raw string ends at the first closing parenthesis directly followed by a double quote, so
    // the SQL itself must not contain that pair. In the characters entry the last three
    // parentheses close the DEFAULT expression, the CREATE TABLE list and the raw string, in that
    // order. Deleting a chat is declared to cascade to its messages, tag assignments and summary,
    // while deleting a folder, persona or system prompt only sets the chat's column to NULL.
    // SQLite acts on these clauses only on connections where foreign key enforcement is on.
    static const QList<std::pair<QString, QString>>
        all {
            { QStringLiteral("characters"),
                QStringLiteral(
                    R"(CREATE TABLE "characters" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "description" TEXT NOT NULL DEFAULT '', "personality" TEXT NOT NULL DEFAULT '', "scenario" TEXT NOT NULL DEFAULT '', "first_message" TEXT NOT NULL DEFAULT '', "example_dialogs" TEXT NOT NULL DEFAULT '', "system_prompt" TEXT NOT NULL DEFAULT '', "post_history_instructions" TEXT NOT NULL DEFAULT '', "creator_notes" TEXT NOT NULL DEFAULT '', "tags" TEXT NOT NULL DEFAULT '[]', "avatar_path" TEXT NULL, "source_json" TEXT NULL, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "imported_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("personas"),
                QStringLiteral(
                    R"(CREATE TABLE "personas" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "description" TEXT NOT NULL DEFAULT '', "avatar_path" TEXT NULL, "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1)), "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("system_prompts"),
                QStringLiteral(
                    R"(CREATE TABLE "system_prompts" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "content" TEXT NOT NULL, "type" TEXT NOT NULL DEFAULT 'custom', "pre_history_content" TEXT NOT NULL DEFAULT '', "post_history_content" TEXT NOT NULL DEFAULT '', "config_json" TEXT NULL, "source_file" TEXT NULL, "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1)), "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("chat_folders"),
                QStringLiteral(
                    R"(CREATE TABLE "chat_folders" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "parent_folder_id" INTEGER NULL REFERENCES chat_folders (id) ON DELETE SET NULL, "sort_index" INTEGER NOT NULL DEFAULT 0, "color" INTEGER NULL, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("chats"),
                QStringLiteral(
                    R"(CREATE TABLE "chats" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "character_id" INTEGER NOT NULL REFERENCES characters (id) ON DELETE CASCADE, "persona_id" INTEGER NULL REFERENCES personas (id) ON DELETE SET NULL, "system_prompt_id" INTEGER NULL REFERENCES system_prompts (id) ON DELETE SET NULL, "folder_id" INTEGER NULL REFERENCES chat_folders (id) ON DELETE SET NULL, "title" TEXT NOT NULL DEFAULT 'New Chat', "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "last_message_at" TEXT NULL, "message_count" INTEGER NOT NULL DEFAULT 0))") },
            { QStringLiteral("chat_tags"),
                QStringLiteral(
                    R"(CREATE TABLE "chat_tags" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "color" INTEGER NULL, "sort_index" INTEGER NOT NULL DEFAULT 0, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("chat_tag_assignments"),
                QStringLiteral(
                    R"(CREATE TABLE "chat_tag_assignments" ("chat_id" INTEGER NOT NULL REFERENCES chats (id) ON DELETE CASCADE, "tag_id" INTEGER NOT NULL REFERENCES chat_tags (id) ON DELETE CASCADE, "assigned_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), PRIMARY KEY ("chat_id", "tag_id")))") },
            { QStringLiteral("messages"),
                QStringLiteral(
                    R"(CREATE TABLE "messages" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "chat_id" INTEGER NOT NULL REFERENCES chats (id) ON DELETE CASCADE, "role" TEXT NOT NULL, "content" TEXT NOT NULL, "thinking_content" TEXT NULL, "active_alternative_index" INTEGER NOT NULL DEFAULT 0, "token_count" INTEGER NOT NULL DEFAULT 0, "sort_order" INTEGER NOT NULL, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("message_alternatives"),
                QStringLiteral(
                    R"(CREATE TABLE "message_alternatives" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "message_id" INTEGER NOT NULL REFERENCES messages (id) ON DELETE CASCADE, "alternative_index" INTEGER NOT NULL, "content" TEXT NOT NULL, "thinking_content" TEXT NULL, "token_count" INTEGER NOT NULL DEFAULT 0, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), UNIQUE ("message_id", "alternative_index")))") },
            { QStringLiteral("lorebooks"),
                QStringLiteral(
                    R"(CREATE TABLE "lorebooks" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "name" TEXT NOT NULL, "description" TEXT NOT NULL DEFAULT '', "is_global" INTEGER NOT NULL DEFAULT 0 CHECK ("is_global" IN (0, 1)), "scan_depth" INTEGER NOT NULL DEFAULT 2, "token_budget" INTEGER NOT NULL DEFAULT 2500, "ttl" INTEGER NOT NULL DEFAULT 4, "recursive_scanning" INTEGER NOT NULL DEFAULT 0 CHECK ("recursive_scanning" IN (0, 1)), "character_id" INTEGER NULL REFERENCES characters (id) ON DELETE CASCADE, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("lorebook_entries"), QStringLiteral(R"(CREATE TABLE "lorebook_entries" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "lorebook_id" INTEGER NOT NULL REFERENCES lorebooks (id) ON DELETE CASCADE, "name" TEXT NOT NULL DEFAULT '', "keys" TEXT NOT NULL, "secondary_keys" TEXT NOT NULL DEFAULT '[]', "content" TEXT NOT NULL, "is_enabled" INTEGER NOT NULL DEFAULT 1 CHECK ("is_enabled" IN (0, 1)), "insertion_order" INTEGER NOT NULL DEFAULT 100, "priority" INTEGER NOT NULL DEFAULT 10, "case_sensitive" INTEGER NOT NULL DEFAULT 0 CHECK ("case_sensitive" IN (0, 1)), "selective" INTEGER NOT NULL DEFAULT 0 CHECK ("selective" IN (0, 1)), "constant" INTEGER NOT NULL DEFAULT 0 CHECK ("constant" IN (0, 1)), "position" TEXT NOT NULL DEFAULT 'after_char', "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("settings"),
                QStringLiteral(
                    R"(CREATE TABLE "settings" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "key" TEXT NOT NULL UNIQUE, "value" TEXT NOT NULL, "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("active_lorebook_entries"),
                QStringLiteral(
                    R"(CREATE TABLE "active_lorebook_entries" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "chat_id" INTEGER NOT NULL REFERENCES chats (id) ON DELETE CASCADE, "lorebook_entry_id" INTEGER NOT NULL REFERENCES lorebook_entries (id) ON DELETE CASCADE, "activated_at_message_index" INTEGER NOT NULL, "remaining_ttl" INTEGER NOT NULL, "activated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
            { QStringLiteral("chat_lorebook_links"),
                QStringLiteral(
                    R"(CREATE TABLE "chat_lorebook_links" ("chat_id" INTEGER NOT NULL REFERENCES chats (id) ON DELETE CASCADE, "lorebook_id" INTEGER NOT NULL REFERENCES lorebooks (id) ON DELETE CASCADE, PRIMARY KEY ("chat_id", "lorebook_id")))") },
            { QStringLiteral("chat_summaries"),
                QStringLiteral(
                    R"(CREATE TABLE "chat_summaries" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "chat_id" INTEGER NOT NULL UNIQUE REFERENCES chats (id) ON DELETE CASCADE, "content" TEXT NOT NULL DEFAULT '', "enabled" INTEGER NOT NULL DEFAULT 0 CHECK ("enabled" IN (0, 1)), "last_summarized_sort_order" INTEGER NULL, "summarized_message_count" INTEGER NOT NULL DEFAULT 0, "last_summarized_at" TEXT NULL, "created_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP), "updated_at" TEXT NOT NULL DEFAULT (CURRENT_TIMESTAMP)))") },
        };
    return all;
}

// Finds a table's CREATE statement by walking the list from tables() until the name is equal. The
// match is exact and case-sensitive, although SQLite itself ignores case in table names: "chats"
// stops at the fifth pair, while "Chats" or "chat" runs through the whole list and finds nothing.
QString table(const QString& name)
{
    // Inside the loop the binding named table hides the function of the same name. Both bindings
    // refer to the stored pair, so walking the list copies no strings.
    for (const auto& [table, statement] : tables()) {
        if (table == name)
            return statement;
    }
    // An unknown name yields a null QString, which also counts as empty. No error is raised, so a
    // misspelt name shows up only in what the caller does with the result.
    return {};
}

// Lists only indexes that have a CREATE INDEX statement of their own. Uniqueness declared inside a
// table, such as the key column of settings or the message_id and alternative_index pair of
// message_alternatives, belongs to the text in tables(); SQLite backs it with an automatic index
// that has no SQL text.
const QList<std::pair<QString, QString>>& indexes()
{
    // The two single_default indexes are partial: only rows with is_default = 1 enter them, and
    // being unique they allow one such row per table. Three personas with the values 0, 0, 1 are
    // accepted; setting a second one to 1 fails until the first is back at 0, so a change of
    // default has to clear the old row first. The index on messages covers chat_id and then
    // sort_order, which suits reading one chat in order, but it is not unique, so two messages of
    // a chat may share a sort_order. Adjacent literals are joined as they stand, so the space
    // before each break is part of the statement.
    static const QList<std::pair<QString, QString>> all {
        { QStringLiteral("idx_characters_name"),
            QStringLiteral("CREATE INDEX idx_characters_name ON characters (name)") },
        { QStringLiteral("idx_chats_character"),
            QStringLiteral("CREATE INDEX idx_chats_character ON chats (character_id)") },
        { QStringLiteral("idx_chats_folder"),
            QStringLiteral("CREATE INDEX idx_chats_folder ON chats (folder_id)") },
        { QStringLiteral("idx_chats_updated_at"),
            QStringLiteral("CREATE INDEX idx_chats_updated_at ON chats (updated_at)") },
        { QStringLiteral("idx_chats_last_message_at"),
            QStringLiteral("CREATE INDEX idx_chats_last_message_at ON chats (last_message_at)") },
        { QStringLiteral("idx_chats_created_at"),
            QStringLiteral("CREATE INDEX idx_chats_created_at ON chats (created_at)") },
        { QStringLiteral("idx_chats_title"),
            QStringLiteral("CREATE INDEX idx_chats_title ON chats (title)") },
        { QStringLiteral("idx_chat_folders_parent"),
            QStringLiteral(
                "CREATE INDEX idx_chat_folders_parent ON chat_folders (parent_folder_id)") },
        { QStringLiteral("idx_cta_tag"),
            QStringLiteral("CREATE INDEX idx_cta_tag ON chat_tag_assignments (tag_id)") },
        { QStringLiteral("idx_messages_chat_sort"),
            QStringLiteral(
                "CREATE INDEX idx_messages_chat_sort ON messages (chat_id, sort_order)") },
        { QStringLiteral("idx_alternatives_message"),
            QStringLiteral(
                "CREATE INDEX idx_alternatives_message ON message_alternatives (message_id)") },
        { QStringLiteral("idx_personas_single_default"),
            QStringLiteral("CREATE UNIQUE INDEX idx_personas_single_default ON personas "
                           "(is_default) WHERE is_default = 1") },
        { QStringLiteral("idx_lorebook_entries_book"),
            QStringLiteral(
                "CREATE INDEX idx_lorebook_entries_book ON lorebook_entries (lorebook_id)") },
        { QStringLiteral("idx_system_prompts_single_default"),
            QStringLiteral("CREATE UNIQUE INDEX idx_system_prompts_single_default ON "
                           "system_prompts (is_default) WHERE is_default = 1") },
    };
    return all;
}

// Works like table(), but on the list from indexes(), and takes the full index name including its
// idx_ prefix: "idx_cta_tag" returns the ninth statement, "cta_tag" returns nothing.
QString index(const QString& name)
{
    for (const auto& [index, statement] : indexes()) {
        if (index == name)
            return statement;
    }
    // Also reached for an automatic index of SQLite, since those have no entry in the list; the
    // result is the same null string as for a misspelt name.
    return {};
}

} // namespace ExpectedSchema
