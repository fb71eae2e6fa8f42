/*
 * Turns a character, persona, lorebook matches, summary and history into the message list for one
 * request, in the order system message, example dialogs, summary, history, closing instructions.
 * Everything except the history is built and counted first; what remains of the context window
 * after the reply's share is the budget that the history is fitted into, newest messages first. If
 * the fixed parts alone overrun the window, the examples are given up before anything else. An
 * optional report is filled alongside with token counts and the messages left out, without
 * changing the result.
 */
#include "contextbuilder.h"

#include "exampledialogparser.h"
#include "plaincardformatter.h"
#include "tokencounter.h"

#include <algorithm>

namespace {

const QString systemRole = QStringLiteral("system");
const QString userRole = QStringLiteral("user");
const QString assistantRole = QStringLiteral("assistant");
const QString summaryHeading = QStringLiteral("[Context Summary of earlier conversation]\n\n");

// The prompt, the static estimate and the report all get their card blocks here, so they measure
// the same text. Without a persona, both persona arguments stay unset rather than empty.
QStringList formatCard(const CardFormatter& formatter, const CharacterEntity& character,
    const std::optional<PersonaEntity>& persona)
{
    std::optional<QString> personaName;
    std::optional<QString> personaDescription;
    if (persona) {
        personaName = persona->name();
        personaDescription = persona->description();
    }
    return formatter.formatCharacterCard(character.name(), character.description(),
        personaDescription, personaName, character.personality(), character.scenario());
}

} // namespace

const QString ContextBuilder::examplesDroppedWarning = QStringLiteral(
    "Your character card is eating the entire context window for breakfast. Example dialogs "
    "were dropped to make room. Consider trimming your character or increasing the context "
    "size.");

const QString ContextBuilder::cardTooLargeWarning = QStringLiteral(
    "This character's prompt is larger than your entire context window. That's not a character, "
    "that's a novel. Increase your context size or trim the card -- no chat history can fit at "
    "all.");

ContextBuilder::ContextBuilder(MacroProcessor macros)
    : m_macros(std::move(macros))
{
}

ContextBuildResult ContextBuilder::buildContext(const Inputs& inputs, PromptReport* report) const
{
    const CardFormatter& formatter
        = inputs.cardFormatter ? *inputs.cardFormatter : PlainCardFormatter::instance();
    const CharacterEntity& character = inputs.character;
    // Taken from the whole history, so the last-message macros can refer to messages that later
    // turn out not to fit.
    const MacroContext context = macroContext(character, inputs.persona, inputs.history);

    // The system message.
    QStringList parts;
    if (!inputs.preHistory.isEmpty())
        parts << m_macros.process(inputs.preHistory, context);
    if (inputs.lorebookResult) {
        for (const LorebookEntryEntity& entry : inputs.lorebookResult->beforeCharEntries)
            parts << processEntry(entry, context);
    }
    // Card blocks are added unexpanded; their macros are replaced when the joined system text is
    // processed below.
    parts += formatCard(formatter, character, inputs.persona);
    if (inputs.lorebookResult) {
        for (const LorebookEntryEntity& entry : inputs.lorebookResult->afterCharEntries)
            parts << processEntry(entry, context);
    }
    if (report)
        reportSystemBlocks(*report, inputs, formatter, context);
    QList<ChatMessage> messages;
    const QString system = m_macros.process(parts.join(QStringLiteral("\n\n")), context);
    if (!system.isEmpty())
        messages.append({ systemRole, system });

    // Kept in a list of their own as well as in the messages, so they can be taken out again if
    // the budget turns negative.
    QList<ChatMessage> examples;
    if (!character.exampleDialogs().isEmpty()) {
        examples = ExampleDialogParser(m_macros).parse(
            formatter.formatExampleDialogs(character.exampleDialogs()), character.name(), context,
            context.userName);
        messages += examples;
    }
    const bool hasSummary = inputs.summary && !inputs.summary->isEmpty();
    if (hasSummary)
        messages.append({ systemRole, summaryHeading + *inputs.summary });

    // The closing texts are expanded once here, so the text that is counted is the text sent.
    QList<ChatMessage> closing;
    for (const QString& text : { character.postHistoryInstructions(), inputs.postHistory }) {
        const QString processed = m_macros.process(text, context);
        if (!processed.isEmpty())
            closing.append({ systemRole, processed });
    }
    // The closing texts are sent after the history but counted before it, so that their room is
    // reserved.
    qint64 closingTokens = 0;
    for (const ChatMessage& message : std::as_const(closing))
        closingTokens += TokenCounter::countMessageTokens(message);

    std::optional<QString> warning;
    qint64 budget = historyBudget(inputs.contextMaxTokens, inputs.maxTokens,
        TokenCounter::countMessagesTokens(messages), closingTokens);
    // With a window of 4096, a reply of 1024, 3300 fixed tokens and 100 closing ones, the budget
    // is 3072 - 3300 - 100 = -328. Dropping 500 tokens of examples brings it to 172, and history
    // fits again. A budget of exactly 0 keeps the examples, though no history fits then.
    if (budget < 0 && !examples.isEmpty()) {
        for (const ChatMessage& example : std::as_const(examples))
            messages.removeOne(example);
        budget = historyBudget(inputs.contextMaxTokens, inputs.maxTokens,
            TokenCounter::countMessagesTokens(messages), closingTokens);
        warning = examplesDroppedWarning;
    }

    // Called even with a negative budget: it then returns nothing but still reports the whole
    // history as left out.
    const QList<ChatMessage> history = fitHistory(inputs, budget, context, report);
    messages += history;
    messages += closing;
    // Replaces the warning about dropped examples when dropping them was not enough. The system
    // message and closing texts are returned all the same.
    if (budget < 0)
        warning = cardTooLargeWarning;
    if (report) {
        // The examples list is not cleared when its messages are dropped, so looking for the first
        // one in the final list tells whether they were kept.
        const bool examplesKept = !examples.isEmpty() && messages.contains(examples.constFirst());
        report->blocks.append({ PromptReport::BlockKind::Examples,
            examplesKept ? TokenCounter::countMessagesTokens(examples) : 0 });
        report->blocks.append({ PromptReport::BlockKind::Summary,
            hasSummary
                ? TokenCounter::countMessageTokens({ systemRole, summaryHeading + *inputs.summary })
                : 0 });
        report->blocks.append(
            { PromptReport::BlockKind::History, TokenCounter::countMessagesTokens(history) });
        report->blocks.append({ PromptReport::BlockKind::ClosingInstructions, closingTokens });
        report->contextMaxTokens = inputs.contextMaxTokens;
        report->maxTokens = inputs.maxTokens;
        report->historyBudget = budget;
        report->messages = messages;
        report->warning = warning;
    }
    return { messages, warning };
}

