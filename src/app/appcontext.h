#pragma once

#include "app/common/keyedregistry.h"
#include "core/constants/loomwellthemeid.h"
#include "data/api/openaiclient.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppDatabase;
class SettingsDao;
class CharactersDao;
class PersonasDao;
class SystemPromptsDao;
class ChatsDao;
class MessagesDao;
class ChatSummariesDao;
class LorebooksDao;
class ActiveLorebookEntriesDao;
class ChatFoldersDao;
class ChatTagsDao;
class CharacterRepository;
class PersonaRepository;
class SystemPromptRepository;
class ChatRepository;
class LorebookRepository;
class ChatFoldersRepository;
class ChatTagsRepository;
class SettingsRepository;
class SecureStorage;
class FilePicker;
class SettingsNotifier;
class SyntaxColorNotifier;
class ReduceAnimationsNotifier;
class ThemeNotifier;
class ApiKeyNotifier;
class ApiPresetsNotifier;
class ChatFiltersNotifier;
class ChatSelectionNotifier;
class MinuteClock;
class SystemPromptResolver;
class ChatContextResolver;
class LorebookService;
class ContextBuilder;
class CharacterImportService;
class LorebookImportService;
class ChatImportService;
class ChatExportService;
class ChatStarter;
struct GalleryQuery;
class ChatService;
class SummaryService;
class GhostwritingService;
class ChatNotifier;
class GhostwritingNotifier;

using ApiClientFactory = std::function<std::shared_ptr<OpenAIClient>(ApiClientConfig config)>;

// The service graph: every long-lived service of the app, built on first use and kept for the
// whole run. Screens reach services through here, never by constructing them. Destroying the
// context closes the database.
class AppContext : public QObject {
    Q_OBJECT

public:
    // The parts that come from outside the process. Left empty, the real ones are used: the OS
    // credential store and the HTTP client.
    struct Platform {
        std::unique_ptr<SecureStorage> secureStorage;
        ApiClientFactory apiClientFactory;
    };

    explicit AppContext(std::unique_ptr<AppDatabase> database, QObject* parent = nullptr);
    AppContext(std::unique_ptr<AppDatabase> database, Platform platform, QObject* parent = nullptr);
    ~AppContext() override;

    AppDatabase& database() const { return *m_database; }

    SettingsDao& settingsDao() const;
    CharactersDao& charactersDao() const;
    PersonasDao& personasDao() const;
    SystemPromptsDao& systemPromptsDao() const;
    ChatsDao& chatsDao() const;
    MessagesDao& messagesDao() const;
    ChatSummariesDao& chatSummariesDao() const;
    LorebooksDao& lorebooksDao() const;
    ActiveLorebookEntriesDao& activeLorebookEntriesDao() const;
    ChatFoldersDao& chatFoldersDao() const;
    ChatTagsDao& chatTagsDao() const;

    CharacterRepository& characterRepository() const;
    PersonaRepository& personaRepository() const;
    SystemPromptRepository& systemPromptRepository() const;
    ChatRepository& chatRepository() const;
    LorebookRepository& lorebookRepository() const;
    ChatFoldersRepository& chatFoldersRepository() const;
    ChatTagsRepository& chatTagsRepository() const;
    SettingsRepository& settingsRepository() const;

    SecureStorage& secureStorage() const { return *m_secureStorage; }

    SettingsNotifier& settingsNotifier() const;
    SyntaxColorNotifier& syntaxColorNotifier() const;
    ReduceAnimationsNotifier& reduceAnimationsNotifier() const;
    // Start-up reads the saved theme before the first frame and hands it over here, so the
    // theme notifier does not read it a second time. Call before the first themeNotifier().
    void setStartTheme(LoomwellThemeId theme) { m_startTheme = theme; }
    ThemeNotifier& themeNotifier() const;
    ApiKeyNotifier& apiKeyNotifier() const;
    ApiPresetsNotifier& apiPresetsNotifier() const;
    // The chat list's filter, sort and grouping.
    ChatFiltersNotifier& chatFiltersNotifier() const;
    // The chats ticked in the chat list's selection mode.
    ChatSelectionNotifier& chatSelection() const { return *m_chatSelection; }
    // The clock every relative time on screen is read against.
    MinuteClock& minuteClock() const { return *m_minuteClock; }

    // The prompt engine.
    SystemPromptResolver& systemPromptResolver() const;
    ChatContextResolver& chatContextResolver() const;
    LorebookService& lorebookService() const;
    ContextBuilder& contextBuilder() const;

    // The window's file dialogs. Without one (the command-line companion) every pick and save
    // dialog counts as cancelled. Set it before the first import or export service is used:
    // they are built with the picker there is at that moment.
    void setFilePicker(std::unique_ptr<FilePicker> picker);
    // The picker set above, or none.
    FilePicker* filePicker() const { return m_filePicker.get(); }

    // Import and export. Avatars are copied into the folder `avatars` beside the database.
    QString avatarsDirectory() const;
    CharacterImportService& characterImportService() const;
    LorebookImportService& lorebookImportService() const;
    ChatImportService& chatImportService() const;
    ChatExportService& chatExportService() const;
    // Starting a chat with a character, as the character sheet does.
    ChatStarter& chatStarter() const;

    // The gallery's search text and sort order, kept while the app runs.
    GalleryQuery& galleryQuery() const { return *m_galleryQuery; }

    // The client for the configured endpoint. It is rebuilt only when the base URL or the
    // provider changes; other settings (model, temperature, ...) are read per request.
    std::shared_ptr<OpenAIClient> apiClient() const;

