/*
 * Stores system prompts in `system_prompts`, lists them in a fixed ranking and keeps at most one
 * of them marked as default. The asynchronous calls copy their arguments into a lambda and await
 * the static method of the same name through the database's run; the watch uses the same static
 * list query. An insert or update that sets the flag is done in two stages within one transaction:
 * the row is written unflagged, then makeOnlyDefault moves the flag to it.
 */
#include "systempromptsdao.h"

#include "core/errors/stateerror.h"
#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"

namespace {

// Serves both as the target of the generic insert and update helpers and as the table the watch is
// registered for; the SQL strings below spell the name out themselves and have to match it.
const QString table = QStringLiteral("system_prompts");

// Called ahead of the first write in a transaction, so when it throws there are no changed rows to
// undo.
void requireExists(Connection& connection, qint64 id)
{
    const bool found
        = connection
              .selectValue(QStringLiteral("SELECT 1 FROM system_prompts WHERE id = ?"), { id })
              .isValid();
    if (!found)
        throw StateError(QStringLiteral("System prompt %1 does not exist").arg(id));
}

// Clearing every default before setting the new one keeps the unique partial index satisfied
// after each statement; the caller's transaction hides the moment with no default.
void makeOnlyDefault(Connection& connection, qint64 id)
{
    connection.execute(
        QStringLiteral("UPDATE system_prompts SET is_default = 0 WHERE is_default = 1"),
        QVariantList {});
    connection.execute(
        QStringLiteral("UPDATE system_prompts SET is_default = 1 WHERE id = ?"), { id });
}

// Only a flag that is present and true asks for the default handling; a record that leaves the
// column out is written as it stands.
bool marksDefault(const db::SystemPromptsCompanion& prompt)
{
    return prompt.isDefault.isPresent() && prompt.isDefault.value();
}

} // namespace

