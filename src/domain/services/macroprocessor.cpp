/*
 * Turns a text with placeholders into plain text in a fixed series of passes. process() strips
 * comments, applies trim markers and hands the rest to expand(), which fills in the fixed values,
 * the clock macros, the recent messages and the random picks in turn. Each pass works on the
 * output of the one before, so reordering passes changes which inserted macros still get expanded.
 * Comment, trim and random passes share replaceMatches and differ only in the finder they give it.
 * The clock function is the only state of a processor.
 */
#include "macroprocessor.h"

#include <QRandomGenerator>

#include <array>
#include <optional>

namespace {

const QString openBraces = QStringLiteral("{{");
const QString closeBraces = QStringLiteral("}}");

// The macros with a fixed value, in the order they are expanded. The order matters: a value
// inserted by one step is expanded by the later steps only.
struct FixedMacro {
    // The whole macro, braces or angle brackets included, matched without regard to case.
    QString name;
    // A pointer to member rather than a value, so that one constant table serves every context;
    // expand() reads it as context.*value.
    QString MacroContext::*value;
};

// A description holding "{{scenario}}" gets the scenario filled in, since that step comes later; a
// "{{char}}" in the same description stays as text, because its step has already run.
const std::array<FixedMacro, 7> braceMacros { {
    { QStringLiteral("{{char}}"), &MacroContext::charName },
    { QStringLiteral("{{user}}"), &MacroContext::userName },
    { QStringLiteral("{{description}}"), &MacroContext::description },
    { QStringLiteral("{{personality}}"), &MacroContext::personality },
    { QStringLiteral("{{scenario}}"), &MacroContext::scenario },
    { QStringLiteral("{{persona}}"), &MacroContext::persona },
    { QStringLiteral("{{mesExamples}}"), &MacroContext::mesExamples },
} };

const std::array<FixedMacro, 3> angleMacros { {
    { QStringLiteral("<USER>"), &MacroContext::userName },
    { QStringLiteral("<BOT>"), &MacroContext::charName },
    { QStringLiteral("<CHAR>"), &MacroContext::charName },
} };

// One stretch of a text to replace.
struct Match {
    // Offsets into the text being searched: start is the first character replaced, end the one
    // after the last. An empty replacement deletes the stretch.
    qsizetype start = 0;
    qsizetype end = 0;
    QString replacement;
};

// The text with every match replaced. `next(from)` finds the first match at or after `from`;
// matches never overlap, as each search starts where the previous match ended.
template <typename Next> QString replaceMatches(const QString& text, Next next)
{
    // With no match the original string is returned and nothing is built.
    std::optional<Match> match = next(qsizetype(0));
    if (!match)
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    while (match) {
        // For "a{{//x}}b" the match is 1 to 8: "a" is copied, nothing is inserted, and the rest
        // from 8 gives "ab". The finder must return a start no smaller than `from`, or the length
        // here turns negative, and an end beyond `from`, or the loop never finishes.
        result += QStringView(text).sliced(copied, match->start - copied);
        result += match->replacement;
        copied = match->end;
        match = next(copied);
    }
    result += QStringView(text).sliced(copied);
    return result;
}

void replaceAll(QString& text, const QString& macro, const QString& value)
{
    // QString::replace inserts the value literally and does not scan what it inserted.
    if (text.contains(macro, Qt::CaseInsensitive))
        text.replace(macro, value, Qt::CaseInsensitive);
}

// No value leaves the macro standing in the text, while an empty string removes it.
void replaceIfPresent(QString& text, const QString& macro, const std::optional<QString>& value)
{
    if (value)
        replaceAll(text, macro, *value);
}

// Pads with a leading zero: 5 gives "05". Longer numbers are not cut.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Takes Qt's numbering, 1 for Monday to 7 for Sunday. The clamp keeps the index inside the array:
// an invalid date reports day 0, which becomes 1 and reads as Monday.
QString weekdayName(int dayOfWeek)
{
    static const std::array<QString, 7> names { QStringLiteral("Monday"), QStringLiteral("Tuesday"),
        QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
        QStringLiteral("Saturday"), QStringLiteral("Sunday") };
    return names[size_t(qBound(1, dayOfWeek, 7) - 1)];
}

// {{random::a::b}}: the options run from "::" to the first "}}" on the same line and hold at
// least one character; each occurrence picks one option on its own.
QString expandRandom(const QString& text)
{
    static const QString opening = QStringLiteral("{{random::");
    return replaceMatches(text, [&text](qsizetype from) -> std::optional<Match> {
        // An opening that is not closed on its own line is skipped and left as text, and the
        // search goes on one character further, so a broken macro does not hide a good one on a
        // later line.
        for (qsizetype start = text.indexOf(opening, from, Qt::CaseInsensitive); start >= 0;
             start = text.indexOf(opening, start + 1, Qt::CaseInsensitive)) {
            const qsizetype optionsStart = start + opening.size();
            // Starting one character late enforces the minimum of one character: a lone
            // "{{random::}}" finds no close and stays as it is.
            const qsizetype close = text.indexOf(closeBraces, optionsStart + 1);
            const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), optionsStart);
            if (close < 0 || (lineBreak >= 0 && lineBreak < close))
                continue;
            // "a::b::c" gives three options. Empty parts are kept, so "a::::b" also has an empty
            // option. The list has at least one element, as bounded() needs.
            const QStringList options
                = text.sliced(optionsStart, close - optionsStart).split(QStringLiteral("::"));
            return Match { start, close + closeBraces.size(),
                options.at(QRandomGenerator::global()->bounded(int(options.size()))) };
        }
        return std::nullopt;
    });
}

} // namespace

