/*
 * Both texts are judged together as one string, so a prompt split over the two fields gets the
 * same size estimate as one typed into a single field. That string is first measured, which gives
 * at most one size warning, and then searched for macros; those not on the fixed list share one
 * further warning.
 */
#include "app/prompts/systempromptwarnings.h"

#include "domain/services/macroprocessor.h"
#include "domain/services/tokencounter.h"

namespace SystemPromptWarnings {

const QStringList& knownMacros()
{
    static const QStringList macros { QStringLiteral("{{char}}"), QStringLiteral("{{user}}"),
        QStringLiteral("{{description}}"), QStringLiteral("{{personality}}"),
        QStringLiteral("{{scenario}}"), QStringLiteral("{{persona}}"),
        QStringLiteral("{{mesExamples}}"), QStringLiteral("{{time}}"), QStringLiteral("{{date}}"),
        QStringLiteral("{{weekday}}"), QStringLiteral("{{lastMessage}}"),
        QStringLiteral("{{lastUserMessage}}"), QStringLiteral("{{lastCharMessage}}"),
        QStringLiteral("{{newline}}"), QStringLiteral("{{original}}"),
        QStringLiteral("{{charIfNotGroup}}"), QStringLiteral("{{group}}") };
    return macros;
}

QList<Warning> warningsFor(const QString& preHistory, const QString& postHistory)
{
    // The newline keeps the last word of the first text from running into the first word of the
    // second.
    const QString text = preHistory + QLatin1Char('\n') + postHistory;
    QList<Warning> warnings;
    if (text.trimmed().isEmpty())
        return warnings;

    const qint64 tokens = TokenCounter::countTokens(text);
    // The higher limit has to be tested first, or 12000 tokens would count as merely large. Both
    // limits are exclusive: 6000 gives no warning, 10000 gives Large and 10001 gives VeryLarge.
    if (tokens > veryLargeTokens) {
        warnings.append({ Kind::VeryLarge,
            QStringLiteral("Very large prompt (~%1 tokens). This may consume most of the context "
                           "window.")
                .arg(tokens) });
    } else if (tokens > largeTokens) {
        warnings.append({ Kind::Large,
            QStringLiteral("Large prompt (~%1 tokens). Consider trimming for longer "
                           "conversations.")
                .arg(tokens) });
    }

    QStringList unknown;
    for (const QString& macro : MacroProcessor::findUnresolvedMacros(text)) {
        // Case is ignored, so {{USER}} counts as known.
        if (!knownMacros().contains(macro, Qt::CaseInsensitive))
            unknown.append(macro);
    }
    if (!unknown.isEmpty()) {
        warnings.append({ Kind::UnknownMacros,
            QStringLiteral("Unrecognized macros: ") + unknown.join(QStringLiteral(", "))
                + QStringLiteral("\nThese will not be replaced at runtime.") });
    }
    return warnings;
}

} // namespace SystemPromptWarnings
