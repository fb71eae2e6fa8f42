#pragma once

#include <QObject>

#include <memory>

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

// The service graph: every long-lived service of the app, built on first use and kept for the
// whole run. Screens reach services through here, never by constructing them. Destroying the
// context closes the database.
class AppContext : public QObject {
    Q_OBJECT

public:
    explicit AppContext(std::unique_ptr<AppDatabase> database, QObject* parent = nullptr);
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

private:
    std::unique_ptr<AppDatabase> m_database;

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
};
