/*
 * Cuts the text into blocks, finds the markers of one block in a single left-to-right scan, and
 * takes the text between one marker's end and the next one's start as a message. Markers are
 * looked for in the raw text and macros are expanded afterwards, body by body, so an expanded
 * value can't open a new message. Blocks are handled apart, so a message never runs past a
 * separator.
 */
#include "exampledialogparser.h"

#include "macroprocessor.h"

namespace {

const QString userMacro = QStringLiteral("{{user}}");
const QString charMacro = QStringLiteral("{{char}}");

// The white space of a speaker marker: ASCII only, as a name may be followed by a tab or a
// non-breaking space that belongs to the text.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

qsizetype skipSpaces(const QString& text, qsizetype at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    return at;
}

} // namespace

// Only a reference is kept, so the macro processor must outlive the parser.
ExampleDialogParser::ExampleDialogParser(const MacroProcessor& macros)
    : m_macros(macros)
{
}

QList<ChatMessage> ExampleDialogParser::parse(const QString& text, const QString& characterName,
    const MacroContext& context, const QString& userName) const
{
    // The names are compared as plain text; whatever characters they hold mean nothing special.
    const QStringList speakers { userMacro, charMacro, characterName, userName };
    const QString lowerUserName = userName.toLower();
    QList<ChatMessage> messages;
    for (const QString& block : splitBlocks(text)) {
        const QList<Marker> markers = findMarkers(block, speakers);
        for (qsizetype i = 0; i < markers.size(); ++i) {
            // For "{{user}}: Hi\n{{char}}: Hello" the markers span 0 to 10 and 13 to 23, so the
            // first body is characters 10 to 12, trimmed to "Hi".
            const qsizetype end = i + 1 < markers.size() ? markers.at(i + 1).start : block.size();
            const QString body = block.sliced(markers.at(i).end, end - markers.at(i).end).trimmed();
            if (body.isEmpty())
                continue;
            // The marker holds the name as spelled in the text, so it is lowered before comparing.
            // If user and character share a name, the message counts as the user's.
            const QString speaker = markers.at(i).speaker.toLower();
            const bool fromUser = speaker == userMacro || speaker == lowerUserName;
            messages.append({ fromUser ? QStringLiteral("user") : QStringLiteral("assistant"),
                m_macros.process(body, context) });
        }
    }
    return messages;
}

QStringList ExampleDialogParser::splitBlocks(const QString& text)
{
    static const QString separator = QStringLiteral("<START>");
    QStringList blocks;
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype at = text.indexOf(separator, from, Qt::CaseInsensitive);
        // With no separator left, the rest is the last block; `from` then lands past the end and
        // stops the loop.
        if (at < 0)
            at = text.size();
        const QString block = text.sliced(from, at - from).trimmed();
        if (!block.isEmpty())
            blocks.append(block);
        from = at + separator.size();
    }
    return blocks;
}

QList<ExampleDialogParser::Marker> ExampleDialogParser::findMarkers(
    const QString& block, const QStringList& speakers)
{
    QList<Marker> markers;
    qsizetype at = 0;
    while (at < block.size()) {
        bool found = false;
        // The first speaker, in list order, that is followed by a colon wins.
        for (const QString& speaker : speakers) {
            if (!QStringView(block).sliced(at).startsWith(speaker, Qt::CaseInsensitive))
                continue;
            const qsizetype colon = skipSpaces(block, at + speaker.size());
            if (colon >= block.size() || block.at(colon) != QLatin1Char(':'))
                continue;
            const qsizetype end = skipSpaces(block, colon + 1);
            markers.append({ at, end, block.sliced(at, speaker.size()) });
            // Resuming after the colon always moves forward, and a marker directly behind it is
            // still found.
            at = end;
            found = true;
            break;
        }
        if (!found)
            ++at;
    }
    return markers;
}
