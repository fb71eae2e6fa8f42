#pragma once

#include "domain/entities/characterentity.h"
#include "domain/entities/chatentity.h"
#include "domain/entities/personaentity.h"
#include "domain/entities/systempromptentity.h"
#include "resolvedchatcontext.h"
#include "systempromptresolver.h"

#include <QList>
#include <qcoro/qcorotask.h>

class ChatRepository;
class CharacterRepository;
class PersonaRepository;
class SystemPromptRepository;

// Answers, for one chat, which character, which persona and which system prompt apply.
class ChatContextResolver {
public:
    ChatContextResolver(ChatRepository& chats, CharacterRepository& characters,
        PersonaRepository& personas, SystemPromptRepository& prompts,
        const SystemPromptResolver& resolver);

    // Reads the chat, its character and the persona and prompt lists. A missing chat or
    // character fails with the store's error.
    QCoro::Task<ResolvedChatContext> resolveChat(qint64 chatId);

    // The persona: the chat's own when it still exists, otherwise the default one, if any.
    static std::optional<PersonaEntity> choosePersona(
        const ChatEntity& chat, const QList<PersonaEntity>& personas);
    // The chat's prompt, or none when it has none or it was deleted. Which prompt is the default
    // only matters when a chat is created.
    static std::optional<SystemPromptEntity> choosePrompt(
        const ChatEntity& chat, const QList<SystemPromptEntity>& prompts);

private:
    ChatRepository& m_chats;
    CharacterRepository& m_characters;
    PersonaRepository& m_personas;
    SystemPromptRepository& m_prompts;
    const SystemPromptResolver& m_resolver;
};
