/*
 * Holds one built-in prompt's name and configuration map, starting from the preset's defaults and
 * replaced by the stored values once a prompt id has been loaded. The preset type decides how the
 * map is read: load() turns the stored configuration of that type into a map, and store() turns
 * the map back into a configuration and builds the prompt texts from it. Exporting uses the same
 * texts but creates a separate custom prompt. Saving and exporting are accepted only in the Ready
 * state, each is guarded by its own flag, and both report through busyChanged.
 */
#include "app/prompts/prebakedpromptconfigmodel.h"

#include "app/appcontext.h"
#include "app/prompts/prebakedconfigvalues.h"
#include "core/errors/errordescription.h"
#include "domain/entities/systempromptentity.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/prebaked_prompts/prebakedprompttexts.h"

#include <QDateTime>
#include <QPointer>

using namespace PrebakedConfigValues;

PrebakedPromptConfigModel::PrebakedPromptConfigModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    resetToDefaults();
    setReady();
}

// Reads m_type, so the type has to be set first. It emits nothing; setPreset() announces the
// change after calling it.
void PrebakedPromptConfigModel::resetToDefaults()
{
    const bool paprika = m_type == SystemPromptType::paprika;
    m_name = paprika ? PrebakedPromptTexts::paprikaName : PrebakedPromptTexts::harborLampName;
    m_config = paprika ? defaultPaprikaMap() : defaultHarborLampMap();
}

void PrebakedPromptConfigModel::setPreset(const QString& preset)
{
    // Any text other than "paprika" selects harborLamp, the empty text included.
    const SystemPromptType type = preset == QLatin1String("paprika") ? SystemPromptType::paprika
                                                                     : SystemPromptType::harborLamp;
    // Setting the same preset again keeps the name and the edited options; only a real change of
    // type resets them.
    if (type == m_type)
        return;
    m_type = type;
    resetToDefaults();
    emit presetChanged();
    emit promptChanged();
    emit configChanged();
}

void PrebakedPromptConfigModel::setPromptId(qint64 id)
{
    if (id == m_promptId)
        return;
    // Negative ids are stored as 0, the value for which store() creates a prompt instead of
    // updating one.
    m_promptId = id > 0 ? id : 0;
    emit promptChanged();
    if (m_promptId > 0 && context()) {
        // Leaving Ready makes save() and exportAsCustom() refuse until the load is in, so the
        // defaults cannot overwrite the stored prompt meanwhile.
        setLoading();
        load(m_promptId);
    }
}

void PrebakedPromptConfigModel::setConfig(const QVariantMap& config)
{
    // An equal map emits no signal, so a view that writes back what it has just read does not
    // start another round of updates.
    if (config == m_config)
        return;
    m_config = config;
    emit configChanged();
}

QCoro::Task<void> PrebakedPromptConfigModel::load(qint64 id)
{
    QPointer<PrebakedPromptConfigModel> self(this);
    try {
        const SystemPromptEntity prompt
            = co_await context()->systemPromptRepository().getSystemPromptById(id);
        // The id may change while the prompt is being read. If 5 is requested and then 7, the
        // answer for 5 finds m_promptId at 7 and is dropped, leaving the form to the load of 7.
        if (!self || self->m_promptId != id)
            co_return;
        m_name = prompt.name();
        // The type is read after the await, so a preset chosen during the load decides which
        // configuration is taken. A prompt stored without one of that type shows the type's
        // default-constructed configuration.
        if (m_type == SystemPromptType::paprika)
            m_config = paprikaToMap(prompt.paprikaConfig().value_or(PaprikaConfig()));
        else
            m_config = harborLampToMap(prompt.harborLampConfig().value_or(HarborLampConfig()));
        emit promptChanged();
        emit configChanged();
        setReady();
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to load prompt: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            // The form does not become Ready on this path; it asks to be closed instead.
            emit self->finished();
        }
    }
}

void PrebakedPromptConfigModel::save()
{
    // The status test keeps a form that is still loading from being stored.
    if (m_saving || status() != Status::Ready || !context())
        return;
    store();
}

void PrebakedPromptConfigModel::exportAsCustom()
{
    if (m_exporting || status() != Status::Ready || !context())
        return;
    storeCopy();
}