// A rough figure that needs no history and no macro processor: texts are counted as written,
// macros unexpanded, and the lorebook's full budget is assumed spent. Texts of 300 tokens with a
// lorebook budget of 500 give 820.
qint64 ContextBuilder::estimateStaticTokens(const CardFormatter& cardFormatter,
    const CharacterEntity& character, qint64 lorebookBudget,
    const std::optional<PersonaEntity>& persona, const QString& postHistory,
    const QString& preHistory)
{
    qint64 total = TokenCounter::countTokens(preHistory);
    for (const QString& block : formatCard(cardFormatter, character, persona))
        total += TokenCounter::countTokens(block);
    total += TokenCounter::countTokens(character.exampleDialogs());
    total += TokenCounter::countTokens(character.postHistoryInstructions());
    total += TokenCounter::countTokens(postHistory);
    return total + lorebookBudget + 20;
}

MacroContext ContextBuilder::macroContext(const CharacterEntity& character,
    const std::optional<PersonaEntity>& persona, const QList<MessageEntity>& history)
{
    MacroContext context;
    context.charName = character.name();
    context.userName = persona ? persona->name() : QStringLiteral("User");
    context.description = character.description();
    context.personality = character.personality();
    context.scenario = character.scenario();
    context.persona = persona ? persona->description() : QString();
    context.mesExamples = character.exampleDialogs();
    if (!history.isEmpty())
        context.lastMessage = history.constLast().content();
    // Walks back from the newest message and stops once both roles are found. A role that has not
    // spoken leaves its field unset.
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (!context.lastUserMessage && it->role() == userRole)
            context.lastUserMessage = it->content();
        else if (!context.lastCharMessage && it->role() == assistantRole)
            context.lastCharMessage = it->content();
        if (context.lastUserMessage && context.lastCharMessage)
            break;
    }
    return context;
}

qint64 ContextBuilder::historyBudget(
    int contextMaxTokens, int maxTokens, qint64 staticTokens, qint64 closingTokens)
{
    // The widening to qint64 comes before the subtraction, so it cannot overflow int. A reply
    // limit above the window counts as no room: 2048 - 4096 gives 0, and with 500 fixed tokens the
    // budget is -500.
    const qint64 available = std::max<qint64>(0, qint64(contextMaxTokens) - maxTokens);
    return available - staticTokens - closingTokens;
}

// `walkedPast` is how many of the oldest messages the walk did not keep, counted from index 0.
// With sort orders 0 to 9, a summary up to 2 and `walkedPast` 4, messages 0 to 2 are reported as
// summarized and 3 as over budget. The summary is checked first, so it wins when both reasons
// apply.
void ContextBuilder::reportLeftOut(PromptReport& report, const Inputs& inputs, qsizetype walkedPast)
{
    const bool hasSummary = inputs.summary && !inputs.summary->isEmpty()
        && inputs.lastSummarizedSortOrder.has_value();
    for (qsizetype i = 0; i < inputs.history.size(); ++i) {
        const MessageEntity& message = inputs.history.at(i);
        const bool summarized
            = hasSummary && message.sortOrder() <= *inputs.lastSummarizedSortOrder;
        if (!summarized && i >= walkedPast)
            continue;
        // The count stored with the message: a long chat leaves thousands out, and expanding
        // each one's macros only to show an estimate would cost more than the build itself.
        const qint64 tokens = message.tokenCount() > 0
            ? message.tokenCount()
            : TokenCounter::countTokens(message.content());
        report.leftOut.append({ message.id(), message.role(), tokens + 4,
            summarized ? PromptReport::LeftOutReason::Summarized
                       : PromptReport::LeftOutReason::Budget });
    }
}

