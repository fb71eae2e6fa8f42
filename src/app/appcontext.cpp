/*
 * Wires the database, DAOs, repositories, notifiers and services into one object graph, filled in
 * as its accessors are called. An accessor gets what it needs from other accessors, so
 * chatService() pulls in the settings, the API client, several DAOs and the summary service.
 * Stores and repositories stay until the context is destroyed, while the client, the three
 * generation services and the per-chat notifiers depend on the base URL and provider, and
 * onSettingsChanged() drops them when either changes. disposeApiClient() releases the client and
 * its services for a rebuild, a settings change and shutdown alike. The accessors take no locks,
 * so they belong to one thread.
 */
#include "appcontext.h"

#include "app/chat/chatnotifier.h"
#include "app/chat/ghostwritingnotifier.h"
#include "app/chats/chatfiltersnotifier.h"
#include "app/chats/chatselectionnotifier.h"
#include "app/common/minuteclock.h"
#include "app/keychainsecurestorage.h"
#include "app/library/galleryquery.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/apipresetsnotifier.h"
#include "app/settings/reduceanimationsnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "app/settings/syntaxcolornotifier.h"
#include "app/settings/themenotifier.h"
#include "core/constants/providerpresets.h"
#include "core/platform/filepicker.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/daos/charactersdao.h"
#include "data/database/daos/chatfoldersdao.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/chattagsdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/daos/personasdao.h"
#include "data/database/daos/settingsdao.h"
#include "data/database/daos/systempromptsdao.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/chatexportservice.h"
#include "data/parsers/chatimportservice.h"
#include "data/parsers/lorebookimportservice.h"
#include "data/repositories/characterrepositoryimpl.h"
#include "data/repositories/chatfoldersrepositoryimpl.h"
#include "data/repositories/chatrepositoryimpl.h"
#include "data/repositories/chattagsrepositoryimpl.h"
#include "data/repositories/lorebookrepositoryimpl.h"
#include "data/repositories/personarepositoryimpl.h"
#include "data/repositories/settingsrepositoryimpl.h"
#include "data/repositories/systempromptrepositoryimpl.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/chatservice.h"
#include "domain/services/chatstarter.h"
#include "domain/services/contextbuilder.h"
#include "domain/services/ghostwritingservice.h"
#include "domain/services/lorebookservice.h"
#include "domain/services/summaryservice.h"
#include "domain/services/systempromptresolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

// Builds the service on first use and hands out the same one afterwards.
template <typename Service, typename Make>
Service& lazily(std::unique_ptr<Service>& slot, Make make)
{
    // An empty slot is the only sign that a service is not built yet. The slot is filled after
    // make() returns, so if make() throws, it stays empty and the next call tries again. The
    // reference returned is valid for as long as the slot keeps its object.
    if (!slot)
        slot = make();
    return *slot;
}

} // namespace

// Passes an empty Platform on, which makes the other constructor choose the keychain store and the
// real HTTP client.
AppContext::AppContext(std::unique_ptr<AppDatabase> database, QObject* parent)
    : AppContext(std::move(database), Platform {}, parent)
{
}

