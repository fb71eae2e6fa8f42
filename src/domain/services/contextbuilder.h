#pragma once

#include "cardformatter.h"
#include "contextbuildresult.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/messageentity.h"
#include "domain/entities/personaentity.h"
#include "lorebookmatchresult.h"
#include "macrocontext.h"
#include "macroprocessor.h"
#include "promptreport.h"

#include <QList>
#include <QString>

#include <optional>

// Turns a chat into the messages sent to the model: one system message (system prompt, lorebook
// entries around the character card), the example dialogs, the summary, as much recent history
// as the budget allows, and the closing instructions. Stateless between builds.
class ContextBuilder {
public:
    struct Inputs {
        const CardFormatter* cardFormatter = nullptr; // the plain one when null
        CharacterEntity character;
        QList<MessageEntity> history; // the chat's messages in sort order
        std::optional<qint64> lastSummarizedSortOrder;
        std::optional<LorebookMatchResult> lorebookResult;
        std::optional<PersonaEntity> persona;
        QString postHistory;
        QString preHistory;
        int contextMaxTokens = 0;
        int maxTokens = 0;
        std::optional<QString> summary;
    };

    static const QString examplesDroppedWarning;
    static const QString cardTooLargeWarning;

    explicit ContextBuilder(MacroProcessor macros = MacroProcessor());

    // `report`, when given, is filled with the blocks, the budget and the history left out;
    // without it the build does no extra work.
    ContextBuildResult buildContext(const Inputs& inputs, PromptReport* report = nullptr) const;

    // A cheap estimate of the fixed part of the prompt for the context bar: no macros, no
    // per-message overhead, 20 tokens for all of that.
    static qint64 estimateStaticTokens(const CardFormatter& cardFormatter,
        const CharacterEntity& character, qint64 lorebookBudget,
        const std::optional<PersonaEntity>& persona, const QString& postHistory,
        const QString& preHistory);

    static MacroContext macroContext(const CharacterEntity& character,
        const std::optional<PersonaEntity>& persona, const QList<MessageEntity>& history);

    // The room left for history: contextMaxTokens - maxTokens (not below 0) less the fixed
    // parts. Negative when the fixed parts alone do not fit.
    static qint64 historyBudget(
        int contextMaxTokens, int maxTokens, qint64 staticTokens, qint64 closingTokens);

private:
    QString processEntry(const LorebookEntryEntity& entry, const MacroContext& context) const;
    void reportSystemBlocks(PromptReport& report, const Inputs& inputs,
        const CardFormatter& formatter, const MacroContext& context) const;
    // The summarised messages and the oldest `walkedPast` ones, as left out.
    static void reportLeftOut(PromptReport& report, const Inputs& inputs, qsizetype walkedPast);
    QList<ChatMessage> fitHistory(const Inputs& inputs, qint64 budget, const MacroContext& context,
        PromptReport* report) const;

    MacroProcessor m_macros;
};
