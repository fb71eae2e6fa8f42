#include "macroprocessor.h"

#include <QRandomGenerator>

#include <array>
#include <optional>

namespace {

const QString openBraces = QStringLiteral("{{");
const QString closeBraces = QStringLiteral("}}");

// The macros with a fixed value, in the order they are expanded. The order matters: a value
// inserted by one step is expanded by the later steps only.
enum class Value { charName, userName, description, personality, scenario, persona, mesExamples };

struct FixedMacro {
    QString name;
    Value value;
};

const std::array<FixedMacro, 7> braceMacros { {
    { QStringLiteral("{{char}}"), Value::charName },
    { QStringLiteral("{{user}}"), Value::userName },
    { QStringLiteral("{{description}}"), Value::description },
    { QStringLiteral("{{personality}}"), Value::personality },
    { QStringLiteral("{{scenario}}"), Value::scenario },
    { QStringLiteral("{{persona}}"), Value::persona },
    { QStringLiteral("{{mesExamples}}"), Value::mesExamples },
} };

const std::array<FixedMacro, 3> angleMacros { {
    { QStringLiteral("<USER>"), Value::userName },
    { QStringLiteral("<BOT>"), Value::charName },
    { QStringLiteral("<CHAR>"), Value::charName },
} };

const QString& valueOf(Value value, const MacroContext& context)
{
    switch (value) {
    case Value::charName:
        return context.charName;
    case Value::userName:
        return context.userName;
    case Value::description:
        return context.description;
    case Value::personality:
        return context.personality;
    case Value::scenario:
        return context.scenario;
    case Value::persona:
        return context.persona;
    case Value::mesExamples:
        return context.mesExamples;
    }
    return context.charName;
}

void replaceAll(QString& text, const QString& macro, const QString& value)
{
    // QString::replace inserts the value literally and does not scan what it inserted.
    if (text.contains(macro, Qt::CaseInsensitive))
        text.replace(macro, value, Qt::CaseInsensitive);
}

void replaceIfPresent(QString& text, const QString& macro, const std::optional<QString>& value)
{
    if (value)
        replaceAll(text, macro, *value);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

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
    qsizetype start = text.indexOf(opening, 0, Qt::CaseInsensitive);
    if (start < 0)
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    while (start >= 0) {
        const qsizetype optionsStart = start + opening.size();
        const qsizetype close = text.indexOf(closeBraces, optionsStart + 1);
        const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'), optionsStart);
        const bool matches = close >= 0 && (lineBreak < 0 || lineBreak >= close);
        if (!matches) {
            start = text.indexOf(opening, start + 1, Qt::CaseInsensitive);
            continue;
        }
        const QStringList options
            = text.sliced(optionsStart, close - optionsStart).split(QStringLiteral("::"));
        result += QStringView(text).sliced(copied, start - copied);
        result += options.at(QRandomGenerator::global()->bounded(int(options.size())));
        copied = close + closeBraces.size();
        start = text.indexOf(opening, copied, Qt::CaseInsensitive);
    }
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace

MacroProcessor::MacroProcessor(Clock clock)
    : m_clock(std::move(clock))
{
}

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
            replaceAll(result, macro.name, valueOf(macro.value, context));
    }
    // Values inserted above may bring angle macros of their own.
    if (result.contains(QLatin1Char('<'))) {
        for (const FixedMacro& macro : angleMacros)
            replaceAll(result, macro.name, valueOf(macro.value, context));
    }
    if (!result.contains(openBraces))
        return result;

    replaceAll(result, QStringLiteral("{{newline}}"), QStringLiteral("\n"));

    // One instant for the three clock macros of this expansion.
    std::optional<QDateTime> instant;
    const auto clock = [&]() -> const QDateTime& {
        if (!instant)
            instant = now();
        return *instant;
    };
    static const QString timeMacro = QStringLiteral("{{time}}");
    static const QString dateMacro = QStringLiteral("{{date}}");
    static const QString weekdayMacro = QStringLiteral("{{weekday}}");
    if (result.contains(timeMacro, Qt::CaseInsensitive)) {
        const QTime time = clock().time();
        replaceAll(result, timeMacro,
            twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute()));
    }
    if (result.contains(dateMacro, Qt::CaseInsensitive)) {
        const QDate date = clock().date();
        replaceAll(result, dateMacro,
            QString::number(date.year()) + QLatin1Char('-') + twoDigits(date.month())
                + QLatin1Char('-') + twoDigits(date.day()));
    }
    if (result.contains(weekdayMacro, Qt::CaseInsensitive))
        replaceAll(result, weekdayMacro, weekdayName(clock().date().dayOfWeek()));

    replaceIfPresent(result, QStringLiteral("{{lastMessage}}"), context.lastMessage);
    replaceIfPresent(result, QStringLiteral("{{lastUserMessage}}"), context.lastUserMessage);
    replaceIfPresent(result, QStringLiteral("{{lastCharMessage}}"), context.lastCharMessage);
    result = expandRandom(result);
    replaceAll(result, QStringLiteral("{{charIfNotGroup}}"), context.charName);
    replaceAll(result, QStringLiteral("{{group}}"), QString());
    return result;
}

QString MacroProcessor::stripComments(const QString& text)
{
    static const QString opening = QStringLiteral("{{//");
    qsizetype start = text.indexOf(opening);
    if (start < 0)
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    while (start >= 0) {
        // The shortest comment: it ends at the first "}}" after the opening, across lines.
        const qsizetype close = text.indexOf(closeBraces, start + opening.size());
        if (close < 0)
            break; // no later opening can be closed either
        result += QStringView(text).sliced(copied, start - copied);
        copied = close + closeBraces.size();
        start = text.indexOf(opening, copied);
    }
    result += QStringView(text).sliced(copied);
    return result;
}

QString MacroProcessor::processTrim(const QString& text)
{
    static const QString marker = QStringLiteral("{{trim}}");
    qsizetype start = text.indexOf(marker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return text;
    const QChar lineFeed = QLatin1Char('\n');
    QString result;
    result.reserve(text.size());
    qsizetype copied = 0;
    while (start >= 0) {
        qsizetype from = start;
        while (from > copied && text.at(from - 1) == lineFeed)
            --from;
        qsizetype to = start + marker.size();
        while (to < text.size() && text.at(to) == lineFeed)
            ++to;
        result += QStringView(text).sliced(copied, from - copied);
        copied = to;
        start = text.indexOf(marker, copied, Qt::CaseInsensitive);
    }
    result += QStringView(text).sliced(copied);
    return result;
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
        const bool matches = end > start + openBraces.size() && end + 1 < text.size()
            && text.at(end + 1) == QLatin1Char('}');
        if (!matches) {
            start = text.indexOf(openBraces, start + 1);
            continue;
        }
        const QString macro = text.sliced(start, end + 2 - start);
        if (!macro.startsWith(QStringLiteral("{{//")) && !found.contains(macro))
            found.append(macro);
        start = text.indexOf(openBraces, end + 2);
    }
    return found;
}

QDateTime MacroProcessor::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}
