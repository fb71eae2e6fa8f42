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

ContextBuildResult ContextBuilder::buildContext(const Inputs& inputs) const
{
    const CardFormatter& formatter
        = inputs.cardFormatter ? *inputs.cardFormatter : PlainCardFormatter::instance();
    const CharacterEntity& character = inputs.character;
    const MacroContext context = macroContext(character, inputs.persona, inputs.history);

    // The system message.
    QStringList parts;
    if (!inputs.preHistory.isEmpty())
        parts << m_macros.process(inputs.preHistory, context);
    if (inputs.lorebookResult) {
        for (const LorebookEntryEntity& entry : inputs.lorebookResult->beforeCharEntries)
            parts << processEntry(entry, context);
    }
    parts += formatCard(formatter, character, inputs.persona);
    if (inputs.lorebookResult) {
        for (const LorebookEntryEntity& entry : inputs.lorebookResult->afterCharEntries)
            parts << processEntry(entry, context);
    }
    QList<ChatMessage> messages;
    const QString system = m_macros.process(parts.join(QStringLiteral("\n\n")), context);
    if (!system.isEmpty())
        messages.append({ systemRole, system });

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
    qint64 closingTokens = 0;
    for (const ChatMessage& message : std::as_const(closing))
        closingTokens += TokenCounter::countMessageTokens(message);

    std::optional<QString> warning;
    qint64 budget = historyBudget(inputs.contextMaxTokens, inputs.maxTokens,
        TokenCounter::countMessagesTokens(messages), closingTokens);
    if (budget < 0 && !examples.isEmpty()) {
        for (const ChatMessage& example : std::as_const(examples))
            messages.removeOne(example);
        budget = historyBudget(inputs.contextMaxTokens, inputs.maxTokens,
            TokenCounter::countMessagesTokens(messages), closingTokens);
        warning = examplesDroppedWarning;
    }

    messages += fitHistory(inputs, budget, context);
    messages += closing;
    if (budget < 0)
        warning = cardTooLargeWarning;
    return { messages, warning };
}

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
    const qint64 available = std::max<qint64>(0, qint64(contextMaxTokens) - maxTokens);
    return available - staticTokens - closingTokens;
}

QString ContextBuilder::processEntry(
    const LorebookEntryEntity& entry, const MacroContext& context) const
{
    return m_macros.process(entry.content(), context);
}

QList<ChatMessage> ContextBuilder::fitHistory(
    const Inputs& inputs, qint64 budget, const MacroContext& context) const
{
    if (budget < 1)
        return {};
    // Messages the summary already tells are left out, but only when there is a summary.
    const bool skipSummarized = inputs.summary && !inputs.summary->isEmpty()
        && inputs.lastSummarizedSortOrder.has_value();

    QList<ChatMessage> included; // newest first
    qint64 spent = 0;
    for (auto it = inputs.history.crbegin(); it != inputs.history.crend(); ++it) {
        if (skipSummarized && it->sortOrder() <= *inputs.lastSummarizedSortOrder)
            continue;
        // Only messages that are considered get expanded: the walk stops at the first one that
        // does not fit, however long the chat.
        const QString content = m_macros.process(it->content(), context);
        spent += TokenCounter::countTokens(content) + 4;
        if (spent > budget)
            break;
        included.append({ it->role(), content });
    }
    std::reverse(included.begin(), included.end());
    // A history that starts with a reply reads as if the model spoke first; drop that reply
    // unless it is all there is.
    if (included.size() > 1 && included.constFirst().role == assistantRole)
        included.removeFirst();
    return included;
}
