/*
 * Brings a database file to the current schema: prepare() reads the stored version, then creates
 * everything in a new file, upgrades an older one step by step, or refuses a file it cannot use.
 * Schema changes and the new version number share one transaction, so they become permanent at the
 * same commit. Database errors at these stages leave as DatabaseOpenException with a text for the
 * user. The write-ahead log is switched on last, since the journal mode cannot change to it inside
 * a transaction.
 */
#include "schemamigrator.h"

#include "connection.h"
#include "core/errors/databaseexception.h"
#include "core/errors/databaseopenexception.h"
#include "core/utils/logger.h"
#include "data/snapshots/snapshotstore.h"
#include "schema.h"
#include "transaction.h"

#include <QSet>

#include <sqlite3.h>

namespace {

const Logger logger("AppDatabase");

using Kind = DatabaseOpenException::Kind;

// Codes with their own case read the same at every stage; only the rest depend on upgrading, which
// tells a failed upgrade from a file that could not be opened.
DatabaseOpenException describe(const DatabaseException& error, const QString& path, bool upgrading)
{
    switch (error.code()) {
    case SQLITE_NOTADB:
        return { Kind::NotADatabase, path,
            QStringLiteral("The file is not a Loomwell database, or it is encrypted.") };
    case SQLITE_CORRUPT:
        return { Kind::Corrupt, path,
            QStringLiteral("The file is damaged (%1).").arg(error.message()) };
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return { Kind::ReadOnly, path,
            QStringLiteral("The file is read-only, and Loomwell needs to write to it.") };
    case SQLITE_CANTOPEN:
        return { Kind::CannotOpen, path,
            QStringLiteral("The file could not be opened (%1).").arg(error.message()) };
    default:
        if (upgrading) {
            return { Kind::UpgradeFailed, path,
                QStringLiteral("Upgrading the file to this version of Loomwell failed (%1).")
                    .arg(error.message()) };
        }
        return { Kind::CannotOpen, path,
            QStringLiteral("The file could not be opened (%1).").arg(error.message()) };
    }
}

// Uses the current definitions from the schema, not those of the version being upgraded to. A
// column added to such a table later is therefore already present when the table is first created
// here, and the step that adds it must check with hasColumn().
void createTables(Connection& connection, const QStringList& names)
{
    for (const QString& name : names)
        connection.execute(Schema::table(name).createStatement());
}

QSet<QString> existingIndexes(Connection& connection)
{
    QSet<QString> names;
    Statement statement
        = connection.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    while (statement.step())
        names.insert(statement.text(0));
    return names;
}

bool hasColumn(Connection& connection, const QString& table, const QString& column)
{
    Statement statement = connection.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (statement.step()) {
        if (statement.text(QStringLiteral("name")) == column)
            return true;
    }
    return false;
}

// Parents are cleaned before their children, because each statement judges by what the earlier
// ones left. If character 5 is gone, its chat 9 is deleted first, then the messages with chat_id 9
// count as orphans, then their alternatives. In the reverse order those rows would remain.
void upgradeTo2(Connection& connection)
{
    // Rows whose parent is gone are removed; dangling optional references are cleared.
    connection.execute(QStringLiteral(
        "DELETE FROM chats WHERE character_id NOT IN (SELECT id FROM characters);"
        "DELETE FROM messages WHERE chat_id NOT IN (SELECT id FROM chats);"
        "DELETE FROM message_alternatives WHERE message_id NOT IN (SELECT id FROM messages);"
        "DELETE FROM lorebooks WHERE character_id IS NOT NULL AND character_id NOT IN "
        "(SELECT id FROM characters);"
        "DELETE FROM lorebook_entries WHERE lorebook_id NOT IN (SELECT id FROM lorebooks);"
        "DELETE FROM chat_lorebook_links WHERE chat_id NOT IN (SELECT id FROM chats);"
        "DELETE FROM chat_lorebook_links WHERE lorebook_id NOT IN (SELECT id FROM lorebooks);"
        "DELETE FROM active_lorebook_entries WHERE chat_id NOT IN (SELECT id FROM chats);"
        "DELETE FROM active_lorebook_entries WHERE lorebook_entry_id NOT IN "
        "(SELECT id FROM lorebook_entries);"
        "UPDATE chats SET persona_id = NULL WHERE persona_id IS NOT NULL AND persona_id NOT IN "
        "(SELECT id FROM personas);"
        "UPDATE chats SET system_prompt_id = NULL WHERE system_prompt_id IS NOT NULL AND "
        "system_prompt_id NOT IN (SELECT id FROM system_prompts);"));
}

// SQLite adds a NOT NULL column only with a non-null default, which existing rows then show: older
// prompts become 'custom'. The copy must follow the ALTER that creates its target. Running the
// step twice fails on the first ALTER.
void upgradeTo3(Connection& connection)
{
    // System prompts gain a type, split content and source information; existing prompts keep
    // their text as the part placed before the history.
    connection.execute(QStringLiteral(
        "ALTER TABLE system_prompts ADD COLUMN type TEXT NOT NULL DEFAULT 'custom';"
        "ALTER TABLE system_prompts ADD COLUMN pre_history_content TEXT NOT NULL DEFAULT '';"
        "ALTER TABLE system_prompts ADD COLUMN post_history_content TEXT NOT NULL DEFAULT '';"
        "ALTER TABLE system_prompts ADD COLUMN config_json TEXT;"
        "ALTER TABLE system_prompts ADD COLUMN source_file TEXT;"
        "UPDATE system_prompts SET pre_history_content = content;"));
}

void upgradeTo4(Connection& connection)
{
    // Folders and tags. Parts may exist already from an interrupted upgrade of an older build.
    createTables(connection,
        { QStringLiteral("chat_folders"), QStringLiteral("chat_tags"),
            QStringLiteral("chat_tag_assignments") });
    // ALTER TABLE ADD COLUMN has no IF NOT EXISTS, so the column is looked up first.
    if (!hasColumn(connection, QStringLiteral("chats"), QStringLiteral("folder_id"))) {
        const Schema::ColumnInfo* folder
            = Schema::table(QStringLiteral("chats")).column(QStringLiteral("folder_id"));
        // The column is nullable and has no default, as SQLite requires for an added column with
        // REFERENCES while foreign keys are on.
        connection.execute(QStringLiteral("ALTER TABLE chats ADD COLUMN ") + folder->definition());
    }
    // Indexes come after the column, since idx_chats_folder needs folder_id.
    const QSet<QString> existing = existingIndexes(connection);
    for (const char* name :
        { "idx_chats_folder", "idx_chats_updated_at", "idx_chats_last_message_at",
            "idx_chats_created_at", "idx_chats_title", "idx_cta_tag", "idx_chat_folders_parent" }) {
        const QString indexName = QString::fromLatin1(name);
        if (!existing.contains(indexName))
            connection.execute(Schema::index(indexName).statement);
    }
}

void upgradeTo5(Connection& connection)
{
    createTables(connection, { QStringLiteral("chat_summaries") });
}

// Clearing has to come first: creating the unique index fails while two rows are marked. With
// defaults 3, 7 and 9, row 3 stays marked. With no default MIN gives NULL, the comparison is not
// true for any row and nothing changes.
void upgradeTo6(Connection& connection)
{
    // One default persona and one default prompt: the lowest id keeps the mark.
    connection.execute(QStringLiteral(
        "UPDATE personas SET is_default = 0 WHERE is_default = 1 AND id <> "
        "(SELECT MIN(id) FROM personas WHERE is_default = 1);"
        "UPDATE system_prompts SET is_default = 0 WHERE is_default = 1 AND id <> "
        "(SELECT MIN(id) FROM system_prompts WHERE is_default = 1);"
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_personas_single_default ON personas(is_default) "
        "WHERE is_default = 1;"
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_system_prompts_single_default ON "
        "system_prompts(is_default) WHERE is_default = 1;"));
}

// Runs the steps above the file's version in ascending order. From version 3 the loop passes over
// 2 and 3 and runs steps[2], steps[3] and steps[4], which lead to 4, 5 and 6.
void upgrade(Connection& connection, int from)
{
    using Step = void (*)(Connection&);
    // Entry 0 leads to version 2, so raising currentVersion needs a new entry at the end; without
    // it the loop would read past the array.
    const Step steps[] = { upgradeTo2, upgradeTo3, upgradeTo4, upgradeTo5, upgradeTo6 };
    for (int version = 2; version <= Schema::currentVersion; ++version) {
        if (from < version) {
            logger.info(QStringLiteral("Upgrading the database to version %1").arg(version));
            steps[version - 2](connection);
        }
    }
}

// SQLite answers with the mode now in force, so a refused switch can show as another name and is
// only logged. The file remembers WAL, but synchronous belongs to the connection and has to be set
// again for each one.
void switchToWriteAheadLog(Connection& connection)
{
    // The log keeps every committed write intact when the process dies mid-write, and lets
    // readers of other tools look at the file while the app writes.
    const QString mode
        = connection.selectValue(QStringLiteral("PRAGMA journal_mode = WAL")).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        logger.warning(QStringLiteral("The database stays in journal mode %1").arg(mode));
    // Sync the log at every commit, whatever the SQLite build's default: a write reported as
    // saved survives a power cut too, not only a crash.
    connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
}

} // namespace