    // The generation services, built on the current client and rebuilt with it. Holders keep
    // the pointer they got while their work runs, so a generation or summary run in flight
    // finishes on the client it started with.
    std::shared_ptr<ChatService> chatService() const;
    std::shared_ptr<SummaryService> summaryService() const;
    std::shared_ptr<GhostwritingService> ghostwritingService() const;

    // The chat's generation state, one instance per chat shared by every view of it, destroyed
    // when the last holder lets go (which cancels a generation still running). Built on the
    // current chat service: after chatNotifiersReplaced() holders take a new one from here.
    std::shared_ptr<ChatNotifier> chatNotifier(qint64 chatId) const;
    // The chat's ghostwriting, handed out and replaced by the same rules.
    std::shared_ptr<GhostwritingNotifier> ghostwritingNotifier(qint64 chatId) const;

signals:
    // The previous client was disposed; services built on it must take the new one.
    void apiClientChanged();
    // The per-chat notifiers (chat and ghostwriting) handed out so far sit on the disposed
    // client. New ones are built on the next request; the old ones go when their holders
    // release them.
    void chatNotifiersReplaced();

private:
    // How long closing waits for work in flight to wind down after its requests are aborted.
    static constexpr int shutdownGraceMs = 5000;

    using ApiClientInputs = std::pair<QString, QString>; // base URL, provider id

    ApiClientInputs currentApiClientInputs() const;
    void onSettingsChanged();
    void disposeApiClient() const;

    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SecureStorage> m_secureStorage;
    std::unique_ptr<FilePicker> m_filePicker;
    ApiClientFactory m_apiClientFactory;

    mutable std::unique_ptr<SettingsDao> m_settingsDao;
    mutable std::unique_ptr<CharactersDao> m_charactersDao;
    mutable std::unique_ptr<PersonasDao> m_personasDao;
    mutable std::unique_ptr<SystemPromptsDao> m_systemPromptsDao;
    mutable std::unique_ptr<ChatsDao> m_chatsDao;
    mutable std::unique_ptr<MessagesDao> m_messagesDao;
    mutable std::unique_ptr<ChatSummariesDao> m_chatSummariesDao;
    mutable std::unique_ptr<LorebooksDao> m_lorebooksDao;
    mutable std::unique_ptr<ActiveLorebookEntriesDao> m_activeLorebookEntriesDao;
    mutable std::unique_ptr<ChatFoldersDao> m_chatFoldersDao;
    mutable std::unique_ptr<ChatTagsDao> m_chatTagsDao;

    mutable std::unique_ptr<CharacterRepository> m_characterRepository;
    mutable std::unique_ptr<PersonaRepository> m_personaRepository;
    mutable std::unique_ptr<SystemPromptRepository> m_systemPromptRepository;
    mutable std::unique_ptr<ChatRepository> m_chatRepository;
    mutable std::unique_ptr<LorebookRepository> m_lorebookRepository;
    mutable std::unique_ptr<ChatFoldersRepository> m_chatFoldersRepository;
    mutable std::unique_ptr<ChatTagsRepository> m_chatTagsRepository;
    mutable std::unique_ptr<SettingsRepository> m_settingsRepository;

    // After the repositories and the secure store they use, so they go first.
    mutable std::unique_ptr<SettingsNotifier> m_settingsNotifier;
    mutable std::unique_ptr<SyntaxColorNotifier> m_syntaxColorNotifier;
    mutable std::unique_ptr<ReduceAnimationsNotifier> m_reduceAnimationsNotifier;
    mutable std::unique_ptr<ThemeNotifier> m_themeNotifier;
    std::optional<LoomwellThemeId> m_startTheme;
    mutable std::unique_ptr<ApiKeyNotifier> m_apiKeyNotifier;
    mutable std::unique_ptr<ApiPresetsNotifier> m_apiPresetsNotifier;
    mutable std::unique_ptr<ChatFiltersNotifier> m_chatFiltersNotifier;

    mutable std::unique_ptr<SystemPromptResolver> m_systemPromptResolver;
    mutable std::unique_ptr<ChatContextResolver> m_chatContextResolver;
    mutable std::unique_ptr<LorebookService> m_lorebookService;
    mutable std::unique_ptr<ContextBuilder> m_contextBuilder;

    mutable std::unique_ptr<CharacterImportService> m_characterImportService;
    mutable std::unique_ptr<LorebookImportService> m_lorebookImportService;
    mutable std::unique_ptr<ChatImportService> m_chatImportService;
    mutable std::unique_ptr<ChatExportService> m_chatExportService;
    mutable std::unique_ptr<ChatStarter> m_chatStarter;
    std::unique_ptr<GalleryQuery> m_galleryQuery;
    std::unique_ptr<ChatSelectionNotifier> m_chatSelection;
    std::unique_ptr<MinuteClock> m_minuteClock;

    mutable std::shared_ptr<OpenAIClient> m_apiClient;
    mutable std::shared_ptr<SummaryService> m_summaryService;
    mutable std::shared_ptr<ChatService> m_chatService;
    mutable std::shared_ptr<GhostwritingService> m_ghostwritingService;
    mutable ApiClientInputs m_apiClientInputs;

    mutable KeyedRegistry<qint64, ChatNotifier> m_chatNotifiers;
    mutable KeyedRegistry<qint64, GhostwritingNotifier> m_ghostwritingNotifiers;
};
