/*
 * Loads a persona for editing and stores the edited texts as an update or a new persona.
 * setPersonaId() starts load(), which publishes the stored name and description; the edited texts
 * come back as arguments of save() and are not written to m_name or m_description. save() checks
 * and trims them, then store() does the repository work, with m_saving blocking a second run.
 */
#include "app/library/personaeditmodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "domain/entities/personaentity.h"
#include "domain/repositories/personarepository.h"

#include <QDateTime>
#include <QPointer>

PersonaEditModel::PersonaEditModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // A new persona has nothing to load.
    setReady();
}

void PersonaEditModel::setPersonaId(qint64 id)
{
    if (id == m_personaId)
        return;
    m_personaId = id > 0 ? id : 0;
    emit personaChanged();
    if (m_personaId > 0 && context()) {
        // Until load() makes the screen ready again, save() refuses, so empty texts cannot replace
        // the stored ones.
        setLoading();
        load(m_personaId);
    }
}

QCoro::Task<void> PersonaEditModel::load(qint64 id)
{
    QPointer<PersonaEditModel> self(this);
    try {
        const PersonaEntity persona = co_await context()->personaRepository().getPersonaById(id);
        // A result for an id that is no longer current is dropped: if 3 is set and then 5 before 3
        // arrives, the texts of persona 3 do not land in the form for 5.
        if (!self || self->m_personaId != id)
            co_return;
        m_name = persona.name();
        m_description = persona.description();
        emit personaChanged();
        setReady();
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to load persona: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            // There is nothing to edit after a failed load, so the editor is told to close.
            emit self->finished();
        }
    }
}

QString PersonaEditModel::validateName(const QString& name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name cannot be empty") : QString();
}

// Validation looks at the trimmed name, so "  " is refused, while " Ann " passes and is stored as
// "Ann". The description may be empty.
void PersonaEditModel::save(const QString& name, const QString& description)
{
    if (m_saving || status() != Status::Ready || !validateName(name).isEmpty() || !context())
        return;
    store(name.trimmed(), description.trimmed());
}

void PersonaEditModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

// The texts are taken by value so that they live in the coroutine frame while the repository is
// awaited, and can be moved into the entity.
QCoro::Task<void> PersonaEditModel::store(QString name, QString description)
{
    QPointer<PersonaEditModel> self(this);
    PersonaRepository& personas = context()->personaRepository();
    // This copy picks the branch below and later the wording of the notice, so both agree even if
    // m_personaId changes during the wait.
    const qint64 id = m_personaId;
    setSaving(true);
    try {
        // Entities are built into named locals, not as temporaries of a co_await's
        // expression: GCC 12 may destroy such temporaries twice.
        if (id > 0) {
            // Read again, so a default mark set meanwhile is kept.
            const PersonaEntity stored = co_await personas.getPersonaById(id);
            // Starting from the entity just read and replacing two fields carries the rest over
            // unchanged.
            PersonaEntity updated
                = stored.withName(std::move(name)).withDescription(std::move(description));
            co_await personas.updatePersona(std::move(updated));
        } else {
            PersonaEntity created({ .id = 0,
                .name = std::move(name),
                .description = std::move(description),
                .avatarPath = std::nullopt,
                .isDefault = false,
                .createdAt = QDateTime::currentDateTime() });
            co_await personas.createPersona(std::move(created));
        }
        if (self) {
            self->raiseNotice(
                id > 0 ? QStringLiteral("Persona updated") : QStringLiteral("Persona created"),
                NoticeCenter::Tone::Success);
            // Cleared before finished(), so whoever handles that signal sees an editor that is no
            // longer saving.
            self->setSaving(false);
            emit self->finished();
        }
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to save persona: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            // The editor stays open after a failure, and clearing the flag lets save() be called
            // again.
            self->setSaving(false);
        }
    }
}
