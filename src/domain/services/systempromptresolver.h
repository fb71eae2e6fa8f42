#pragma once

#include "domain/entities/characterentity.h"
#include "domain/entities/systempromptentity.h"
#include "resolvedprompt.h"

#include <optional>

// Maps a chat's system prompt, or none, to the texts the context builder uses. The built-in
// prompts are rebuilt from their configuration every time, so a changed option takes effect
// with the next request.
class SystemPromptResolver {
public:
    ResolvedPrompt resolve(
        const CharacterEntity& character, const std::optional<SystemPromptEntity>& prompt) const;
};
