/*
 * Holds the form behind the first-run guide and writes it to the settings, key, persona and prompt
 * stores. Setters keep values in memory and signal the page; testConnection(), fetchModels() and
 * complete() each check a busy flag and start a coroutine that does the storing. Those coroutines
 * outlive a closed page, so they hold a QPointer to the model and recheck it after waiting.
 * Answers for the key page are also matched against a provider generation, which selectProvider()
 * raises. The completed mark is written last, so a failure before it leaves the guide open for
 * another try.
 */
#include "app/onboarding/onboardingmodel.h"

#include "app/appcontext.h"
#include "app/onboarding/startercharacters.h"
#include "app/prompts/prebakedconfigvalues.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/settingsnotifier.h"
#include "app/settings/settingsvalues.h"
#include "core/constants/providerpresets.h"
#include "core/errors/errordescription.h"
#include "core/errors/stateerror.h"
#include "core/utils/logger.h"
#include "data/api/openaiclient.h"
#include "domain/entities/personaentity.h"
#include "domain/entities/systempromptentity.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/prebaked_prompts/harborlampbuilder.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"
#include "domain/services/prebaked_prompts/prebakedprompttexts.h"

#include <QPointer>

#include <algorithm>

namespace {

const Logger logger("Onboarding");

// The one provider whose base URL is typed by the user; effectiveBaseUrl() takes the others from
// their preset.
const QString customProviderId = QStringLiteral("custom");
const QString harborLampType = QStringLiteral("harborLamp");
const QString paprikaType = QStringLiteral("paprika");

QString iconFor(const QString& providerId)
{
    static const QHash<QString, QString> icons {
        { QStringLiteral("openai"), QStringLiteral("auto_awesome") },
        { QStringLiteral("openrouter"), QStringLiteral("hub") },
        { QStringLiteral("deepseek"), QStringLiteral("psychology") },
        { QStringLiteral("zai"), QStringLiteral("bolt") },
        { QStringLiteral("nanogpt"), QStringLiteral("token") },
        { QStringLiteral("custom"), QStringLiteral("tune") },
    };
    // A preset without an entry above still gets an icon, the generic cloud.
    return icons.value(providerId, QStringLiteral("cloud"));
}

} // namespace

OnboardingModel::OnboardingModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_harborLampConfig(PrebakedConfigValues::defaultHarborLampMap())
    , m_paprikaConfig(PrebakedConfigValues::defaultPaprikaMap())
{
    // Nothing to load: the guide starts empty.
    if (context)
        setReady();
}

void OnboardingModel::setCurrentPage(int page)
{
    // Clamping lets next() and back() pass an index without checking it: back() on page 0 asks for
    // -1, gets 0, and returns below without a signal.
    page = std::clamp(page, 0, lastPage);
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
    // canGoNext depends on the current page but is notified by formChanged, so the button would
    // keep the old page's state without this.
    emit formChanged();
}

bool OnboardingModel::canLeave(int page) const
{
    // Gates only the pages with a required choice. A persona name of spaces trims to nothing and
    // blocks its page, while the key page falls to the default and can be left with empty fields.
    // The last page has no next one; it ends through complete().
    switch (page) {
    case providerPage:
        return !m_providerId.isEmpty();
    case personaPage:
        return !m_personaName.trimmed().isEmpty();
    case promptChoicePage:
        return !m_promptType.isEmpty();
    case lastPage:
        return false;
    default:
        return true;
    }
}

void OnboardingModel::next()
{
    if (canLeave(m_currentPage))
        setCurrentPage(m_currentPage + 1);
}

void OnboardingModel::back()
{
    setCurrentPage(m_currentPage - 1);
}

QVariantList OnboardingModel::providers() const
{
    QVariantList list;
    for (const ProviderPreset& preset : ProviderPresets::all()) {
        list << QVariantMap { { QStringLiteral("id"), preset.id },
            { QStringLiteral("name"), preset.name },
            { QStringLiteral("description"), preset.description },
            { QStringLiteral("icon"), iconFor(preset.id) },
            { QStringLiteral("baseUrl"), preset.baseUrl },
            { QStringLiteral("keyPage"), preset.keyPage } };
    }
    return list;
}

