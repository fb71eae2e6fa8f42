#pragma once

#include "domain/entities/lorebookentryentity.h"
#include "matchedentryinfo.h"

#include <QList>

// The lorebook entries of one generation: where they go in the system message, what they cost
// and why they are active.
struct LorebookMatchResult {
    QList<LorebookEntryEntity> beforeCharEntries; // by insertion order
    QList<LorebookEntryEntity> afterCharEntries; // by insertion order
    qint64 totalTokens = 0; // ceil(length / 4) summed over all active entries
    QList<MatchedEntryInfo> matchedEntries; // in activation order

    bool operator==(const LorebookMatchResult&) const = default;
};
