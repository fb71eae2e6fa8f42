/*
 * Stores system prompts through a SystemPromptsDao and makes sure that two built-in prompts exist.
 * Ordinary reads and writes convert between rows and entities. The built-in prompts are assembled
 * by their builders from default configs and inserted only when no prompt of the same type is
 * stored. Callers that may ask repeatedly use ensurePrebakedPromptsExistOnce, which guards that
 * work with a flag kept in this object.
 */
#include "systempromptrepositoryimpl.h"

#include "data/database/daos/systempromptsdao.h"
#include "domain/services/prebaked_prompts/harborlampbuilder.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"
#include "domain/services/prebaked_prompts/prebakedprompttexts.h"
#include "entityconversions.h"

using namespace EntityConversions;

SystemPromptRepositoryImpl::SystemPromptRepositoryImpl(SystemPromptsDao& dao)
    : m_dao(dao)
{
}

QCoro::Task<QList<SystemPromptEntity>> SystemPromptRepositoryImpl::getAllSystemPrompts()
{
    co_return toEntities(co_await m_dao.getAllSystemPrompts());
}

Watch<QList<SystemPromptEntity>> SystemPromptRepositoryImpl::watchAllSystemPrompts()
{
    return mapWatch(m_dao.watchAllSystemPrompts(), &toEntities<db::SystemPrompt>);
}

QCoro::Task<SystemPromptEntity> SystemPromptRepositoryImpl::getSystemPromptById(qint64 id)
{
    co_return toEntity(co_await m_dao.getSystemPromptById(id));
}

QCoro::Task<std::optional<SystemPromptEntity>> SystemPromptRepositoryImpl::getDefaultSystemPrompt()
{
    const std::optional<db::SystemPrompt> row = co_await m_dao.getDefaultSystemPrompt();
    // Having no default is a normal outcome, reported as nullopt.
    if (!row)
        co_return std::nullopt;
    co_return toEntity(*row);
}

QCoro::Task<QList<SystemPromptEntity>> SystemPromptRepositoryImpl::getSystemPromptsByType(
    SystemPromptType type)
{
    // Types are stored as text, so the lookup must use the same conversion as toNewRow.
    co_return toEntities(co_await m_dao.getSystemPromptsByType(systemPromptTypeStorageText(type)));
}

QCoro::Task<qint64> SystemPromptRepositoryImpl::createSystemPrompt(SystemPromptEntity prompt)
{
    co_return co_await m_dao.insertSystemPrompt(toNewRow(prompt));
}

QCoro::Task<void> SystemPromptRepositoryImpl::updateSystemPrompt(SystemPromptEntity prompt)
{
    co_await m_dao.updateSystemPrompt(toUpdatedRow(prompt));
}

QCoro::Task<void> SystemPromptRepositoryImpl::setDefaultSystemPrompt(qint64 id)
{
    co_await m_dao.setDefaultSystemPrompt(id);
}

QCoro::Task<void> SystemPromptRepositoryImpl::deleteSystemPrompt(qint64 id)
{
    co_await m_dao.deleteSystemPrompt(id);
}

QCoro::Task<void> SystemPromptRepositoryImpl::ensurePrebakedPromptsExist()
{
    // Named values throughout: GCC 12 destroys aggregate temporaries in co_await expressions
    // twice.
    const HarborLampConfig harborLamp;
    const SystemPromptEntity harborLampPrompt({ .name = PrebakedPromptTexts::harborLampName,
        .type = SystemPromptType::harborLamp,
        .preHistoryContent = HarborLampBuilder::buildPreHistory(harborLamp),
        .postHistoryContent = HarborLampBuilder::buildPostHistory(),
        .harborLampConfig = harborLamp });
    // The id is present only if the prompt was inserted just now. Making it the default only then
    // preserves a default chosen later, as further runs find the type already stored.
    const std::optional<qint64> created = co_await createUnlessTypeExists(harborLampPrompt);
    if (created)
        co_await setDefaultSystemPrompt(*created);

    const PaprikaConfig paprika;
    const SystemPromptEntity paprikaPrompt({ .name = PrebakedPromptTexts::paprikaName,
        .type = SystemPromptType::paprika,
        .preHistoryContent = PaprikaBuilder::buildPreHistory(paprika),
        .postHistoryContent = PaprikaBuilder::buildPostHistory(paprika),
        .paprikaConfig = paprika });
    // The returned id is dropped on purpose of the flow: this prompt is not made the default.
    co_await createUnlessTypeExists(paprikaPrompt);
}

// The flag lives in memory, so a new repository object checks the database again. A caller
// arriving during the first run returns at once, possibly before the prompts are stored.
QCoro::Task<void> SystemPromptRepositoryImpl::ensurePrebakedPromptsExistOnce()
{
    if (m_prebakedEnsured)
        co_return;
    // Marked before the work, so a second screen opened meanwhile does not create them again.
    m_prebakedEnsured = true;
    try {
        co_await ensurePrebakedPromptsExist();
    } catch (...) {
        // Resetting the flag lets a later call try again, and the type check keeps that retry from
        // inserting a prompt that was already created. The exception still reaches the caller.
        m_prebakedEnsured = false;
        throw;
    }
}

QCoro::Task<std::optional<qint64>> SystemPromptRepositoryImpl::createUnlessTypeExists(
    SystemPromptEntity prompt)
{
    // Only the type is compared, not the name, so any stored prompt of this type prevents the
    // insert. Check and insert are separate awaited steps, so overlapping runs could both find
    // nothing; setting the flag early in ensurePrebakedPromptsExistOnce prevents that for its
    // callers.
    const QList<SystemPromptEntity> existing = co_await getSystemPromptsByType(prompt.type());
    if (!existing.isEmpty())
        co_return std::nullopt;
    co_return co_await createSystemPrompt(prompt);
}
