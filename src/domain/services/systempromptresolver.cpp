/*
 * Picks the texts around the history, and the card formatter that goes with them, by the kind of
 * prompt a chat uses. Without a prompt the character's own texts serve. Built-in types are
 * generated from their configuration, and the others pass on their stored texts.
 */
#include "systempromptresolver.h"

#include "paprikacardformatter.h"
#include "plaincardformatter.h"
#include "prebaked_prompts/harborlampbuilder.h"
#include "prebaked_prompts/paprikabuilder.h"

ResolvedPrompt SystemPromptResolver::resolve(
    const CharacterEntity& character, const std::optional<SystemPromptEntity>& prompt) const
{
    if (!prompt) {
        return { character.systemPrompt(), character.postHistoryInstructions(),
            &PlainCardFormatter::instance() };
    }
    switch (prompt->type()) {
    // A prompt without a stored configuration gets a default-constructed one.
    case SystemPromptType::harborLamp:
        return { HarborLampBuilder::buildPreHistory(
                     prompt->harborLampConfig().value_or(HarborLampConfig())),
            HarborLampBuilder::buildPostHistory(), &PlainCardFormatter::instance() };
    // The one case that uses a different card formatter.
    case SystemPromptType::paprika: {
        const PaprikaConfig config = prompt->paprikaConfig().value_or(PaprikaConfig());
        return { PaprikaBuilder::buildPreHistory(config), PaprikaBuilder::buildPostHistory(config),
            &PaprikaCardFormatter::instance() };
    }
    case SystemPromptType::custom:
    case SystemPromptType::imported:
        break;
    }
    return { prompt->preHistoryContent(), prompt->postHistoryContent(),
        &PlainCardFormatter::instance() };
}
