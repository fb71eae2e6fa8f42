/*
 * Abstract access to the stored personas, read as single answers or followed through a Watch.
 */
#pragma once

#include "data/database/livequery.h"
#include "domain/entities/personaentity.h"

#include <qcoro/qcorotask.h>

#include <optional>

// The user's personas; at most one is the default.
class PersonaRepository {
public:
    virtual ~PersonaRepository() = default;

    virtual QCoro::Task<QList<PersonaEntity>> getAllPersonas() = 0;
    virtual Watch<QList<PersonaEntity>> watchAllPersonas() = 0;
    virtual QCoro::Task<PersonaEntity> getPersonaById(qint64 id) = 0;
    virtual QCoro::Task<qint64> createPersona(PersonaEntity persona) = 0;
    virtual QCoro::Task<void> updatePersona(PersonaEntity persona) = 0;
    // This also changes what ChatContextResolver picks for every chat without an existing persona
    // of its own.
    virtual QCoro::Task<void> setDefaultPersona(qint64 id) = 0;
    virtual QCoro::Task<void> deletePersona(qint64 id) = 0;
};