void OnboardingModel::selectProvider(const QString& id)
{
    // An id without a preset is ignored, so m_providerId is either empty or known to
    // ProviderPresets. Choosing the same provider again keeps the typed key, URL and model.
    if (id == m_providerId || !ProviderPresets::byId(id))
        return;
    m_providerId = id;
    // Raised before anything is cleared or signalled, so a test or fetch still waiting for the
    // previous provider finds a different number and drops its answer.
    ++m_providerGeneration;
    m_apiKey.clear();
    m_baseUrl.clear();
    m_model.clear();
    resetKeyPage();
    emit providerChanged();
    emit formChanged();
}

QString OnboardingModel::providerName() const
{
    const auto preset = ProviderPresets::byId(m_providerId);
    return preset ? preset->name : QString();
}

QString OnboardingModel::keyPage() const
{
    const auto preset = ProviderPresets::byId(m_providerId);
    return preset ? preset->keyPage : QString();
}

void OnboardingModel::setBaseUrl(const QString& value)
{
    if (value == m_baseUrl)
        return;
    m_baseUrl = value;
    emit formChanged();
}

void OnboardingModel::setApiKey(const QString& value)
{
    if (value == m_apiKey)
        return;
    m_apiKey = value;
    emit formChanged();
}

void OnboardingModel::setModel(const QString& value)
{
    if (value == m_model)
        return;
    m_model = value;
    emit formChanged();
}

void OnboardingModel::setPersonaName(const QString& value)
{
    if (value == m_personaName)
        return;
    m_personaName = value;
    emit formChanged();
}

void OnboardingModel::setPersonaDescription(const QString& value)
{
    if (value == m_personaDescription)
        return;
    m_personaDescription = value;
    emit formChanged();
}

void OnboardingModel::selectPromptType(const QString& type)
{
    // Choosing the current type again keeps its edited configuration. Going from harborLamp to
    // paprika and back resets both, because each switch restores the default of the type switched
    // to.
    if (type == m_promptType || (type != harborLampType && type != paprikaType))
        return;
    m_promptType = type;
    if (type == harborLampType)
        m_harborLampConfig = PrebakedConfigValues::defaultHarborLampMap();
    else
        m_paprikaConfig = PrebakedConfigValues::defaultPaprikaMap();
    emit formChanged();
}

QVariantMap OnboardingModel::harborLampConfig() const
{
    return m_harborLampConfig;
}

void OnboardingModel::setHarborLampConfig(const QVariantMap& config)
{
    // Through the record, so the map always holds every key with a value the prompt reads.
    const QVariantMap normalised
        = PrebakedConfigValues::harborLampToMap(PrebakedConfigValues::harborLampFromMap(config));
    // Compared after normalising, so a map that differs only in ways the record does not keep
    // causes no signal. This also ends the echo when the page writes back what it has just read.
    if (normalised == m_harborLampConfig)
        return;
    m_harborLampConfig = normalised;
    emit formChanged();
}

QVariantMap OnboardingModel::paprikaConfig() const
{
    return m_paprikaConfig;
}

void OnboardingModel::setPaprikaConfig(const QVariantMap& config)
{
    // The same round trip through the record as in setHarborLampConfig().
    const QVariantMap normalised
        = PrebakedConfigValues::paprikaToMap(PrebakedConfigValues::paprikaFromMap(config));
    if (normalised == m_paprikaConfig)
        return;
    m_paprikaConfig = normalised;
    emit formChanged();
}

void OnboardingModel::setKeyHidden(bool hidden)
{
    if (hidden == m_keyHidden)
        return;
    m_keyHidden = hidden;
    emit keyPageChanged();
}

void OnboardingModel::setModelSearch(const QString& query)
{
    if (query == m_modelSearch)
        return;
    m_modelSearch = query;
    refilter();
    emit keyPageChanged();
}

