#pragma once

#include "domain/entities/characterentity.h"
#include "parsedcharacterbook.h"

#include <optional>

// A card that parsed: the character to store (id 0) and its embedded lorebook, if it has one.
struct CharacterParseResult {
    CharacterEntity character;
    std::optional<ParsedCharacterBook> characterBook;
};
