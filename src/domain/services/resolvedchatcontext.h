#pragma once

#include "domain/entities/characterentity.h"
#include "domain/entities/personaentity.h"
#include "resolvedprompt.h"

#include <optional>

// Who talks in a chat and with which system prompt.
struct ResolvedChatContext {
    CharacterEntity character;
    std::optional<PersonaEntity> persona;
    ResolvedPrompt prompt;

    bool operator==(const ResolvedChatContext&) const = default;
};