QString ContextBuilder::processEntry(
    const LorebookEntryEntity& entry, const MacroContext& context) const
{
    return m_macros.process(entry.content(), context);
}

// Adds the first four blocks; buildContext appends the rest, so this call has to come first to
// keep their order. Pieces are counted separately, without the separators or message overhead, so
// their sum need not equal the count of the system message.
void ContextBuilder::reportSystemBlocks(PromptReport& report, const Inputs& inputs,
    const CardFormatter& formatter, const MacroContext& context) const
{
    using Kind = PromptReport::BlockKind;
    report.blocks.append({ Kind::SystemPrompt,
        TokenCounter::countTokens(m_macros.process(inputs.preHistory, context)) });
    qint64 lore = 0;
    if (inputs.lorebookResult) {
        for (const QList<LorebookEntryEntity>* entries :
            { &inputs.lorebookResult->beforeCharEntries,
                &inputs.lorebookResult->afterCharEntries }) {
            for (const LorebookEntryEntity& entry : *entries)
                lore += TokenCounter::countTokens(processEntry(entry, context));
        }
    }
    report.blocks.append({ Kind::LoreEntries, lore });
    // The persona is woven into the card by the formatter: its share is what it adds.
    const auto cardTokens = [&](const std::optional<PersonaEntity>& persona) {
        qint64 total = 0;
        for (const QString& block : formatCard(formatter, inputs.character, persona))
            total += TokenCounter::countTokens(m_macros.process(block, context));
        return total;
    };
    // A card of 800 tokens without the persona and 950 with it gives the persona 150. Both counts
    // expand macros with the same context, so persona text that a card pulls in through a macro is
    // counted under the card.
    const qint64 withoutPersona = cardTokens(std::nullopt);
    report.blocks.append({ Kind::Card, withoutPersona });
    report.blocks.append(
        { Kind::Persona, inputs.persona ? cardTokens(inputs.persona) - withoutPersona : 0 });
}

// Expects the history oldest first and returns the kept messages in that order, with macros
// expanded.
QList<ChatMessage> ContextBuilder::fitHistory(
    const Inputs& inputs, qint64 budget, const MacroContext& context, PromptReport* report) const
{
    if (budget < 1) {
        if (report)
            reportLeftOut(*report, inputs, inputs.history.size());
        return {};
    }
    // Messages the summary already tells are left out, but only when there is a summary.
    const bool skipSummarized = inputs.summary && !inputs.summary->isEmpty()
        && inputs.lastSummarizedSortOrder.has_value();

    QList<ChatMessage> included; // newest first
    qint64 spent = 0;
    auto it = inputs.history.crbegin();
    for (; it != inputs.history.crend(); ++it) {
        // Skipped messages cost nothing, and the walk goes on past them.
        if (skipSummarized && it->sortOrder() <= *inputs.lastSummarizedSortOrder)
            continue;
        // Only messages that are considered get expanded: the walk stops at the first one that
        // does not fit, however long the chat.
        const QString content = m_macros.process(it->content(), context);
        spent += TokenCounter::countTokens(content) + 4;
        // With a budget of 100 and costs of 40, 50 and 30 from the newest back, the total runs 40,
        // 90, 120 and the third message ends the walk. Older messages stay out even if a short one
        // would fit, which keeps the history free of gaps.
        if (spent > budget)
            break;
        included.append({ it->role(), content });
    }
    // Everything older than where the walk stopped stays out.
    const qsizetype walkedPast = std::distance(it, inputs.history.crend());
    std::reverse(included.begin(), included.end());
    // A history that starts with a reply reads as if the model spoke first; drop that reply
    // unless it is all there is.
    const bool dropLeadingReply
        = included.size() > 1 && included.constFirst().role == assistantRole;
    // Removes one message at most, and its tokens are not offered to older ones. An opening
    // greeting is dropped this way too once a later message is kept, while a greeting standing
    // alone stays.
    if (dropLeadingReply)
        included.removeFirst();
    if (report) {
        reportLeftOut(*report, inputs, walkedPast);
        if (dropLeadingReply) {
            // The oldest message kept by the walk is the first one after those walked past.
            for (qsizetype i = walkedPast; i < inputs.history.size(); ++i) {
                const MessageEntity& message = inputs.history.at(i);
                if (skipSummarized && message.sortOrder() <= *inputs.lastSummarizedSortOrder)
                    continue;
                // Counted from the expanded text, as in the walk, and appended after the other
                // entries, so `leftOut` is not strictly in chat order.
                report->leftOut.append({ message.id(), message.role(),
                    TokenCounter::countTokens(m_macros.process(message.content(), context)) + 4,
                    PromptReport::LeftOutReason::LeadingReply });
                break;
            }
        }
    }
    return included;
}
