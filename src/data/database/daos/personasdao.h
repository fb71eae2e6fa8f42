#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/personastable.h"

#include <QList>
#include <qcoro/qcorotask.h>

class AppDatabase;
class Connection;

// The user's personas. At most one persona is the default: every write that marks one as
// default clears the others in the same transaction (backed by the unique partial index
// idx_personas_single_default). The static methods are the bodies of the asynchronous ones.
class PersonasDao {
public:
    explicit PersonasDao(AppDatabase& database);

    QCoro::Task<QList<db::Persona>> getAllPersonas();
    Watch<QList<db::Persona>> watchAllPersonas();
    // Throws StateError when there is no such persona.
    QCoro::Task<db::Persona> getPersonaById(qint64 id);
    // A record with isDefault = true becomes the only default.
    QCoro::Task<qint64> insertPersona(db::PersonasCompanion persona);
    // Writes the columns the record carries to the row with its id; true when a row changed.
    // With isDefault = true the record needs an id of an existing persona (StateError
    // otherwise, nothing written) and the persona becomes the only default.
    QCoro::Task<bool> updatePersona(db::PersonasCompanion persona);
    // Throws StateError "Persona <id> does not exist" and leaves the old default in place.
    QCoro::Task<void> setDefaultPersona(qint64 id);
    // Chats that used the persona keep going without one; deleting the default leaves none.
    QCoro::Task<int> deletePersona(qint64 id);

    static QList<db::Persona> getAllPersonas(Connection& connection);
    static db::Persona getPersonaById(Connection& connection, qint64 id);
    static qint64 insertPersona(Connection& connection, const db::PersonasCompanion& persona);
    static bool updatePersona(Connection& connection, const db::PersonasCompanion& persona);
    static void setDefaultPersona(Connection& connection, qint64 id);
    static int deletePersona(Connection& connection, qint64 id);

private:
    AppDatabase& m_database;
};