MacroProcessor::MacroProcessor(Clock clock)
    : m_clock(std::move(clock))
{
}

// Comments go first, so a trim marker inside one has no effect and line feeds around a comment can
// meet a marker: "a\n{{// x}}\n{{trim}}b" becomes "a\n\n{{trim}}b", then "ab". Context values
// arrive after both passes.
QString MacroProcessor::process(const QString& text, const MacroContext& context) const
{
    if (text.isEmpty())
        return text;
    return expand(processTrim(stripComments(text)), context);
}

QString MacroProcessor::expand(const QString& text, const MacroContext& context) const
{
    const bool hasBraces = text.contains(openBraces);
    const bool hasAngles = text.contains(QLatin1Char('<'));
    if (!hasBraces && !hasAngles)
        return text; // the common case for chat messages: nothing to look for

    QString result = text;
    if (hasBraces) {
        for (const FixedMacro& macro : braceMacros)
            replaceAll(result, macro.name, context.*macro.value);
    }
    // Values inserted above may bring angle macros of their own.
    if (result.contains(QLatin1Char('<'))) {
        for (const FixedMacro& macro : angleMacros)
            replaceAll(result, macro.name, context.*macro.value);
    }
    // Checks the current result instead of hasBraces, since a value put in for an angle macro can
    // bring braces into a text that had none.
    if (!result.contains(openBraces))
        return result;

    // Comes after processTrim, so a line feed written this way survives next to a trim marker.
    replaceAll(result, QStringLiteral("{{newline}}"), QStringLiteral("\n"));

    // One instant for the three clock macros of this expansion.
    std::optional<QDateTime> instant;
    // Reads the clock on first use and keeps the answer. Separate reads around midnight could pair
    // the old date with the new time.
    const auto clock = [&]() -> const QDateTime& {
        if (!instant)
            instant = now();
        return *instant;
    };
    static const QString timeMacro = QStringLiteral("{{time}}");
    static const QString dateMacro = QStringLiteral("{{date}}");
    static const QString weekdayMacro = QStringLiteral("{{weekday}}");
    // The test avoids reading the clock for nothing. The result is 24-hour time, such as "09:05".
    if (result.contains(timeMacro, Qt::CaseInsensitive)) {
        const QTime time = clock().time();
        replaceAll(result, timeMacro,
            twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()));
    }
    // Month and day are padded, the year is not: month 3 and day 7 end the text as "-03-07".
    if (result.contains(dateMacro, Qt::CaseInsensitive)) {
        const QDate date = clock().date();
        replaceAll(result, dateMacro,
            QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month())
                + QLatin1Char('-') + twoDigits(date.day()));
    }
    if (result.contains(weekdayMacro, Qt::CaseInsensitive))
        replaceAll(result, weekdayMacro, weekdayName(clock().date().dayOfWeek()));

    // These come after the clock macros, so a "{{time}}" quoted in an old message stays as
    // written, whereas a random macro in it is still picked by the next pass.
    replaceIfPresent(result, QStringLiteral("{{lastMessage}}"), context.lastMessage);
    replaceIfPresent(result, QStringLiteral("{{lastUserMessage}}"), context.lastUserMessage);
    replaceIfPresent(result, QStringLiteral("{{lastCharMessage}}"), context.lastCharMessage);
    // Runs once the macros above are filled in: in "{{random::{{user}}::x}}" the "}}" of the inner
    // macro would otherwise end the options too early.
    result = expandRandom(result);
    replaceAll(result, QStringLiteral("{{charIfNotGroup}}"), context.charName);
    replaceAll(result, QStringLiteral("{{group}}"), QString());
    return result;
}