void OnboardingModel::resetKeyPage()
{
    // A new provider's key starts hidden again, even if the previous one was being shown.
    m_keyHidden = true;
    // Both busy flags are released here because a run for the old provider returns without
    // touching them. If they stayed set, testConnection() and fetchModels() would refuse the new
    // provider.
    m_testing = false;
    m_fetching = false;
    m_connectionResult.clear();
    m_fetchedModels.clear();
    m_filteredModels.clear();
    m_modelSearch.clear();
    emit keyPageChanged();
}

void OnboardingModel::refilter()
{
    // Has to run after each change of the fetched list or the search text. A change of m_model
    // alone does not refresh the result.
    m_filteredModels = SettingsValues::filterModels(m_fetchedModels, m_model, m_modelSearch);
}

void OnboardingModel::pickModel(const QString& id)
{
    // Emptying the lists is what closes the picker. The search text goes too, so the next fetch
    // does not start filtered.
    m_fetchedModels.clear();
    m_filteredModels.clear();
    m_modelSearch.clear();
    emit keyPageChanged();
    setModel(id);
}

QString OnboardingModel::effectiveBaseUrl() const
{
    // The typed URL counts only for the custom provider. With no provider chosen there is no
    // preset, and the empty result makes callers skip storing a URL.
    if (m_providerId == customProviderId)
        return m_baseUrl.trimmed();
    const auto preset = ProviderPresets::byId(m_providerId);
    return preset ? preset->baseUrl : QString();
}

QCoro::Task<void> OnboardingModel::storeEndpoint()
{
    // Needs a context, which testConnection() and fetchModels() check first. The context, URL and
    // key are copied to locals before the first wait, so nothing after it touches the model, which
    // may be gone by then.
    AppContext* context = this->context();
    const QString url = effectiveBaseUrl();
    const QString key = m_apiKey.trimmed();
    if (!url.isEmpty())
        co_await context->settingsNotifier().setApiBaseUrl(url);
    // The key is stored even when empty, so the client is tried with exactly what the page shows;
    // runComplete() leaves a stored key alone in that case.
    co_await context->apiKeyNotifier().setApiKey(key);
}

void OnboardingModel::testConnection()
{
    // The flag is set before runTest() first waits, so a second press finds it set and starts
    // nothing.
    if (!context() || m_testing)
        return;
    runTest();
}

QCoro::Task<void> OnboardingModel::runTest()
{
    QPointer<OnboardingModel> self(this);
    // Remembered to recognise a late answer: if the test starts at generation 1 and the user picks
    // another provider, the counter is 2 when the answer arrives and the result is dropped.
    const int generation = m_providerGeneration;
    m_testing = true;
    m_connectionResult.clear();
    emit keyPageChanged();
    bool success = false;
    try {
        co_await storeEndpoint();
        // Must come before context(), which is a call on the model itself.
        if (!self)
            co_return;
        // Taken after the store, so it speaks to the URL and key just saved.
        const std::shared_ptr<OpenAIClient> client = context()->apiClient();
        const ConnectionTestResult result = co_await client->validateConnection();
        success = result.success;
    } catch (...) {
        logger.warning(QStringLiteral("Connection test failed: ")
            + ErrorDescription::describe(std::current_exception()));
        // An exception and a negative answer look the same on the page; only the log tells them
        // apart.
        success = false;
    }
    // A stale run leaves m_testing alone as well, since by now the flag may belong to a test of
    // the new provider.
    if (!self || generation != m_providerGeneration)
        co_return;
    m_testing = false;
    m_connectionResult = success ? QStringLiteral("success") : QStringLiteral("failure");
    emit keyPageChanged();
    // A working endpoint leads straight to its model list. The call does nothing if a fetch is
    // already running.
    if (success)
        fetchModels();
}

void OnboardingModel::fetchModels()
{
    if (!context() || m_fetching)
        return;
    runFetch();
}

