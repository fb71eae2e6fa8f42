#pragma once

#include "domain/entities/lorebookentity.h"
#include "domain/entities/lorebookentryentity.h"
#include "lorebookmatchresult.h"
#include "promptreport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// Decides which lorebook entries are active for a generation: entries whose keys occur in the
// recent messages, constant entries, entries still alive from an earlier mention, and, for
// books that ask for it, entries mentioned by other active entries. Keeps each book within its
// token budget and records activations with their time to live in the chat's active entries.
class LorebookMatcher {
public:
    // A text to look keys up in, with its lower-case form for keys that ignore case.
    class ScanText {
    public:
        explicit ScanText(QString text);
        const QString& text() const { return m_text; }
        const QString& lowerText() const { return m_lowerText; }

    private:
        QString m_text;
        QString m_lowerText;
    };

    // Runs on the database worker: counts the chat's time to live down (unless told not to),
    // matches, and writes the activations, all in one transaction. `lorebooks` gives the order.
    // `report`, when given, gets every enabled entry with why it is in or out.
    static LorebookMatchResult findMatches(Connection& connection, qint64 chatId,
        const QHash<qint64, QList<LorebookEntryEntity>>& entriesByLorebook,
        const QList<LorebookEntity>& lorebooks, qint64 messageCount,
        const QStringList& messageTexts, bool skipTtlDecrement,
        QList<PromptReport::LoreEntry>* report = nullptr);

    // Whether some non-empty key occurs in the text as a plain substring (no patterns, no word
    // boundaries); case is ignored unless `caseSensitive`.
    static bool anyKeyOccurs(const QStringList& keys, bool caseSensitive, const ScanText& text);
    // Whether the entry's keys match: a primary key, and a secondary one too when the entry is
    // selective. Constant entries are not special here.
    static bool keysMatch(const LorebookEntryEntity& entry, const ScanText& text);
    // The first primary key that occurs in the text; empty when none does.
    static QString matchedKey(const LorebookEntryEntity& entry, const ScanText& text);
    // The budget cost of an entry's text: ceil(length / 4).
    static qint64 cost(const LorebookEntryEntity& entry);
    // The last `scanDepth` texts joined by line feeds (all of them when there are fewer).
    static QString scanWindow(const QStringList& messageTexts, qint64 scanDepth);
};