SystemPromptsDao::SystemPromptsDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<db::SystemPrompt>> SystemPromptsDao::getAllSystemPrompts()
{
    auto body = [](Connection& c) { return getAllSystemPrompts(c); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::SystemPrompt>> SystemPromptsDao::watchAllSystemPrompts()
{
    return watch<QList<db::SystemPrompt>>(
        m_database, { table }, [](Connection& c) { return getAllSystemPrompts(c); });
}

QCoro::Task<db::SystemPrompt> SystemPromptsDao::getSystemPromptById(qint64 id)
{
    auto body = [id](Connection& c) { return getSystemPromptById(c, id); };
    co_return co_await m_database.run(body);
}

QCoro::Task<std::optional<db::SystemPrompt>> SystemPromptsDao::getDefaultSystemPrompt()
{
    auto body = [](Connection& c) { return getDefaultSystemPrompt(c); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QList<db::SystemPrompt>> SystemPromptsDao::getSystemPromptsByType(QString type)
{
    auto body = [type](Connection& c) { return getSystemPromptsByType(c, type); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> SystemPromptsDao::insertSystemPrompt(db::SystemPromptsCompanion prompt)
{
    auto body = [prompt](Connection& c) { return insertSystemPrompt(c, prompt); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> SystemPromptsDao::updateSystemPrompt(db::SystemPromptsCompanion prompt)
{
    auto body = [prompt](Connection& c) { return updateSystemPrompt(c, prompt); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> SystemPromptsDao::setDefaultSystemPrompt(qint64 id)
{
    auto body = [id](Connection& c) { setDefaultSystemPrompt(c, id); };
    co_await m_database.run(body);
}

QCoro::Task<int> SystemPromptsDao::deleteSystemPrompt(qint64 id)
{
    auto body = [id](Connection& c) { return deleteSystemPrompt(c, id); };
    co_return co_await m_database.run(body);
}

QList<db::SystemPrompt> SystemPromptsDao::getAllSystemPrompts(Connection& connection)
{
    // The default comes first, since 1 sorts before 0 in descending order. The rest follow by type
    // rank, and the update time decides only within one rank: an old 'harbor_lamp' prompt still
    // precedes a 'paprika' one changed today. Types not named in the CASE share rank 2 and are
    // mixed by time alone.
    return DaoSupport::selectRows<db::SystemPrompt>(connection,
        QStringLiteral("SELECT * FROM system_prompts ORDER BY is_default DESC, "
                       "CASE type WHEN 'harbor_lamp' THEN 0 WHEN 'paprika' THEN 1 ELSE 2 END ASC, "
                       "updated_at DESC"));
}

db::SystemPrompt SystemPromptsDao::getSystemPromptById(Connection& connection, qint64 id)
{
    const auto prompt = DaoSupport::selectOptional<db::SystemPrompt>(
        connection, QStringLiteral("SELECT * FROM system_prompts WHERE id = ?"), { id });
    if (!prompt)
        throw StateError(QStringLiteral("System prompt %1 does not exist").arg(id));
    return *prompt;
}

// Having no default is a normal state, so it gives none instead of throwing as getSystemPromptById
// does. The unique partial index is what lets the query expect a single row.
std::optional<db::SystemPrompt> SystemPromptsDao::getDefaultSystemPrompt(Connection& connection)
{
    return DaoSupport::selectOptional<db::SystemPrompt>(
        connection, QStringLiteral("SELECT * FROM system_prompts WHERE is_default = 1"));
}

QList<db::SystemPrompt> SystemPromptsDao::getSystemPromptsByType(
    Connection& connection, const QString& type)
{
    // The type is compared exactly, and one that no prompt has gives an empty list. Without an
    // ORDER BY the order is not guaranteed, unlike in getAllSystemPrompts.
    return DaoSupport::selectRows<db::SystemPrompt>(
        connection, QStringLiteral("SELECT * FROM system_prompts WHERE type = ?"), { type });
}

qint64 SystemPromptsDao::insertSystemPrompt(
    Connection& connection, const db::SystemPromptsCompanion& prompt)
{
    // A record that does not claim the default cannot clash with the row that holds it, so it is
    // inserted directly.
    if (!marksDefault(prompt))
        return TableWriter::insert(connection, table, prompt);
    return inTransaction(connection, [&] {
        // Inserted as not default first, so that the row never meets another default.
        db::SystemPromptsCompanion notDefault = prompt;
        notDefault.isDefault = false;
        const qint64 id = TableWriter::insert(connection, table, notDefault);
        makeOnlyDefault(connection, id);
        return id;
    });
}

bool SystemPromptsDao::updateSystemPrompt(
    Connection& connection, const db::SystemPromptsCompanion& prompt)
{
    // Only this row is written here. If it is the current default and the record carries false, no
    // other prompt takes its place.
    if (!marksDefault(prompt))
        return DaoSupport::updateById(connection, table, prompt.columnValues()) > 0;
    // The id is needed below to move the flag, so its absence is refused before a transaction is
    // opened.
    if (!prompt.id.isPresent())
        throw StateError(QStringLiteral("Cannot set a system prompt as default without an id"));
    const qint64 id = prompt.id.value();
    return inTransaction(connection, [&] {
        // Without this check an unknown id, say 99, would change nothing in the update, yet
        // makeOnlyDefault would still clear the present default and leave none.
        requireExists(connection, id);
        db::SystemPromptsCompanion notDefault = prompt;
        // Turning the flag off in the copy lets the other columns be saved while another prompt is
        // still the default; writing true at this point would break the unique index.
        notDefault.isDefault = false;
        const bool changed
            = DaoSupport::updateById(connection, table, notDefault.columnValues()) > 0;
        // Also correct when this prompt was the default already: its flag, switched off by the
        // update above, is set again before the transaction ends.
        makeOnlyDefault(connection, id);
        return changed;
    });
}

void SystemPromptsDao::setDefaultSystemPrompt(Connection& connection, qint64 id)
{
    inTransaction(connection, [&] {
        // The check shares the transaction with the two flag updates, so the row it found is the
        // one they act on.
        requireExists(connection, id);
        makeOnlyDefault(connection, id);
    });
}

int SystemPromptsDao::deleteSystemPrompt(Connection& connection, qint64 id)
{
    // Deleting the default does not promote another prompt; getDefaultSystemPrompt then gives none
    // until a new one is set.
    return connection.execute(QStringLiteral("DELETE FROM system_prompts WHERE id = ?"), { id });
}