QCoro::Task<void> OnboardingModel::runFetch()
{
    QPointer<OnboardingModel> self(this);
    const int generation = m_providerGeneration;
    m_fetching = true;
    // The old list goes at once, so a failed fetch leaves no models from an earlier endpoint on
    // the page.
    m_fetchedModels.clear();
    m_filteredModels.clear();
    emit keyPageChanged();
    // Stays unset when the request throws, which keeps a failure apart from an endpoint that
    // answers with no models.
    std::optional<QStringList> models;
    try {
        co_await storeEndpoint();
        if (!self)
            co_return;
        // The local shared pointer keeps this client alive for the whole request, even if the
        // context moves on to another one.
        const std::shared_ptr<OpenAIClient> client = context()->apiClient();
        models = co_await client->listModels();
    } catch (...) {
        // Quietly: the list simply does not appear, and the model can still be typed.
        logger.warning(QStringLiteral("Fetching models failed: ")
            + ErrorDescription::describe(std::current_exception()));
    }
    if (!self || generation != m_providerGeneration)
        co_return;
    m_fetching = false;
    if (models) {
        // Plain QString order compares code units, so capitals sort before small letters: "Zeta"
        // comes before "alpha".
        std::sort(models->begin(), models->end());
        m_fetchedModels = *models;
        m_modelSearch.clear();
        refilter();
    }
    emit keyPageChanged();
}

void OnboardingModel::complete()
{
    // Blocks a second press while the steps run; otherwise two runs could both find no persona yet
    // and each create one.
    if (!context() || m_completing)
        return;
    runComplete();
}

QCoro::Task<void> OnboardingModel::runComplete()
{
    QPointer<OnboardingModel> self(this);
    AppContext* context = this->context();
    m_completing = true;
    emit completingChanged();
    // Everything the steps read, taken now: the page may go away while they run.
    const QString providerId = m_providerId;
    // Worked out here because it reads the provider and the typed URL from the model, which later
    // steps cannot rely on.
    const QString url = effectiveBaseUrl();
    const QString key = m_apiKey.trimmed();
    const QString model = m_model.trimmed();
    const QString personaName = m_personaName.trimmed();
    const QString personaDescription = m_personaDescription.trimmed();
    const QString promptType = m_promptType;
    // Turned from maps into records before the first wait, so edits made during the run do not
    // reach the stored prompt.
    const HarborLampConfig harborLamp = PrebakedConfigValues::harborLampFromMap(m_harborLampConfig);
    const PaprikaConfig paprika = PrebakedConfigValues::paprikaFromMap(m_paprikaConfig);
    try {
        // The settings and the prompt are written the same way every time, so a retry simply
        // writes them again (with whatever was corrected since).
        if (!providerId.isEmpty()) {
            // Empty fields are skipped here and below, so a value left blank does not overwrite
            // one already stored.
            if (!url.isEmpty())
                co_await context->settingsNotifier().setApiBaseUrl(url);
            co_await context->settingsNotifier().setApiProviderId(providerId);
        }
        if (!key.isEmpty())
            co_await context->apiKeyNotifier().setApiKey(key);
        if (!model.isEmpty())
            co_await context->settingsNotifier().setApiModel(model);

        if (!personaName.isEmpty()) {
            if (!m_createdPersonaId) {
                const PersonaEntity persona(
                    { .name = personaName, .description = personaDescription, .isDefault = false });
                const qint64 id = co_await context->personaRepository().createPersona(persona);
                if (self)
                    m_createdPersonaId = id;
            }
            // Creating the persona and making it the default are remembered separately. If
            // creation returns id 7 and the second step fails, the retry skips creation and only
            // makes 7 the default.
            if (self && m_createdPersonaId && !m_personaDefaultSet) {
                const qint64 id = *m_createdPersonaId;
                co_await context->personaRepository().setDefaultPersona(id);
                if (self)
                    m_personaDefaultSet = true;
            }
        }

        // Runs on each attempt without a flag: it updates an existing prompt instead of adding
        // one, so repeating it gives the same result.
        co_await applyOnboardingSystemPromptSelection(*context, promptType, harborLamp, paprika);

        if (self && !m_startersImported) {
            co_await importStarterCharacters(context->characterImportService());
            // A starter whose import fails with a standard exception is skipped without throwing,
            // so the flag is set even if some were left out, and a retry does not import the
            // others twice.
            if (self)
                m_startersImported = true;
        }

        // Kept last: an exception in a step above jumps to the handler and leaves the guide
        // unmarked.
        co_await context->settingsNotifier().setOnboardingCompleted();
        if (self)
            emit completed();
    } catch (...) {
        const QString error = ErrorDescription::describe(std::current_exception());
        logger.warning(QStringLiteral("Completing the guide failed: ") + error);
        if (self) {
            raiseNotice(
                QStringLiteral("Something went wrong during setup. Please try again.\n") + error,
                NoticeCenter::Tone::Failure);
        }
    }
    // Checked once more because the model may have gone during a wait or in a slot connected to
    // completed(). Otherwise success and failure both release the flag here, which lets the user
    // try again.
    if (!self)
        co_return;
    m_completing = false;
    emit completingChanged();
}

