#include "thinkingtagparser.h"

#include <QStringList>

namespace ThinkingTagParser {

namespace {

const QLatin1StringView openingTags[] = { QLatin1StringView("<think>"),
    QLatin1StringView("<thinking>"), QLatin1StringView("<reasoning>") };
const QLatin1StringView closingTags[] = { QLatin1StringView("</think>"),
    QLatin1StringView("</thinking>"), QLatin1StringView("</reasoning>") };

bool isTag(const QString& text, const QLatin1StringView (&tags)[3])
{
    for (QLatin1StringView tag : tags) {
        if (text.compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool couldBePartialTag(const QString& text)
{
    for (const auto* tags : { &openingTags, &closingTags }) {
        for (QLatin1StringView tag : *tags) {
            if (tag.size() >= text.size() && tag.startsWith(text, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// Length of the tag of `tags` that starts at `at`, or 0.
qsizetype tagAt(const QString& text, qsizetype at, const QLatin1StringView (&tags)[3])
{
    const QStringView rest = QStringView(text).mid(at);
    // Longest first is not needed: the names differ before the ">" ends any of them.
    for (QLatin1StringView tag : tags) {
        if (rest.startsWith(tag, Qt::CaseInsensitive))
            return tag.size();
    }
    return 0;
}

} // namespace

State processDelta(State state, const QString& delta)
{
    for (const QChar character : delta) {
        state.pending += character;
        if (couldBePartialTag(state.pending)) {
            if (isTag(state.pending, openingTags)) {
                state.pending.clear();
                state.inThinking = true;
            } else if (isTag(state.pending, closingTags)) {
                state.pending.clear();
                state.inThinking = false;
            }
            continue;
        }
        (state.inThinking ? state.thinking : state.content) += state.pending;
        state.pending.clear();
    }
    return state;
}

Extracted extractFromComplete(const QString& text, bool keepWhitespace)
{
    // A hand scan rather than a regular expression: the text may hold broken UTF-16 (a lone
    // surrogate from a cut stream), on which a regular expression silently matches nothing.
    QString content;
    QStringList thoughts;
    qsizetype copied = 0;
    qsizetype at = text.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        const qsizetype opening = tagAt(text, at, openingTags);
        if (opening == 0) {
            at = text.indexOf(QLatin1Char('<'), at + 1);
            continue;
        }
        // The nearest closing tag of any name ends the block.
        qsizetype close = text.indexOf(QLatin1StringView("</"), at + opening);
        qsizetype closing = 0;
        while (close >= 0 && (closing = tagAt(text, close, closingTags)) == 0)
            close = text.indexOf(QLatin1StringView("</"), close + 1);
        if (close < 0)
            break; // no closing tag after this one, so none after any later opening either
        content += QStringView(text).mid(copied, at - copied);
        thoughts << text.mid(at + opening, close - at - opening).trimmed();
        copied = close + closing;
        at = text.indexOf(QLatin1Char('<'), copied);
    }
    content += QStringView(text).mid(copied);
    return { keepWhitespace ? content : content.trimmed(), thoughts.join(QStringLiteral("\n\n")) };
}

} // namespace ThinkingTagParser
