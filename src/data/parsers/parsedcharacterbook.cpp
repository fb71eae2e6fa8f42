/*
 * Maps a parsed book to the entities that are stored: toLorebook gives the lorebook's own
 * settings, toEntries its entries. Both are const and take the time from the caller, so one import
 * can stamp them alike.
 */
#include "parsedcharacterbook.h"

#include "core/constants/lorebookranges.h"

#include <algorithm>

LorebookEntity ParsedCharacterBook::toLorebook(
    const QString& fallbackName, std::optional<qint64> characterId, const QDateTime& now) const
{
    using namespace LorebookRanges;
    // Depth and budget from the file are brought to the nearest allowed bound instead of being
    // refused. Only an empty name is replaced; one made of spaces stays.
    return LorebookEntity({ .name = name.isEmpty() ? fallbackName : name,
        .description = description,
        .isGlobal = false,
        .scanDepth = std::clamp(scanDepth, minScanDepth, maxScanDepth),
        .tokenBudget = std::clamp(tokenBudget, minTokenBudget, maxTokenBudget),
        .ttl = 4,
        .recursiveScanning = recursiveScanning,
        .characterId = characterId,
        .createdAt = now,
        .updatedAt = now });
}

QList<LorebookEntryEntity> ParsedCharacterBook::toEntries(
    qint64 lorebookId, const QDateTime& now) const
{
    QList<LorebookEntryEntity> result;
    result.reserve(entries.size());
    for (const ParsedBookEntry& entry : entries) {
        // Entries keep the order of the book, and their values are copied over without limits
        // being applied.
        result.append(LorebookEntryEntity({ .lorebookId = lorebookId,
            .name = entry.name,
            .keys = entry.keys,
            .secondaryKeys = entry.secondaryKeys,
            .content = entry.content,
            .isEnabled = entry.isEnabled,
            .insertionOrder = entry.insertionOrder,
            .priority = entry.priority,
            .caseSensitive = entry.caseSensitive,
            .selective = entry.selective,
            .constant = entry.constant,
            .position = entry.position,
            .createdAt = now }));
    }
    return result;
}
