/*
 * Builds the two parts of the prompt by looking up each option key in a short list of key and text
 * pairs and setting the chosen text into a fixed sentence. The texts are fragments, so their
 * endings and the punctuation added here have to fit together.
 */
#include "paprikabuilder.h"

#include "prebakedprompttexts.h"

#include <initializer_list>
#include <utility>

namespace PaprikaBuilder {

namespace {

using Option = std::pair<const char*, const QString*>;

// The text of `key`; the first option's text when the key is not in the list.
const QString& optionText(const QString& key, std::initializer_list<Option> options)
{
    // Matching is exact and case-sensitive: "Writer" falls through to the first option. The list
    // must not be empty, as the fallback reads its first element. The returned reference stays
    // valid after the list is gone, since the pairs only point to the global texts.
    for (const Option& option : options) {
        if (key == QLatin1String(option.first))
            return *option.second;
    }
    return *options.begin()->second;
}

} // namespace

QString buildPreHistory(const PaprikaConfig& config)
{
    using namespace PrebakedPromptTexts;
    const QString& role = optionText(config.type(),
        { { "game_master", &paprikaRoleGameMaster }, { "roleplayer", &paprikaRoleRoleplayer },
            { "writer", &paprikaRoleWriter } });
    const QString& content = optionText(
        config.content(), { { "sfw", &paprikaContentSfw }, { "nsfw", &paprikaContentNsfw } });
    // The role texts have no end mark because "!" follows them. "5. " continues the numbering of
    // paprikaRules, which holds rules 1 to 4, so adding a rule there means changing this number.
    return QStringLiteral("<role>\nYou are ") + role + QStringLiteral("!\n</role>\n")
        + QStringLiteral("<instructions>\nYou must always follow these:\n") + paprikaRules
        + QStringLiteral("5. ") + content + QStringLiteral("\n</instructions>");
}

QString buildPostHistory(const PaprikaConfig& config)
{
    using namespace PrebakedPromptTexts;
    const QString& tense = optionText(config.tense(),
        { { "past", &tensePast }, { "present", &tensePresent }, { "future", &tenseFuture } });
    const QString& narration = optionText(config.narration(),
        { { "third", &narrationThird }, { "first", &narrationFirst },
            { "second", &narrationSecond } });
    const QString& pov = optionText(config.pov(),
        { { "omniscient", &povOmniscient }, { "characters", &povCharacters },
            { "users", &povUsers } });
    const QString& length = optionText(config.length(),
        { { "flexible", &lengthFlexible }, { "one_sentence", &lengthOneSentence },
            { "short", &lengthShort }, { "moderate", &lengthModerate }, { "long", &lengthLong },
            { "chapter", &lengthChapter } });

    // With the default keys the sentence runs "write in the past tense, third-person omniscient
    // narration, ...:" and the output rules follow on new lines.
    const QString outputFormat = QStringLiteral("<output_format>\nTrack and self-correct as you "
                                                "write in the ")
        + tense + QStringLiteral(", ") + narration + QLatin1Char(' ') + pov + QLatin1Char(':')
        + paprikaOutputRules + QStringLiteral("\n</output_format>");
    const QString task = QStringLiteral("<task>\n") + paprikaTask
        + QStringLiteral("Keep your response length ") + length
        + QStringLiteral(". Never end on handover cues; finish naturally.\n</task>");
    return outputFormat + QLatin1Char('\n') + task + QLatin1Char('\n') + paprikaFinalInstructions;
}

} // namespace PaprikaBuilder
