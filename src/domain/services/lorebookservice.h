#pragma once

#include "domain/entities/messageentity.h"
#include "lorebookmatchresult.h"
#include "promptreport.h"

#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;

// Gathers the lorebooks that apply to a chat (linked to it, global, or the character's own) and
// lets LorebookMatcher pick the active entries. One database job per call: the books, their
// entries and the activation records are read and written together.
class LorebookService {
public:
    explicit LorebookService(AppDatabase& database);

    // None when no lorebook applies; the chat's activation records are then cleared.
    // `skipTtlDecrement` is for generations that are not a new user turn (regenerate,
    // continue), which must not use up a turn of time to live.
    QCoro::Task<std::optional<LorebookMatchResult>> getMatchesForChat(qint64 chatId,
        QList<MessageEntity> messages, qint64 characterId, bool skipTtlDecrement = false);

    // The same choice entry by entry. A preview (`dryRun`) writes nothing: the counters and the
    // activations stay as they were, so looking does not change what the next turn sends.
    struct ExplainedMatches {
        std::optional<LorebookMatchResult> result;
        QList<PromptReport::LoreEntry> entries;
    };
    QCoro::Task<ExplainedMatches> explainMatchesForChat(qint64 chatId,
        QList<MessageEntity> messages, qint64 characterId, bool skipTtlDecrement, bool dryRun);

    // The token budgets of the chat's linked and the global lorebooks, each book once, for the
    // context bar's estimate. The character's own books are left out of this estimate.
    QCoro::Task<qint64> lorebookBudgetForChat(qint64 chatId);

private:
    AppDatabase& m_database;
};
