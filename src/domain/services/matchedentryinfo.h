#pragma once

#include "domain/entities/lorebookentryentity.h"

#include <QString>

// An entry that is active for the next generation, as the chat screen lists it.
struct MatchedEntryInfo {
    LorebookEntryEntity entry;
    QString lorebookName;
    qint64 remainingTtl = 0; // turns left; 0 for constant entries

    bool operator==(const MatchedEntryInfo&) const = default;
};
