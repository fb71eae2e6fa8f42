/*
 * Declares the persona repository, which implements the domain interface using a PersonasDao.
 */
#pragma once

#include "domain/repositories/personarepository.h"

class PersonasDao;

class PersonaRepositoryImpl : public PersonaRepository {
public:
    explicit PersonaRepositoryImpl(PersonasDao& dao);

    QCoro::Task<QList<PersonaEntity>> getAllPersonas() override;
    Watch<QList<PersonaEntity>> watchAllPersonas() override;
    QCoro::Task<PersonaEntity> getPersonaById(qint64 id) override;
    QCoro::Task<qint64> createPersona(PersonaEntity persona) override;
    QCoro::Task<void> updatePersona(PersonaEntity persona) override;
    QCoro::Task<void> setDefaultPersona(qint64 id) override;
    QCoro::Task<void> deletePersona(qint64 id) override;

private:
    /* A non-owning reference; the DAO must live longer than the repository and any task still
       using it. */
    PersonasDao& m_dao;
};
