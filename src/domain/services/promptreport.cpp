/*
 * Turns the figures and reasons gathered while a prompt was built into JSON, and sums the cost of
 * one kind of block. toJson walks the four lists in their stored order and takes the text for each
 * enum value from the name functions, so those strings are what a reader of the JSON depends on.
 * Message counts and the total are worked out by TokenCounter during the call, while the costs of
 * blocks, left-out messages and lore entries are the stored ones.
 */
#include "promptreport.h"

#include "tokencounter.h"

#include <QJsonArray>

// Adds up instead of stopping at the first hit, because the list may hold several blocks of one
// kind: two History blocks of 40 and 60 tokens give 100. A kind with no block gives 0.
qint64 PromptReport::blockTokens(BlockKind kind) const
{
    qint64 total = 0;
    for (const Block& block : blocks) {
        if (block.kind == kind)
            total += block.tokens;
    }
    return total;
}

QString PromptReport::kindName(BlockKind kind)
{
    switch (kind) {
    case BlockKind::SystemPrompt:
        return QStringLiteral("system_prompt");
    case BlockKind::Card:
        return QStringLiteral("card");
    case BlockKind::Persona:
        return QStringLiteral("persona");
    case BlockKind::Summary:
        return QStringLiteral("summary");
    case BlockKind::LoreEntries:
        return QStringLiteral("lore_entries");
    case BlockKind::Examples:
        return QStringLiteral("examples");
    case BlockKind::History:
        return QStringLiteral("history");
    case BlockKind::ClosingInstructions:
        return QStringLiteral("closing_instructions");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler that
    // checks switches can warn when a new kind has no name.
    return {};
}

QString PromptReport::reasonName(LoreReason reason)
{
    switch (reason) {
    case LoreReason::KeyMatched:
        return QStringLiteral("key_matched");
    case LoreReason::Constant:
        return QStringLiteral("constant");
    case LoreReason::Sticky:
        return QStringLiteral("sticky");
    case LoreReason::Recursion:
        return QStringLiteral("recursion");
    case LoreReason::SkippedForBudget:
        return QStringLiteral("skipped_for_budget");
    case LoreReason::NotMatched:
        return QStringLiteral("not_matched");
    }
    return {};
}

// Shares its name with the lore overload; the enum type of the argument decides which one toJson
// calls.
QString PromptReport::reasonName(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::Budget:
        return QStringLiteral("budget");
    case LeftOutReason::Summarized:
        return QStringLiteral("summarized");
    case LeftOutReason::LeadingReply:
        return QStringLiteral("leading_reply");
    }
    return {};
}

QJsonObject PromptReport::toJson(const std::optional<ChatCompletionRequest>& request) const
{
    QJsonArray encodedMessages;
    for (const ChatMessage& message : messages) {
        QJsonObject encoded = message.toJson();
        // Added to the encoded copy only; the message itself stays as it was.
        encoded.insert(QStringLiteral("tokens"), TokenCounter::countMessageTokens(message));
        encodedMessages.append(encoded);
    }
    QJsonArray encodedBlocks;
    for (const Block& block : blocks) {
        encodedBlocks.append(QJsonObject {
            { QStringLiteral("kind"), kindName(block.kind) },
            { QStringLiteral("tokens"), block.tokens },
        });
    }
    QJsonArray encodedLeftOut;
    for (const LeftOutMessage& message : leftOut) {
        encodedLeftOut.append(QJsonObject {
            { QStringLiteral("message_id"), message.messageId },
            { QStringLiteral("role"), message.role },
            { QStringLiteral("tokens"), message.tokens },
            { QStringLiteral("reason"), reasonName(message.reason) },
        });
    }
    QJsonArray encodedLore;
    for (const LoreEntry& entry : lore) {
        QJsonObject encoded {
            { QStringLiteral("entry_id"), entry.entryId },
            { QStringLiteral("name"), entry.name },
            { QStringLiteral("lorebook"), entry.lorebookName },
            { QStringLiteral("included"), entry.included },
            { QStringLiteral("reason"), reasonName(entry.reason) },
            { QStringLiteral("tokens"), entry.tokens },
        };
        // An absent key tells the reader that none was recorded, so no empty string is written for
        // it.
        if (!entry.key.isEmpty())
            encoded.insert(QStringLiteral("key"), entry.key);
        encodedLore.append(encoded);
    }
    // The total is one count over the whole message list, not the sum of the per-message figures
    // or of the block costs, so do not rely on it matching either.
    QJsonObject root {
        { QStringLiteral("context_max_tokens"), contextMaxTokens },
        { QStringLiteral("max_tokens"), maxTokens },
        { QStringLiteral("history_budget"), historyBudget },
        { QStringLiteral("total_tokens"), TokenCounter::countMessagesTokens(messages) },
        { QStringLiteral("messages"), encodedMessages },
        { QStringLiteral("blocks"), encodedBlocks },
        { QStringLiteral("left_out"), encodedLeftOut },
        { QStringLiteral("lore_entries"), encodedLore },
    };
    // Left out when unset, not written as null: readers have to test for the member.
    if (warning)
        root.insert(QStringLiteral("warning"), *warning);
    if (request)
        root.insert(QStringLiteral("request"), request->toJson());
    return root;
}