QCoro::Task<void> PrebakedPromptConfigModel::store()
{
    QPointer<PrebakedPromptConfigModel> self(this);
    SystemPromptRepository& prompts = context()->systemPromptRepository();
    // Everything the save needs is copied or built before the first await. Edits made while it
    // runs therefore do not mix into it, and nothing has to be read from a model that may be gone
    // by then.
    const qint64 id = m_promptId;
    const QString name = m_name;
    const SystemPromptType type = m_type;
    const BuiltTexts texts = buildTexts(type, m_config);
    const bool paprika = type == SystemPromptType::paprika;
    // Exactly one of the two configurations has a value, and the other is nullopt. Both are handed
    // to the entity, so an update also clears a configuration left from the other type.
    const std::optional<HarborLampConfig> harborLamp
        = paprika ? std::nullopt : std::optional(harborLampFromMap(m_config));
    const std::optional<PaprikaConfig> paprikaConfig
        = paprika ? std::optional(paprikaFromMap(m_config)) : std::nullopt;
    // Set before the first await, so a second save() during this one returns at once. An export
    // has its own flag and is not held back.
    m_saving = true;
    emit busyChanged();
    try {
        if (id > 0) {
            // Read again and changed in place, so the default mark stays as stored: saving the
            // default prompt's options must not leave the app without a default.
            const SystemPromptEntity stored = co_await prompts.getSystemPromptById(id);
            SystemPromptEntity updated = stored.withName(name)
                                             .withType(type)
                                             .withPreHistoryContent(texts.preHistory)
                                             .withPostHistoryContent(texts.postHistory)
                                             .withHarborLampConfig(harborLamp)
                                             .withPaprikaConfig(paprikaConfig);
            co_await prompts.updateSystemPrompt(std::move(updated));
        } else {
            // One reading of the clock serves both times, so a new prompt starts with createdAt
            // equal to updatedAt.
            const QDateTime now = QDateTime::currentDateTime();
            SystemPromptEntity created({ .id = 0,
                .name = name,
                .type = type,
                .preHistoryContent = texts.preHistory,
                .postHistoryContent = texts.postHistory,
                .harborLampConfig = harborLamp,
                .paprikaConfig = paprikaConfig,
                .isDefault = false,
                .createdAt = now,
                .updatedAt = now });
            co_await prompts.createSystemPrompt(std::move(created));
        }
        // Open chats watch the stored prompts, so they pick up the new texts by themselves.
        if (self) {
            self->raiseNotice(
                id > 0 ? QStringLiteral("Prompt updated") : QStringLiteral("Prompt created"),
                NoticeCenter::Tone::Success);
            // The flag is cleared before finished is emitted, so whoever handles that signal finds
            // the model no longer saving.
            self->m_saving = false;
            emit self->busyChanged();
            emit self->finished();
        }
    } catch (...) {
        // A failed save leaves the name and options as they are and emits no finished, so save()
        // can be called again.
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to save: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            self->m_saving = false;
            emit self->busyChanged();
        }
    }
}

QCoro::Task<void> PrebakedPromptConfigModel::storeCopy()
{
    QPointer<PrebakedPromptConfigModel> self(this);
    SystemPromptRepository& prompts = context()->systemPromptRepository();
    const BuiltTexts texts = buildTexts(m_type, m_config);
    const QDateTime now = QDateTime::currentDateTime();
    // The copy carries the built texts but neither configuration, and its type is custom, so later
    // option changes in this form do not reach it. A prompt named "A" is exported as "A (Custom
    // Export)". m_promptId is left alone: the form goes on editing the prompt it had.
    SystemPromptEntity copy({ .id = 0,
        .name = m_name + QStringLiteral(" (Custom Export)"),
        .type = SystemPromptType::custom,
        .preHistoryContent = texts.preHistory,
        .postHistoryContent = texts.postHistory,
        .isDefault = false,
        .createdAt = now,
        .updatedAt = now });
    m_exporting = true;
    emit busyChanged();
    try {
        const qint64 id = co_await prompts.createSystemPrompt(std::move(copy));
        if (self) {
            self->raiseNotice(
                QStringLiteral("Exported as custom prompt"), NoticeCenter::Tone::Success);
            self->m_exporting = false;
            emit self->busyChanged();
            // Passes on the id that createSystemPrompt() returned for the copy, not the id of the
            // prompt being edited.
            emit self->exported(id);
        }
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Export failed: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            self->m_exporting = false;
            emit self->busyChanged();
        }
    }
}
