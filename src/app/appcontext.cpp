#include "appcontext.h"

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
#include "data/repositories/characterrepositoryimpl.h"
#include "data/repositories/chatfoldersrepositoryimpl.h"
#include "data/repositories/chatrepositoryimpl.h"
#include "data/repositories/chattagsrepositoryimpl.h"
#include "data/repositories/lorebookrepositoryimpl.h"
#include "data/repositories/personarepositoryimpl.h"
#include "data/repositories/systempromptrepositoryimpl.h"

namespace {

// Builds the service on first use and hands out the same one afterwards.
template <typename Service, typename Make>
Service& lazily(std::unique_ptr<Service>& slot, Make make)
{
    if (!slot)
        slot = make();
    return *slot;
}

} // namespace

AppContext::AppContext(std::unique_ptr<AppDatabase> database, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
{
}

// Members go in reverse order: repositories, then the stores they wrap, then the database,
// whose destructor closes it.
AppContext::~AppContext() = default;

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