namespace SchemaMigrator {

// Tables come first because an index needs its table.
void createAll(Connection& connection)
{
    for (const Schema::TableInfo& table : Schema::tables())
        connection.execute(table.createStatement());
    for (const Schema::IndexInfo& index : Schema::indexes())
        connection.execute(index.statement);
}

// The version and read-only checks come before the first write, so a file that fails them is
// refused unchanged. user_version is 0 in a new file, which selects createAll() over upgrade().
void prepare(Connection& connection)
{
    const QString path = connection.path();
    int version = 0;
    try {
        // The first read of the file: a file that is not a database fails here, untouched.
        version = connection.selectValue(QStringLiteral("PRAGMA user_version")).toInt();
        // Reading the schema catches a damaged first page before anything is written.
        connection.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (const DatabaseException& error) {
        throw describe(error, path, false);
    }
    if (version > Schema::currentVersion) {
        throw DatabaseOpenException(Kind::TooNew, path,
            QStringLiteral("The file was written by a newer version of Loomwell (schema version "
                           "%1; this version reads up to %2). Update Loomwell to open it.")
                .arg(version)
                .arg(Schema::currentVersion));
    }
    if (sqlite3_db_readonly(connection.handle(), "main") == 1) {
        throw DatabaseOpenException(Kind::ReadOnly, path,
            QStringLiteral("The file is read-only, and Loomwell needs to write to it."));
    }
    if (version > 0 && version < Schema::currentVersion) {
        // An upgrade rewrites tables in place; keep the file as it was, in case the new version
        // turns out not to be wanted. Not having a copy must not keep the library closed.
        try {
            const SnapshotStore snapshots(path);
            snapshots.take(connection, QStringLiteral("Before upgrade"));
            snapshots.prune();
        } catch (const std::exception& error) {
            logger.error(QStringLiteral("The snapshot before the upgrade failed"), error);
        }
    }
    if (version < Schema::currentVersion) {
        try {
            Transaction transaction(connection);
            if (version == 0)
                createAll(connection);
            else
                upgrade(connection, version);
            // Set inside the transaction, so the number and the schema it describes are committed
            // together; an upgrade that stops before the commit starts again from the old version
            // next time.
            connection.execute(
                QStringLiteral("PRAGMA user_version = %1").arg(Schema::currentVersion));
            transaction.commit();
        } catch (const DatabaseException& error) {
            logger.error(QStringLiteral("Preparing the database failed"), error);
            throw describe(error, path, version > 0);
        }
    }
    try {
        switchToWriteAheadLog(connection);
    } catch (const DatabaseException& error) {
        throw describe(error, path, false);
    }
}

} // namespace SchemaMigrator
