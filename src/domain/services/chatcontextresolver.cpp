/*
 * Gathers what a chat's prompt is built from: its character, the persona that applies and the
 * resolved system prompt.
 */
#include "chatcontextresolver.h"

#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"

// The repositories and the resolver are kept as references, so they must outlive this object.
ChatContextResolver::ChatContextResolver(ChatRepository& chats, CharacterRepository& characters,
    PersonaRepository& personas, SystemPromptRepository& prompts,
    const SystemPromptResolver& resolver)
    : m_chats(chats)
    , m_characters(characters)
    , m_personas(personas)
    , m_prompts(prompts)
    , m_resolver(resolver)
{
}

QCoro::Task<ResolvedChatContext> ChatContextResolver::resolveChat(qint64 chatId)
{
    const ChatEntity chat = co_await m_chats.getChatById(chatId);
    // The character id comes from the chat, so these two reads cannot be swapped.
    CharacterEntity character = co_await m_characters.getCharacterById(chat.characterId());
    const QList<PersonaEntity> personas = co_await m_personas.getAllPersonas();
    const QList<SystemPromptEntity> prompts = co_await m_prompts.getAllSystemPrompts();
    // The prompt must be resolved before the next statement moves the character away.
    ResolvedPrompt prompt = m_resolver.resolve(character, choosePrompt(chat, prompts));
    co_return ResolvedChatContext { std::move(character), choosePersona(chat, personas),
        std::move(prompt) };
}

std::optional<PersonaEntity> ChatContextResolver::choosePersona(
    const ChatEntity& chat, const QList<PersonaEntity>& personas)
{
    // An id that matches no persona falls through to the default. With chat persona 7 and a list
    // of 3 (default) and 5, the result is 3.
    if (chat.personaId()) {
        for (const PersonaEntity& persona : personas) {
            if (persona.id() == *chat.personaId())
                return persona;
        }
    }
    for (const PersonaEntity& persona : personas) {
        if (persona.isDefault())
            return persona;
    }
    return std::nullopt;
}

std::optional<SystemPromptEntity> ChatContextResolver::choosePrompt(
    const ChatEntity& chat, const QList<SystemPromptEntity>& prompts)
{
    if (!chat.systemPromptId())
        return std::nullopt;
    for (const SystemPromptEntity& prompt : prompts) {
        if (prompt.id() == *chat.systemPromptId())
            return prompt;
    }
    // The chat's prompt id matches nothing in the list; unlike personas, there is no fallback to
    // the default.
    return std::nullopt;
}
