#pragma once

#include "domain/entities/lorebookentity.h"
#include "domain/entities/lorebookentryentity.h"
#include "parsedbookentry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A lorebook as read from a card or a lorebook file, before it is stored.
struct ParsedCharacterBook {
    QString name;
    QString description;
    qint64 scanDepth = 2;
    qint64 tokenBudget = 2500;
    bool recursiveScanning = false;
    QList<ParsedBookEntry> entries;

    // The lorebook to store: named `fallbackName` when the book has no name, not global, TTL 4.
    // Scan depth and token budget are brought into the ranges the lorebook screens offer, so a
    // negative depth or a zero budget from a file cannot break every later generation.
    LorebookEntity toLorebook(
        const QString& fallbackName, std::optional<qint64> characterId, const QDateTime& now) const;
    // The entries to store under the lorebook `lorebookId`, in file order.
    QList<LorebookEntryEntity> toEntries(qint64 lorebookId, const QDateTime& now) const;

    bool operator==(const ParsedCharacterBook&) const = default;
};
