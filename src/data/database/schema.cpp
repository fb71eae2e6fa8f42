/*
 * Builds an in-memory description of the database's tables and indexes and generates the SQL that
 * creates them. Small helpers make column records, buildTables() and buildIndexes() assemble them,
 * and tables() and indexes() keep the lists in function-local statics filled on first use. The
 * lists are constant from then on, so references and pointers into them stay valid until the
 * program ends. deleteReach() follows the foreign keys in the same lists to tell which tables a
 * delete touches. Editing a definition changes what new files get; an existing file needs a
 * migrator step.
 */
#include "schema.h"

#include <QHash>

#include <stdexcept>

namespace Schema {

namespace {

// The helpers that name their variable column call this as Schema::column, because that variable
// already hides the function inside its own initializer.
ColumnInfo column(const char* name, const char* field, ColumnType type)
{
    ColumnInfo column;
    column.name = QString::fromLatin1(name);
    column.field = QString::fromLatin1(field);
    column.type = type;
    return column;
}

// This column's own definition carries the primary key, so tables that use it leave the primaryKey
// list of makeTable() empty; SQLite rejects a table with two primary keys.
ColumnInfo id()
{
    ColumnInfo id = column("id", "id", ColumnType::Integer);
    id.primaryKey = true;
    return id;
}

TableInfo makeTable(const char* name, QList<ColumnInfo> columns, QStringList primaryKey = {},
    QStringList uniqueTogether = {})
{
    TableInfo table;
    table.name = QString::fromLatin1(name);
    table.columns = std::move(columns);
    table.primaryKey = std::move(primaryKey);
    table.uniqueTogether = std::move(uniqueTogether);
    return table;
}

// Without defaultSql the text stays empty, which stands for no default and makes the column
// required on insert.
ColumnInfo integer(const char* name, const char* field, const char* defaultSql = nullptr)
{
    ColumnInfo column = Schema::column(name, field, ColumnType::Integer);
    column.defaultSql = QString::fromLatin1(defaultSql);
    return column;
}

ColumnInfo nullableInteger(const char* name, const char* field)
{
    ColumnInfo column = integer(name, field);
    column.nullable = true;
    return column;
}

// The target is the id column of the table. SetNull needs nullable = true, as deleting the parent
// would otherwise break the NOT NULL rule and fail.
ColumnInfo reference(
    const char* name, const char* field, const char* table, OnDelete onDelete, bool nullable)
{
    ColumnInfo column = integer(name, field);
    column.nullable = nullable;
    column.referencesTable = QString::fromLatin1(table);
    column.onDelete = onDelete;
    return column;
}

// The default goes into the statement as it stands, so a string brings its own SQL quotes: '' is
// the empty string and '[]' an empty list.
ColumnInfo text(const char* name, const char* field, const char* defaultSql = nullptr)
{
    ColumnInfo column = Schema::column(name, field, ColumnType::Text);
    column.defaultSql = QString::fromLatin1(defaultSql);
    return column;
}

ColumnInfo nullableText(const char* name, const char* field)
{
    ColumnInfo column = text(name, field);
    column.nullable = true;
    return column;
}

// The limits are not part of the SQL that definition() writes, so SQLite itself accepts an empty
// or longer name; the check has to happen before the write.
ColumnInfo name(int maxLength)
{
    ColumnInfo column = text("name", "name");
    column.minLength = 1;
    column.maxLength = maxLength;
    return column;
}

ColumnInfo flag(const char* name, const char* field, bool defaultValue)
{
    ColumnInfo column = Schema::column(name, field, ColumnType::Flag);
    column.defaultSql = defaultValue ? QStringLiteral("1") : QStringLiteral("0");
    return column;
}

// SQLite fills in the current UTC time when an insert leaves the column out. The default does
// nothing on an update, so updated_at keeps its old value unless the update writes it.
ColumnInfo timestamp(const char* name, const char* field)
{
    ColumnInfo column = Schema::column(name, field, ColumnType::Timestamp);
    column.defaultSql = QStringLiteral("CURRENT_TIMESTAMP");
    return column;
}

ColumnInfo nullableTimestamp(const char* name, const char* field)
{
    ColumnInfo column = Schema::column(name, field, ColumnType::Timestamp);
    column.nullable = true;
    return column;
}

// Parents come before the tables that refer to them; chat_folders refers to itself. Columns are
// created in the order given here, while ALTER TABLE adds a column at the end. In an upgraded file
// chats.folder_id can therefore stand last, so statements should name their columns and not count
// on positions.
QList<TableInfo> buildTables()
{
    const auto cascade = OnDelete::Cascade;
    const auto setNull = OnDelete::SetNull;
    QList<TableInfo> all;
    all.append(makeTable("characters",
        { id(), name(256), text("description", "description", "''"),
            text("personality", "personality", "''"), text("scenario", "scenario", "''"),
            text("first_message", "firstMessage", "''"),
            text("example_dialogs", "exampleDialogs", "''"),
            text("system_prompt", "systemPrompt", "''"),
            text("post_history_instructions", "postHistoryInstructions", "''"),
            text("creator_notes", "creatorNotes", "''"), text("tags", "tags", "'[]'"),
            nullableText("avatar_path", "avatarPath"), nullableText("source_json", "sourceJson"),
            timestamp("created_at", "createdAt"), timestamp("imported_at", "importedAt") }));
    all.append(makeTable("personas",
        { id(), name(128), text("description", "description", "''"),
            nullableText("avatar_path", "avatarPath"), flag("is_default", "isDefault", false),
            timestamp("created_at", "createdAt") }));
    all.append(makeTable("system_prompts",
        { id(), name(256), text("content", "content"), text("type", "type", "'custom'"),
            text("pre_history_content", "preHistoryContent", "''"),
            text("post_history_content", "postHistoryContent", "''"),
            nullableText("config_json", "configJson"), nullableText("source_file", "sourceFile"),
            flag("is_default", "isDefault", false), timestamp("created_at", "createdAt"),
            timestamp("updated_at", "updatedAt") }));
    // A folder points to its parent in the same table. Deleting the parent clears that link, so
    // its subfolders remain without a parent instead of being deleted.
    all.append(makeTable("chat_folders",
        { id(), name(64),
            reference("parent_folder_id", "parentFolderId", "chat_folders", setNull, true),
            integer("sort_index", "sortIndex", "0"), nullableInteger("color", "color"),
            timestamp("created_at", "createdAt"), timestamp("updated_at", "updatedAt") }));
    // A chat is deleted with its character. Persona, prompt and folder are optional: deleting one
    // sets the column to NULL and the chat remains.
    all.append(makeTable("chats",
        { id(), reference("character_id", "characterId", "characters", cascade, false),
            reference("persona_id", "personaId", "personas", setNull, true),
            reference("system_prompt_id", "systemPromptId", "system_prompts", setNull, true),
            reference("folder_id", "folderId", "chat_folders", setNull, true),
            text("title", "title", "'New Chat'"), timestamp("created_at", "createdAt"),
            timestamp("updated_at", "updatedAt"),
            nullableTimestamp("last_message_at", "lastMessageAt"),
            integer("message_count", "messageCount", "0") }));
    all.append(makeTable("chat_tags",
        { id(), name(32), nullableInteger("color", "color"),
            integer("sort_index", "sortIndex", "0"), timestamp("created_at", "createdAt"),
            timestamp("updated_at", "updatedAt") }));
    // The pair is the primary key, so a tag can be assigned to a chat only once, and the row goes
    // when either side is deleted.
    all.append(makeTable("chat_tag_assignments",
        { reference("chat_id", "chatId", "chats", cascade, false),
            reference("tag_id", "tagId", "chat_tags", cascade, false),
            timestamp("assigned_at", "assignedAt") },
        { QStringLiteral("chat_id"), QStringLiteral("tag_id") }));
    all.append(makeTable("messages",
        { id(), reference("chat_id", "chatId", "chats", cascade, false), text("role", "role"),
            text("content", "content"), nullableText("thinking_content", "thinkingContent"),
            integer("active_alternative_index", "activeAlternativeIndex", "0"),
            integer("token_count", "tokenCount", "0"), integer("sort_order", "sortOrder"),
            timestamp("created_at", "createdAt") }));
    all.append(makeTable("message_alternatives",
        { id(), reference("message_id", "messageId", "messages", cascade, false),
            integer("alternative_index", "alternativeIndex"), text("content", "content"),
            nullableText("thinking_content", "thinkingContent"),
            integer("token_count", "tokenCount", "0"), timestamp("created_at", "createdAt") },
        {}, { QStringLiteral("message_id"), QStringLiteral("alternative_index") }));
    all.append(makeTable("lorebooks",
        { id(), name(256), text("description", "description", "''"),
            flag("is_global", "isGlobal", false), integer("scan_depth", "scanDepth", "2"),
            integer("token_budget", "tokenBudget", "2500"), integer("ttl", "ttl", "4"),
            flag("recursive_scanning", "recursiveScanning", false),
            reference("character_id", "characterId", "characters", cascade, true),
            timestamp("created_at", "createdAt"), timestamp("updated_at", "updatedAt") }));
    all.append(makeTable("lorebook_entries",
        { id(), reference("lorebook_id", "lorebookId", "lorebooks", cascade, false),
            text("name", "name", "''"), text("keys", "keys"),
            text("secondary_keys", "secondaryKeys", "'[]'"), text("content", "content"),
            flag("is_enabled", "isEnabled", true),
            integer("insertion_order", "insertionOrder", "100"),
            integer("priority", "priority", "10"), flag("case_sensitive", "caseSensitive", false),
            flag("selective", "selective", false), flag("constant", "constant", false),
            text("position", "position", "'after_char'"), timestamp("created_at", "createdAt") }));
    ColumnInfo key = text("key", "key");
    key.unique = true;
    all.append(makeTable(
        "settings", { id(), key, text("value", "value"), timestamp("updated_at", "updatedAt") }));
    all.append(makeTable("active_lorebook_entries",
        { id(), reference("chat_id", "chatId", "chats", cascade, false),
            reference("lorebook_entry_id", "lorebookEntryId", "lorebook_entries", cascade, false),
            integer("activated_at_message_index", "activatedAtMessageIndex"),
            integer("remaining_ttl", "remainingTtl"), timestamp("activated_at", "activatedAt") }));
    all.append(makeTable("chat_lorebook_links",
        { reference("chat_id", "chatId", "chats", cascade, false),
            reference("lorebook_id", "lorebookId", "lorebooks", cascade, false) },
        { QStringLiteral("chat_id"), QStringLiteral("lorebook_id") }));
    // The UNIQUE mark makes this a one-to-one link: at most one summary row for each chat.
    ColumnInfo summaryChat = reference("chat_id", "chatId", "chats", cascade, false);
    summaryChat.unique = true;
    all.append(makeTable("chat_summaries",
        { id(), summaryChat, text("content", "content", "''"), flag("enabled", "enabled", false),
            nullableInteger("last_summarized_sort_order", "lastSummarizedSortOrder"),
            integer("summarized_message_count", "summarizedMessageCount", "0"),
            nullableTimestamp("last_summarized_at", "lastSummarizedAt"),
            timestamp("created_at", "createdAt"), timestamp("updated_at", "updatedAt") }));
    return all;
}

// The statements have no IF NOT EXISTS, so running one for an index that exists fails;
// upgradeTo4() in the migrator looks at the existing names first.
QList<IndexInfo> buildIndexes()
{
    const auto plain = [](const char* name, const char* on) {
        return IndexInfo { QString::fromLatin1(name),
            QStringLiteral("CREATE INDEX %1 ON %2").arg(QLatin1String(name), QLatin1String(on)) };
    };
    // Only rows with is_default = 1 enter this index, and they share that one value, so a second
    // default row breaks uniqueness, while rows with 0 are unlimited. The old default must be
    // cleared before a new one is marked.
    const auto singleDefault = [](const char* name, const char* table) {
        return IndexInfo { QString::fromLatin1(name),
            QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (is_default) WHERE is_default = 1")
                .arg(QLatin1String(name), QLatin1String(table)) };
    };
    return {
        plain("idx_characters_name", "characters (name)"),
        plain("idx_chats_character", "chats (character_id)"),
        plain("idx_chats_folder", "chats (folder_id)"),
        plain("idx_chats_updated_at", "chats (updated_at)"),
        plain("idx_chats_last_message_at", "chats (last_message_at)"),
        plain("idx_chats_created_at", "chats (created_at)"),
        plain("idx_chats_title", "chats (title)"),
        plain("idx_chat_folders_parent", "chat_folders (parent_folder_id)"),
        plain("idx_cta_tag", "chat_tag_assignments (tag_id)"),
        plain("idx_messages_chat_sort", "messages (chat_id, sort_order)"),
        plain("idx_alternatives_message", "message_alternatives (message_id)"),
        singleDefault("idx_personas_single_default", "personas"),
        plain("idx_lorebook_entries_book", "lorebook_entries (lorebook_id)"),
        singleDefault("idx_system_prompts_single_default", "system_prompts"),
    };
}

QString sqlType(ColumnType type)
{
    return type == ColumnType::Integer || type == ColumnType::Flag ? QStringLiteral("INTEGER")
                                                                   : QStringLiteral("TEXT");
}

// Quoting lets a name such as key stand as an identifier although SQL knows the word. The name
// itself must not contain a double quote.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

// Gives the column's part of CREATE TABLE, also used after ALTER TABLE ADD COLUMN. For example,
// is_default becomes "is_default" INTEGER NOT NULL DEFAULT 0 CHECK ("is_default" IN (0, 1)), and
// folder_id becomes "folder_id" INTEGER NULL REFERENCES chat_folders (id) ON DELETE SET NULL.
QString ColumnInfo::definition() const
{
    QString sql = quoted(name) + QLatin1Char(' ') + sqlType(type)
        + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (!defaultSql.isEmpty()) {
        sql += defaultSql == QLatin1String("CURRENT_TIMESTAMP")
            ? QStringLiteral(" DEFAULT (CURRENT_TIMESTAMP)")
            : QStringLiteral(" DEFAULT ") + defaultSql;
    }
    if (primaryKey)
        sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (unique)
        sql += QStringLiteral(" UNIQUE");
    if (!referencesTable.isEmpty()) {
        sql += QStringLiteral(" REFERENCES %1 (id)").arg(referencesTable);
        if (onDelete == OnDelete::Cascade)
            sql += QStringLiteral(" ON DELETE CASCADE");
        else if (onDelete == OnDelete::SetNull)
            sql += QStringLiteral(" ON DELETE SET NULL");
    }
    if (type == ColumnType::Flag)
        sql += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(name));
    return sql;
}

// Returns null for an unknown name, unlike Schema::table(), which throws. The pointer refers into
// the columns list.
const ColumnInfo* TableInfo::column(QStringView columnName) const
{
    for (const ColumnInfo& column : columns) {
        if (column.name == columnName)
            return &column;
    }
    return nullptr;
}

// Table constraints follow the columns because SQLite's grammar wants them last. For
// chat_tag_assignments the list ends with PRIMARY KEY ("chat_id", "tag_id"). With IF NOT EXISTS a
// table that is already there is kept, even if its columns differ.
QString TableInfo::createStatement() const
{
    QStringList parts;
    for (const ColumnInfo& column : columns)
        parts << column.definition();
    const auto quotedList = [](const QStringList& names) {
        QStringList result;
        for (const QString& name : names)
            result << quoted(name);
        return result.join(QStringLiteral(", "));
    };
    if (!primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(primaryKey));
    if (!uniqueTogether.isEmpty())
        parts << QStringLiteral("UNIQUE (%1)").arg(quotedList(uniqueTogether));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(quoted(name), parts.join(QStringLiteral(", ")));
}

const QList<TableInfo>& tables()
{
    static const QList<TableInfo> all = buildTables();
    return all;
}

// The match is exact, including case. An unknown name raises std::invalid_argument, which a
// handler for DatabaseException does not catch.
const TableInfo& table(QStringView name)
{
    for (const TableInfo& table : tables()) {
        if (table.name == name)
            return table;
    }
    throw std::invalid_argument("unknown table " + name.toString().toStdString());
}

const QList<IndexInfo>& indexes()
{
    static const QList<IndexInfo> all = buildIndexes();
    return all;
}

const IndexInfo& index(QStringView name)
{
    for (const IndexInfo& index : indexes()) {
        if (index.name == name)
            return index;
    }
    throw std::invalid_argument("unknown index " + name.toString().toStdString());
}

// Walks the foreign keys breadth-first from each table on the first call, then answers from the
// finished map. From characters the walk reaches chats and lorebooks by cascade, and through chats
// the messages and their message_alternatives. From personas it reaches only chats, whose
// persona_id is cleared.
QSet<QString> deleteReach(const QString& tableName)
{
    static const QHash<QString, QSet<QString>> reach = [] {
        QHash<QString, QSet<QString>> result;
        for (const TableInfo& start : tables()) {
            // The seen set collects the answer; queued holds the tables whose own children have
            // been or will be examined. They differ because a table may be met first through SET
            // NULL and later through a cascade, and must then still be queued.
            QSet<QString> seen { start.name };
            QSet<QString> queued { start.name };
            QList<QString> queue { start.name };
            while (!queue.isEmpty()) {
                const QString parent = queue.takeFirst();
                for (const TableInfo& child : tables()) {
                    for (const ColumnInfo& column : child.columns) {
                        if (column.referencesTable != parent || column.onDelete == OnDelete::None)
                            continue;
                        // Inserted for both actions, since SET NULL changes rows of the child too.
                        seen.insert(child.name);
                        // Only a cascade deletes further rows; SET NULL stops here.
                        if (column.onDelete == OnDelete::Cascade && !queued.contains(child.name)) {
                            queued.insert(child.name);
                            queue.append(child.name);
                        }
                    }
                }
            }
            result.insert(start.name, seen);
        }
        return result;
    }();
    // A name outside the schema gives a set with just that name instead of an exception.
    return reach.value(tableName, QSet<QString> { tableName });
}

} // namespace Schema
