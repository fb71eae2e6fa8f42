#pragma once

#include "data/api/models/chatcompletionrequest.h"
#include "data/api/models/chatmessage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Why the prompt of one request looks the way it does: what each block costs against the budget,
// which history messages and lorebook entries stayed out and why. Filled by the context builder
// and the lorebook matcher as they work, only when someone asks for it.
struct PromptReport {
    enum class BlockKind {
        SystemPrompt,
        Card,
        Persona,
        Summary,
        LoreEntries,
        Examples,
        History,
        ClosingInstructions,
    };
    struct Block {
        BlockKind kind = BlockKind::SystemPrompt;
        qint64 tokens = 0;
        bool operator==(const Block&) const = default;
    };

    enum class LeftOutReason {
        Budget, // no room left for it
        Summarized, // the summary tells it
        LeadingReply, // a reply cannot open the history
    };
    struct LeftOutMessage {
        qint64 messageId = 0;
        QString role;
        qint64 tokens = 0;
        LeftOutReason reason = LeftOutReason::Budget;
        bool operator==(const LeftOutMessage&) const = default;
    };

    enum class LoreReason {
        KeyMatched,
        Constant,
        Sticky, // still alive from an earlier mention
        Recursion, // mentioned by another active entry
        SkippedForBudget,
        NotMatched,
    };
    struct LoreEntry {
        qint64 entryId = 0;
        QString name;
        QString lorebookName;
        bool included = false;
        LoreReason reason = LoreReason::NotMatched;
        QString key; // the key that matched (key match, recursion, or one skipped for budget)
        qint64 tokens = 0;
        bool operator==(const LoreEntry&) const = default;
    };

    QList<ChatMessage> messages; // as sent, in order
    QList<Block> blocks;
    int contextMaxTokens = 0;
    int maxTokens = 0; // kept free for the reply
    qint64 historyBudget = 0; // room the history had; negative when the fixed parts overflow
    QList<LeftOutMessage> leftOut; // oldest first
    QList<LoreEntry> lore; // in the order the books were matched
    std::optional<QString> warning;

    qint64 blockTokens(BlockKind kind) const;

    static QString kindName(BlockKind kind);
    static QString reasonName(LoreReason reason);
    static QString reasonName(LeftOutReason reason);

    // The report for tools and the clipboard; `request`, when given, is the body that goes with
    // it (the key travels in a header and is never part of either).
    QJsonObject toJson(const std::optional<ChatCompletionRequest>& request = std::nullopt) const;

    bool operator==(const PromptReport&) const = default;
};

// A request with the report of how it was built: the one that would go next, or the last one
// that left for a chat.
struct InspectedRequest {
    ChatCompletionRequest request;
    PromptReport report;
    QDateTime sentAt; // invalid for a request not sent
};
