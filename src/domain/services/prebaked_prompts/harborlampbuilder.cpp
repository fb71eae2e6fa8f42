/*
 * Assembles the prompt from constant texts, choosing one line per content topic by its toggle. The
 * macros in those texts are left in place for a later expansion.
 */
#include "harborlampbuilder.h"

#include "prebakedprompttexts.h"

#include <QStringList>

namespace HarborLampBuilder {

namespace {

// Returns one of its arguments by reference, so they must outlive the result. The three texts
// share a type, and swapping two at a call compiles without complaint.
const QString& topicLine(ContentToggleState state, const QString& forbidden, const QString& allowed,
    const QString& encouraged)
{
    switch (state) {
    case ContentToggleState::forbidden:
        return forbidden;
    case ContentToggleState::encouraged:
        return encouraged;
    case ContentToggleState::allowed:
        break;
    }
    return allowed;
}

// One block: header, four topic lines and the consent line on consecutive lines, without the blank
// lines that separate blocks.
QString contentRules(const HarborLampConfig& config)
{
    using namespace PrebakedPromptTexts;
    const QStringList topics {
        topicLine(config.sexualContent(), sexualContentForbidden, sexualContentAllowed,
            sexualContentEncouraged),
        topicLine(
            config.violenceHorrorGore(), violenceForbidden, violenceAllowed, violenceEncouraged),
        topicLine(config.immoralIllicit(), immoralForbidden, immoralAllowed, immoralEncouraged),
        topicLine(
            config.explicitLanguage(), languageForbidden, languageAllowed, languageEncouraged),
    };
    return harborLampContentHeader + QLatin1Char('\n') + topics.join(QLatin1Char('\n'))
        + QLatin1Char('\n') + harborLampConsent;
}

} // namespace

QString buildPreHistory(const HarborLampConfig& config)
{
    using namespace PrebakedPromptTexts;
    QStringList blocks { harborLampGuideline, harborLampRoleRules, harborLampResponseRules,
        harborLampStoryRules };
    // In safe-for-work mode the four toggles have no effect on the prompt.
    if (!config.sfwMode()) {
        blocks << contentRules(config);
        blocks << harborLampWritingRules;
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QString buildPostHistory()
{
    return PrebakedPromptTexts::harborLampPostHistory;
}

} // namespace HarborLampBuilder