// Only the comment goes; line feeds around it stay. "{{// a}} b }}" leaves " b }}", as the first
// "}}" ends it.
QString MacroProcessor::stripComments(const QString& text)
{
    static const QString opening = QStringLiteral("{{//");
    return replaceMatches(text, [&text](qsizetype from) -> std::optional<Match> {
        const qsizetype start = text.indexOf(opening, from);
        if (start < 0)
            return std::nullopt;
        // The shortest comment: it ends at the first "}}" after the opening, across lines. With
        // none, no later opening can be closed either.
        const qsizetype close = text.indexOf(closeBraces, start + opening.size());
        if (close < 0)
            return std::nullopt;
        return Match { start, close + closeBraces.size(), {} };
    });
}

QString MacroProcessor::processTrim(const QString& text)
{
    static const QString marker = QStringLiteral("{{trim}}");
    const QChar lineFeed = QLatin1Char('\n');
    return replaceMatches(text, [&](qsizetype from) -> std::optional<Match> {
        const qsizetype at = text.indexOf(marker, from, Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        qsizetype start = at;
        // Stops at `from` so that a match never reaches back into the previous one. In
        // "{{trim}}\n\n{{trim}}" the first match takes both line feeds and the second starts right
        // behind them. Spaces and carriage returns end the run.
        while (start > from && text.at(start - 1) == lineFeed)
            --start;
        qsizetype end = at + marker.size();
        while (end < text.size() && text.at(end) == lineFeed)
            ++end;
        return Match { start, end, {} };
    });
}

QStringList MacroProcessor::findUnresolvedMacros(const QString& text)
{
    QStringList found;
    qsizetype start = text.indexOf(openBraces);
    while (start >= 0) {
        // "{{", at least one character other than "}", then "}}".
        qsizetype end = start + openBraces.size();
        while (end < text.size() && text.at(end) != QLatin1Char('}'))
            ++end;
        // The first "}" must be followed directly by another: "{{a}b}}" and "{{}}" do not count,
        // nor does an opening that is never closed.
        const bool matches = end > start + openBraces.size() && end + 1 < text.size()
            && text.at(end + 1) == QLatin1Char('}');
        if (!matches) {
            start = text.indexOf(openBraces, start + 1);
            continue;
        }
        const QString macro = text.sliced(start, end + 2 - start);
        // Compared by exact spelling, so "{{Char}}" and "{{char}}" are listed separately.
        if (!macro.startsWith(QStringLiteral("{{//")) && !found.contains(macro))
            found.append(macro);
        start = text.indexOf(openBraces, end + 2);
    }
    return found;
}

// An empty function is never called, which would throw; the system's local time is used instead.
QDateTime MacroProcessor::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}