AppContext::AppContext(std::unique_ptr<AppDatabase> database, Platform platform, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_secureStorage(std::move(platform.secureStorage))
    , m_apiClientFactory(std::move(platform.apiClientFactory))
    , m_chatNotifiers([this](qint64 chatId) {
        // Runs when a notifier is first needed for a chat id, not during construction, so it may
        // use members that are initialised later. It asks chatService() afresh at that moment and
        // so builds on the client that is current then.
        return std::make_shared<ChatNotifier>(
            chatService(), chatId, settingsNotifier(), messagesDao());
    })
    , m_ghostwritingNotifiers([this](qint64 chatId) {
        return std::make_shared<GhostwritingNotifier>(
            ghostwritingService(), chatId, settingsNotifier(), messagesDao());
    })
{
    // These three are built at once because their accessors in the header dereference the pointer
    // without a check and have no build step of their own.
    m_galleryQuery = std::make_unique<GalleryQuery>();
    m_chatSelection = std::make_unique<ChatSelectionNotifier>();
    m_minuteClock = std::make_unique<MinuteClock>();
    // The defaults are filled in before the constructor ends, since apiClient() and the key
    // notifiers use the store and the factory without testing them for null.
    if (!m_secureStorage)
        m_secureStorage = std::make_unique<KeychainSecureStorage>();
    if (!m_apiClientFactory) {
        // Kept and called again for each rebuild of the client, so it must return a new client
        // each time: the previous one has been disposed by then.
        m_apiClientFactory = [](ApiClientConfig config) {
            return std::make_shared<OpenAIClient>(std::move(config));
        };
    }
}

// Shutdown disposes the current client; then members go in reverse order: notifiers,
// repositories, the stores they wrap, then the database, whose destructor closes it.
AppContext::~AppContext()
{
    // A generation, summary or ghostwrite still winding down holds its service and uses the
    // stores through it. Its request is aborted with the client; let it finish before the stores
    // and the database go, or it would resume into freed memory.
    const std::weak_ptr<ChatService> chatService = m_chatService;
    // Weak pointers watch the services without keeping them alive. They must be taken before
    // disposeApiClient() empties the shared pointers, or they would count as expired at once and
    // the wait below would be skipped. A service that was never built also counts as expired.
    const std::weak_ptr<SummaryService> summaryService = m_summaryService;
    const std::weak_ptr<GhostwritingService> ghostwritingService = m_ghostwritingService;
    // The registries are cleared before the client is disposed, while the DAOs and settings their
    // notifiers were built on still exist.
    m_chatNotifiers.clear();
    m_ghostwritingNotifiers.clear();
    disposeApiClient();
    QElapsedTimer waited;
    waited.start();
    // Work winding down needs the event loop to finish, so events are processed here in turns of
    // at most 20 ms instead of sleeping. The loop ends as soon as all three services are gone.
    // After 5000 ms it gives up and destruction goes on, so one stuck holder cannot keep the app
    // from closing.
    while ((!chatService.expired() || !summaryService.expired() || !ghostwritingService.expired())
        && waited.elapsed() < shutdownGraceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The second argument names both the method and, after m_, its slot: LOOMWELL_DAO(ChatsDao,
// chatsDao) defines chatsDao(), which fills m_chatsDao. A new DAO therefore needs a declaration
// and a member in the header that follow this pattern. The DAOs refer to the one database, which
// is declared before them and so outlives them.
#define LOOMWELL_DAO(Type, name)                                                                   \
    Type& AppContext::name() const                                                                 \
    {                                                                                              \
        return lazily(m_##name, [this] { return std::make_unique<Type>(*m_database); });           \
    }

LOOMWELL_DAO(SettingsDao, settingsDao)
LOOMWELL_DAO(CharactersDao, charactersDao)
LOOMWELL_DAO(PersonasDao, personasDao)
LOOMWELL_DAO(SystemPromptsDao, systemPromptsDao)
LOOMWELL_DAO(ChatsDao, chatsDao)
LOOMWELL_DAO(MessagesDao, messagesDao)
LOOMWELL_DAO(ChatSummariesDao, chatSummariesDao)
LOOMWELL_DAO(LorebooksDao, lorebooksDao)
LOOMWELL_DAO(ActiveLorebookEntriesDao, activeLorebookEntriesDao)
LOOMWELL_DAO(ChatFoldersDao, chatFoldersDao)
LOOMWELL_DAO(ChatTagsDao, chatTagsDao)

#undef LOOMWELL_DAO

CharacterRepository& AppContext::characterRepository() const
{
    // charactersDao() is called inside the lambda, so the DAO is built along with the repository
    // and not on later calls. The repository keeps to the DAO owned here; the other repositories
    // below follow the same pattern.
    return lazily(m_characterRepository,
        [this] { return std::make_unique<CharacterRepositoryImpl>(charactersDao()); });
}

PersonaRepository& AppContext::personaRepository() const
{
    return lazily(m_personaRepository,
        [this] { return std::make_unique<PersonaRepositoryImpl>(personasDao()); });
}

SystemPromptRepository& AppContext::systemPromptRepository() const
{
    return lazily(m_systemPromptRepository,
        [this] { return std::make_unique<SystemPromptRepositoryImpl>(systemPromptsDao()); });
}

ChatRepository& AppContext::chatRepository() const
{
    return lazily(
        m_chatRepository, [this] { return std::make_unique<ChatRepositoryImpl>(chatsDao()); });
}

LorebookRepository& AppContext::lorebookRepository() const
{
    return lazily(m_lorebookRepository, [this] {
        return std::make_unique<LorebookRepositoryImpl>(lorebooksDao(), activeLorebookEntriesDao());
    });
}

ChatFoldersRepository& AppContext::chatFoldersRepository() const
{
    return lazily(m_chatFoldersRepository,
        [this] { return std::make_unique<ChatFoldersRepositoryImpl>(chatFoldersDao()); });
}

ChatTagsRepository& AppContext::chatTagsRepository() const
{
    return lazily(m_chatTagsRepository,
        [this] { return std::make_unique<ChatTagsRepositoryImpl>(chatTagsDao()); });
}

SettingsRepository& AppContext::settingsRepository() const
{
    return lazily(m_settingsRepository,
        [this] { return std::make_unique<SettingsRepositoryImpl>(settingsDao()); });
}

SettingsNotifier& AppContext::settingsNotifier() const
{
    // Written out instead of using lazily() because the connection must be made exactly once,
    // together with the notifier. Connecting on every call would run onSettingsChanged() several
    // times for one change.
    if (!m_settingsNotifier) {
        m_settingsNotifier = std::make_unique<SettingsNotifier>(settingsRepository());
        // The context is logically const here: it only wires the rebuild rule of the client.
        auto* self = const_cast<AppContext*>(this);
        connect(m_settingsNotifier.get(), &SettingsNotifier::changed, self,
            &AppContext::onSettingsChanged);
    }
    return *m_settingsNotifier;
}

SyntaxColorNotifier& AppContext::syntaxColorNotifier() const
{
    return lazily(m_syntaxColorNotifier,
        [this] { return std::make_unique<SyntaxColorNotifier>(settingsRepository()); });
}

ReduceAnimationsNotifier& AppContext::reduceAnimationsNotifier() const
{
    return lazily(m_reduceAnimationsNotifier,
        [this] { return std::make_unique<ReduceAnimationsNotifier>(settingsRepository()); });
}

ThemeNotifier& AppContext::themeNotifier() const
{
    // The start theme is read when the notifier is built, so a setStartTheme() after this first
    // call has no effect. If none was set, the notifier receives an empty optional.
    return lazily(m_themeNotifier,
        [this] { return std::make_unique<ThemeNotifier>(settingsRepository(), m_startTheme); });
}

ApiKeyNotifier& AppContext::apiKeyNotifier() const
{
    return lazily(
        m_apiKeyNotifier, [this] { return std::make_unique<ApiKeyNotifier>(*m_secureStorage); });
}

ApiPresetsNotifier& AppContext::apiPresetsNotifier() const
{
    return lazily(m_apiPresetsNotifier, [this] {
        return std::make_unique<ApiPresetsNotifier>(settingsRepository(), *m_secureStorage);
    });
}

ChatFiltersNotifier& AppContext::chatFiltersNotifier() const
{
    return lazily(m_chatFiltersNotifier, [this] {
        return std::make_unique<ChatFiltersNotifier>(
            settingsDao(), chatFoldersRepository(), chatTagsRepository());
    });
}

AppContext::ApiClientInputs AppContext::currentApiClientInputs() const
{
    // Until the settings are loaded (or when they failed to load) the client points nowhere.
    const AppSettingsEntity* settings = settingsNotifier().state().value();
    if (!settings)
        return {};
    return { settings->apiBaseUrl(), settings->apiProviderId() };
}

std::shared_ptr<OpenAIClient> AppContext::apiClient() const
{
    // Reading the inputs can itself build the settings notifier, and through it the settings
    // repository and DAO.
    const ApiClientInputs inputs = currentApiClientInputs();
    // The null test matters beyond the first call: before the settings load the inputs are two
    // empty strings, which equal the default m_apiClientInputs, so comparing alone would return a
    // null client. Once the settings load with a base URL, the pair differs and the client is
    // replaced.
    if (m_apiClient && m_apiClientInputs == inputs)
        return m_apiClient;
    // Also drops the services built on the old client, so that none of them is handed out beside
    // the new one.
    disposeApiClient();
    // The base URL says where requests go, and the provider id selects how their bodies are
    // adjusted. The store is lent as a raw pointer and stays owned by the context.
    m_apiClient = m_apiClientFactory({
        .baseUrl = inputs.first,
        .adjustRequestBody = makeRequestBodyAdjuster(ProviderPresets::byId(inputs.second)),
        .secureStorage = m_secureStorage.get(),
    });
    // Recorded only after the factory has succeeded. If it throws, m_apiClient is still null and
    // the next call builds again.
    m_apiClientInputs = inputs;
    return m_apiClient;
}

// With no client built there is nothing to replace, as the next apiClient() reads the current
// inputs anyway. A changed temperature leaves the pair equal and returns early; the same URL with
// another provider id does not.
void AppContext::onSettingsChanged()
{
    // Only the two inputs of the client matter; a new model or temperature keeps it.
    if (!m_apiClient || m_apiClientInputs == currentApiClientInputs())
        return;
    // Everything old is dropped before the signals go out, so a slot that asks for a client or
    // notifier during the emit gets a new one. No client is built here; the first request does
    // that.
    disposeApiClient();
    m_chatNotifiers.clear();
    m_ghostwritingNotifiers.clear();
    emit apiClientChanged();
    emit chatNotifiersReplaced();
}

std::shared_ptr<SummaryService> AppContext::summaryService() const
{
    // Must come before the test of the slot. apiClient() may find changed inputs and reset
    // m_summaryService through disposeApiClient(); testing first could return a service on the old
    // client.
    auto client = apiClient();
    if (!m_summaryService) {
        m_summaryService = std::make_shared<SummaryService>(
            client, database(), messagesDao(), chatSummariesDao());
    }
    return m_summaryService;
}

std::shared_ptr<ChatService> AppContext::chatService() const
{
    // As in summaryService(), the client is fetched first because that call may empty
    // m_chatService.
    auto client = apiClient();
    if (!m_chatService) {
        // summaryService() calls apiClient() again, but the inputs are unchanged by then, so both
        // services share one client. The other dependencies are raw pointers to objects the
        // context owns, which is why the destructor waits for a service still in use.
        m_chatService = std::make_shared<ChatService>(ChatService::Dependencies {
            .client = client,
            .database = m_database.get(),
            .messages = &messagesDao(),
            .contextBuilder = &contextBuilder(),
            .lorebookService = &lorebookService(),
            .activeLorebookEntries = &activeLorebookEntriesDao(),
            .summaryService = summaryService(),
            .summaries = &chatSummariesDao(),
        });
    }
    return m_chatService;
}

std::shared_ptr<GhostwritingService> AppContext::ghostwritingService() const
{
    // Fetched first for the same reason: the call may reset the slot tested next.
    auto client = apiClient();
    if (!m_ghostwritingService)
        m_ghostwritingService = std::make_shared<GhostwritingService>(client);
    return m_ghostwritingService;
}

std::shared_ptr<ChatNotifier> AppContext::chatNotifier(qint64 chatId) const
{
    return m_chatNotifiers.get(chatId);
}

std::shared_ptr<GhostwritingNotifier> AppContext::ghostwritingNotifier(qint64 chatId) const
{
    return m_ghostwritingNotifiers.get(chatId);
}

void AppContext::disposeApiClient() const
{
    // The services go with their client; the next caller gets new ones on the new client (and
    // a summary service with no runs in progress).
    m_chatService.reset();
    // Resetting gives up only the context's share. A caller that still holds a service keeps it
    // alive, and the destructor's weak pointers see it until then.
    m_summaryService.reset();
    m_ghostwritingService.reset();
    if (!m_apiClient)
        return;
    // Other holders may share the client, so letting go of the pointer would not end it; dispose()
    // does so explicitly.
    m_apiClient->dispose();
    m_apiClient.reset();
}

SystemPromptResolver& AppContext::systemPromptResolver() const
{
    return lazily(m_systemPromptResolver, [] { return std::make_unique<SystemPromptResolver>(); });
}

ChatContextResolver& AppContext::chatContextResolver() const
{
    return lazily(m_chatContextResolver, [this] {
        return std::make_unique<ChatContextResolver>(chatRepository(), characterRepository(),
            personaRepository(), systemPromptRepository(), systemPromptResolver());
    });
}

LorebookService& AppContext::lorebookService() const
{
    return lazily(
        m_lorebookService, [this] { return std::make_unique<LorebookService>(*m_database); });
}

ContextBuilder& AppContext::contextBuilder() const
{
    return lazily(m_contextBuilder, [] { return std::make_unique<ContextBuilder>(); });
}

void AppContext::setFilePicker(std::unique_ptr<FilePicker> picker)
{
    // These services receive the picker as a raw pointer when they are built, so replacing it
    // afterwards would leave them pointing at a destroyed one. The assertion is checked in debug
    // builds only.
    Q_ASSERT(!m_characterImportService && !m_lorebookImportService && !m_chatImportService
        && !m_chatExportService);
    m_filePicker = std::move(picker);
}

QString AppContext::avatarsDirectory() const
{
    // Derived from the database path: /data/chats.db gives /data/avatars. A relative database path
    // is resolved against the current directory. This only forms the path and does not create the
    // folder.
    return QFileInfo(m_database->path()).absoluteDir().filePath(QStringLiteral("avatars"));
}

CharacterImportService& AppContext::characterImportService() const
{
    return lazily(m_characterImportService, [this] {
        // The folder and the picker are fixed at this first call; without a picker the pointer
        // passed is null.
        return std::make_unique<CharacterImportService>(
            characterRepository(), avatarsDirectory(), m_filePicker.get());
    });
}

LorebookImportService& AppContext::lorebookImportService() const
{
    return lazily(m_lorebookImportService, [this] {
        return std::make_unique<LorebookImportService>(lorebookRepository(), m_filePicker.get());
    });
}

ChatImportService& AppContext::chatImportService() const
{
    return lazily(m_chatImportService, [this] {
        return std::make_unique<ChatImportService>(
            messagesDao(), &chatSummariesDao(), m_filePicker.get());
    });
}

ChatExportService& AppContext::chatExportService() const
{
    return lazily(m_chatExportService, [this] {
        return std::make_unique<ChatExportService>(messagesDao(), chatsDao(), characterRepository(),
            personaRepository(), &chatSummariesDao(), m_filePicker.get());
    });
}

ChatStarter& AppContext::chatStarter() const
{
    return lazily(m_chatStarter, [this] {
        return std::make_unique<ChatStarter>(*m_database, chatRepository(),
            systemPromptRepository(), lorebookRepository(), settingsRepository());
    });
}
