/*
 * Reads and writes the rows of `personas` and keeps the default flag on at most one of them. The
 * asynchronous methods, apart from the watch, wrap the static method of the same name in a lambda
 * and await it through the database's run, so the SQL and the checks live in the static half.
 * Writes that set the flag end in makeOnlyDefault inside a transaction, once the row is known to
 * exist or has just been inserted.
 */
#include "personasdao.h"

#include "core/errors/stateerror.h"
#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"

namespace {

const QString table = QStringLiteral("personas");

// The query selects the constant 1, so a valid value means that a row matched, whatever its
// columns hold.
bool exists(Connection& connection, qint64 id)
{
    return connection.selectValue(QStringLiteral("SELECT 1 FROM personas WHERE id = ?"), { id })
        .isValid();
}

void requireExists(Connection& connection, qint64 id)
{
    if (!exists(connection, id))
        throw StateError(QStringLiteral("Persona %1 does not exist").arg(id));
}

// Clearing every default before setting the new one keeps the unique partial index satisfied
// after each statement; the caller's transaction hides the moment with no default.
void makeOnlyDefault(Connection& connection, qint64 id)
{
    connection.execute(
        QStringLiteral("UPDATE personas SET is_default = 0 WHERE is_default = 1"), QVariantList {});
    connection.execute(QStringLiteral("UPDATE personas SET is_default = 1 WHERE id = ?"), { id });
}

// An absent flag and an explicit false both count as not marking; value() is read only once the
// flag is known to be present.
bool marksDefault(const db::PersonasCompanion& persona)
{
    return persona.isDefault.isPresent() && persona.isDefault.value();
}

} // namespace

PersonasDao::PersonasDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<db::Persona>> PersonasDao::getAllPersonas()
{
    auto body = [](Connection& c) { return getAllPersonas(c); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::Persona>> PersonasDao::watchAllPersonas()
{
    return watch<QList<db::Persona>>(
        m_database, { table }, [](Connection& c) { return getAllPersonas(c); });
}

QCoro::Task<db::Persona> PersonasDao::getPersonaById(qint64 id)
{
    auto body = [id](Connection& c) { return getPersonaById(c, id); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> PersonasDao::insertPersona(db::PersonasCompanion persona)
{
    auto body = [persona](Connection& c) { return insertPersona(c, persona); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> PersonasDao::updatePersona(db::PersonasCompanion persona)
{
    auto body = [persona](Connection& c) { return updatePersona(c, persona); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> PersonasDao::setDefaultPersona(qint64 id)
{
    auto body = [id](Connection& c) { setDefaultPersona(c, id); };
    co_await m_database.run(body);
}

QCoro::Task<int> PersonasDao::deletePersona(qint64 id)
{
    auto body = [id](Connection& c) { return deletePersona(c, id); };
    co_return co_await m_database.run(body);
}

QList<db::Persona> PersonasDao::getAllPersonas(Connection& connection)
{
    return DaoSupport::selectRows<db::Persona>(
        connection, QStringLiteral("SELECT * FROM personas"));
}

db::Persona PersonasDao::getPersonaById(Connection& connection, qint64 id)
{
    const auto persona = DaoSupport::selectOptional<db::Persona>(
        connection, QStringLiteral("SELECT * FROM personas WHERE id = ?"), { id });
    if (!persona)
        throw StateError(QStringLiteral("Persona %1 does not exist").arg(id));
    return *persona;
}

qint64 PersonasDao::insertPersona(Connection& connection, const db::PersonasCompanion& persona)
{
    // Without the flag no other row has to change, so one insert is enough and no transaction is
    // opened here.
    if (!marksDefault(persona))
        return TableWriter::insert(connection, table, persona);
    return inTransaction(connection, [&] {
        // Inserted as not default first, so that the row never meets another default.
        db::PersonasCompanion notDefault = persona;
        notDefault.isDefault = false;
        const qint64 id = TableWriter::insert(connection, table, notDefault);
        makeOnlyDefault(connection, id);
        return id;
    });
}

bool PersonasDao::updatePersona(Connection& connection, const db::PersonasCompanion& persona)
{
    // An explicit false also goes this way, so updating the current default with it leaves no
    // default at all.
    if (!marksDefault(persona))
        return DaoSupport::updateById(connection, table, persona.columnValues()) > 0;
    if (!persona.id.isPresent())
        throw StateError(QStringLiteral("Cannot set a persona as default without an id"));
    const qint64 id = persona.id.value();
    return inTransaction(connection, [&] {
        // This has to come before makeOnlyDefault, which for a missing id would clear the old
        // default and then find no row to set.
        requireExists(connection, id);
        db::PersonasCompanion notDefault = persona;
        // With persona 3 as default and an update of 5, row 5 is first written with the flag off,
        // then 3 is cleared, then 5 is set, so no two rows hold the flag at once.
        notDefault.isDefault = false;
        // The result comes from this update of the record's own columns, not from the flag changes
        // that follow.
        const bool changed
            = DaoSupport::updateById(connection, table, notDefault.columnValues()) > 0;
        makeOnlyDefault(connection, id);
        return changed;
    });
}

void PersonasDao::setDefaultPersona(Connection& connection, qint64 id)
{
    inTransaction(connection, [&] {
        requireExists(connection, id);
        makeOnlyDefault(connection, id);
    });
}

int PersonasDao::deletePersona(Connection& connection, qint64 id)
{
    // A missing id is no error here, unlike in getPersonaById; the statement just matches nothing.
    return connection.execute(QStringLiteral("DELETE FROM personas WHERE id = ?"), { id });
}
