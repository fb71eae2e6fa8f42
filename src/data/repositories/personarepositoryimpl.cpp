/*
 * Reads and writes personas through a PersonasDao, turning rows into PersonaEntity and entities
 * into insert or update records. Choosing the default persona and deleting one need only an id and
 * go straight to the DAO.
 */
#include "personarepositoryimpl.h"

#include "data/database/daos/personasdao.h"
#include "entityconversions.h"

using namespace EntityConversions;

PersonaRepositoryImpl::PersonaRepositoryImpl(PersonasDao& dao)
    : m_dao(dao)
{
}

QCoro::Task<QList<PersonaEntity>> PersonaRepositoryImpl::getAllPersonas()
{
    co_return toEntities(co_await m_dao.getAllPersonas());
}

Watch<QList<PersonaEntity>> PersonaRepositoryImpl::watchAllPersonas()
{
    return mapWatch(m_dao.watchAllPersonas(), &toEntities<db::Persona>);
}

QCoro::Task<PersonaEntity> PersonaRepositoryImpl::getPersonaById(qint64 id)
{
    // The result is a plain entity, not an optional, so there is no empty value to test for.
    co_return toEntity(co_await m_dao.getPersonaById(id));
}

QCoro::Task<qint64> PersonaRepositoryImpl::createPersona(PersonaEntity persona)
{
    co_return co_await m_dao.insertPersona(toNewRow(persona));
}

QCoro::Task<void> PersonaRepositoryImpl::updatePersona(PersonaEntity persona)
{
    // Persona records gain only the id on update; no update time is written.
    co_await m_dao.updatePersona(toUpdatedRow(persona));
}

QCoro::Task<void> PersonaRepositoryImpl::setDefaultPersona(qint64 id)
{
    co_await m_dao.setDefaultPersona(id);
}

QCoro::Task<void> PersonaRepositoryImpl::deletePersona(qint64 id)
{
    co_await m_dao.deletePersona(id);
}