QCoro::Task<void> OnboardingModel::applyOnboardingSystemPromptSelection(
    AppContext& context, QString promptType, HarborLampConfig harborLamp, PaprikaConfig paprika)
{
    // The configurations and the type are taken by value and so live as long as the coroutine. The
    // context is a reference and must outlive it.
    const bool isHarborLamp = promptType == harborLampType;
    if (!isHarborLamp && promptType != paprikaType)
        co_return;
    SystemPromptRepository& prompts = context.systemPromptRepository();
    // Has to finish before the lookup, which expects at least one prompt of the chosen type.
    co_await prompts.ensurePrebakedPromptsExist();
    const SystemPromptType type
        = isHarborLamp ? SystemPromptType::harborLamp : SystemPromptType::paprika;
    const QList<SystemPromptEntity> ofType = co_await prompts.getSystemPromptsByType(type);
    const QString builtInName
        = isHarborLamp ? PrebakedPromptTexts::harborLampName : PrebakedPromptTexts::paprikaName;
    // The one still carrying its built-in name, else the first of its type (the user may have
    // renamed it).
    const auto named = std::find_if(ofType.cbegin(), ofType.cend(),
        [&builtInName](const SystemPromptEntity& prompt) { return prompt.name() == builtInName; });
    // With an empty list the search above yields cend() and constFirst() would have no element to
    // return, so this check must stay ahead of both uses below. The exception reaches the handler
    // in runComplete(), which shows it as a notice.
    if (ofType.isEmpty()) {
        throw StateError(isHarborLamp
                ? QStringLiteral(
                    "Harbor-Lamp prebaked prompt missing after ensurePrebakedPromptsExist")
                : QStringLiteral(
                    "Paprika prebaked prompt missing after ensurePrebakedPromptsExist"));
    }
    // Refers into ofType, which must therefore stay alive and unchanged until the updated copy is
    // built.
    const SystemPromptEntity& found = named != ofType.cend() ? *named : ofType.constFirst();
    // Everything but the texts and the configuration stays as it was, the default flag too;
    // making it the default is the separate step after.
    const SystemPromptEntity updated = isHarborLamp
        ? found.withPreHistoryContent(HarborLampBuilder::buildPreHistory(harborLamp))
              .withPostHistoryContent(HarborLampBuilder::buildPostHistory())
              .withHarborLampConfig(harborLamp)
        : found.withPreHistoryContent(PaprikaBuilder::buildPreHistory(paprika))
              .withPostHistoryContent(PaprikaBuilder::buildPostHistory(paprika))
              .withPaprikaConfig(paprika);
    // The texts are saved before the prompt becomes the default, so a failed update does not
    // switch the default to a prompt with old texts.
    co_await prompts.updateSystemPrompt(updated);
    const qint64 id = updated.id();
    co_await prompts.setDefaultSystemPrompt(id);
}
