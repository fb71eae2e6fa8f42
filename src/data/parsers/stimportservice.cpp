/*
 * Turns preset JSON into two joined texts and a list of warnings. Size, syntax and count checks
 * come first and return early with a single fatal warning. Then the prompt order is walked twice:
 * once to collect variables, once to clean each block and put it before or after the history. The
 * remaining warnings are worked out from the joined texts, so they judge what would really be
 * stored. Helpers are stateless; the shared sets and patterns are built on first use.
 */
#include "stimportservice.h"

#include "core/constants/importlimits.h"
#include "core/errors/parseexception.h"
#include "core/utils/importfileguard.h"
#include "core/utils/tokenestimate.h"
#include "domain/services/macroprocessor.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// The messages in parsePreset spell out 5000 for both limits, so a change here has to be made
// there too.
constexpr int maxBlocks = 5000;
constexpr int maxOrderEntries = 5000;

// Blocks with these identifiers are left out of both texts even when the order enables them.
const QSet<QString>& utilityIdentifiers()
{
    static const QSet<QString> ids { QStringLiteral("continue_nudge"),
        QStringLiteral("impersonation_prompt"), QStringLiteral("new_chat_prompt"),
        QStringLiteral("new_example_chat_prompt"), QStringLiteral("new_group_chat_prompt") };
    return ids;
}

// Macros that are not reported as unresolved. They are stored with braces and in lower case, as in
// "{{charifnotgroup}}", so a macro must be lower-cased before the lookup.
const QSet<QString>& knownMacros()
{
    static const QSet<QString> macros = [] {
        QSet<QString> lower;
        for (const char* name :
            { "char", "user", "description", "personality", "scenario", "persona", "mesExamples",
                "time", "date", "weekday", "lastMessage", "lastUserMessage", "lastCharMessage",
                "newline", "original", "charIfNotGroup", "group" })
            lower.insert(QStringLiteral("{{%1}}").arg(QString::fromLatin1(name)).toLower());
        return lower;
    }();
    return macros;
}

const QRegularExpression& setVariable()
{
    // For `{{setvar::tone::dark}}` the captures are "tone" and "dark". The name cannot hold a
    // colon and the value may be empty, but neither can contain a closing brace.
    static const QRegularExpression pattern(QStringLiteral("\\{\\{setvar::([^:}]+)::([^}]*)\\}\\}"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& getVariable()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\{\\{getvar::([^}]+)\\}\\}"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& structuralWrapper()
{
    // Matches only where a tag has a line to itself; a tag in the middle of a sentence stays in
    // the text.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*</?(?:chat_history|example_message|last_message)>\\s*$"),
        QRegularExpression::MultilineOption);
    return pattern;
}

const QRegularExpression& uuid()
{
    // Not anchored, so such an id is removed wherever it stands in a block.
    static const QRegularExpression pattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A value of another type counts as absent; numbers are not turned into text.
std::optional<QString> optionalText(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool isWhole(const QJsonValue& value)
{
    return value.isDouble() && std::isfinite(value.toDouble())
        && value.toDouble() == std::trunc(value.toDouble());
}

// The bound lies just below the largest qint64, about 9.22e18, so the cast cannot overflow. A
// fraction is not rounded: 4.5 gives the fallback.
qint64 wholeOr(const QJsonValue& value, qint64 fallback)
{
    if (!isWhole(value) || std::abs(value.toDouble()) > 9.0e18)
        return fallback;
    return qint64(value.toDouble());
}

bool isEnabledEntry(const QJsonObject& entry)
{
    // A missing flag, or one that is not a boolean, means disabled.
    return entry.value(QLatin1String("enabled")).toBool(false);
}

// Copies the text piece by piece, with `last` marking the end of what has been copied. For "a
// {{getvar::x}} b" with x = "1" it adds "a ", then "1", then the tail " b".
QString replaceVariables(const QString& text, const QHash<QString, QString>& variables)
{
    QString result;
    qsizetype last = 0;
    auto matches = getVariable().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto value = variables.constFind(match.captured(1));
        // `last` stays put here, so the unknown reference is copied along with the text around it.
        if (value == variables.constEnd())
            continue; // left as written, and reported as unresolved later
        result += QStringView(text).mid(last, match.capturedStart() - last);
        result += *value;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

} // namespace

// The severity is fixed to "error", which together with the emptyImport or oversizedImport type
// passed by parsePreset makes isBlocked() true.
StImportResult StImportService::fatalResult(
    StImportWarningType type, const QString& message, const QString& name)
{
    return StImportResult { .name = name,
        .warnings = { StImportWarning { type, message, QStringLiteral("error") } } };
}

StImportResult StImportService::parsePreset(const QString& jsonText, const QString& fileName) const
{
    // The limit is in bytes, so the text is measured as UTF-8; a QString's own length counts
    // UTF-16 units and would come out lower for non-Latin text.
    const QByteArray bytes = jsonText.toUtf8();
    if (bytes.size() > ImportLimits::presetBytes) {
        return fatalResult(StImportWarningType::oversizedImport,
            QStringLiteral("Preset file is too large (%1). Maximum ST preset import size is %2.")
                .arg(ImportFileGuard::formatImportBytes(bytes.size()),
                    ImportFileGuard::formatImportBytes(ImportLimits::presetBytes)),
            fileName);
    }

    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason = error.error != QJsonParseError::NoError
            ? error.errorString()
            : QStringLiteral("the root is not a JSON object");
        return fatalResult(StImportWarningType::emptyImport,
            QStringLiteral("Failed to parse JSON: ") + reason, fileName);
    }
    const QJsonObject map = document.object();
    // Taken before the remaining checks so that their failures carry the preset's own name; the
    // two above can give only the file name.
    const QString name = extractName(map, fileName);

    const QList<QJsonObject> blocks = extractPrompts(map);
    if (blocks.size() > maxBlocks) {
        return fatalResult(StImportWarningType::oversizedImport,
            QStringLiteral("Too many prompt blocks (%1). Maximum is 5000.").arg(blocks.size()),
            name);
    }
    // Also reached when `prompts` is missing, is not an array or holds no objects.
    if (blocks.isEmpty()) {
        return fatalResult(StImportWarningType::emptyImport,
            QStringLiteral("No prompt blocks found in the preset."), name);
    }

    // When two blocks share an identifier the later one wins. A block without a text identifier
    // cannot be named by the order, so it is dropped.
    QHash<QString, QJsonObject> promptsById;
    for (const QJsonObject& block : blocks) {
        if (const auto id = optionalText(block.value(QLatin1String("identifier"))))
            promptsById.insert(*id, block);
    }

    const QList<QJsonObject> order = resolvePromptOrder(map);
    if (order.size() > maxOrderEntries) {
        return fatalResult(StImportWarningType::oversizedImport,
            QStringLiteral("Too many prompt order entries (%1). Maximum is 5000.")
                .arg(order.size()),
            name);
    }

    QHash<QString, QString> variables;
    // Must finish before the loop below, so that a block can use a variable which a later block
    // sets.
    collectSetvars(order, promptsById, variables);

    QStringList preHistoryBlocks;
    QStringList postHistoryBlocks;
    QStringList unsupportedDepths;
    // The order list, not the position in `prompts`, decides the sequence of the texts. Entries
    // that name an unknown block are skipped.
    for (const QJsonObject& entry : order) {
        const auto id = optionalText(entry.value(QLatin1String("identifier")));
        if (!id || !isEnabledEntry(entry) || !promptsById.contains(*id)
            || utilityIdentifiers().contains(*id))
            continue;
        const QJsonObject block = promptsById.value(*id);
        if (block.value(QLatin1String("marker")).toBool(false))
            continue;

        QString content = optionalText(block.value(QLatin1String("content"))).value_or(QString());
        content = MacroProcessor::stripComments(content);
        content = MacroProcessor::processTrim(content);
        // The assignments can go because collectSetvars has already read them from the raw
        // content. Values are put in before the tag and id removal, so these clean the inserted
        // text as well.
        content.remove(setVariable());
        content = replaceVariables(content, variables);
        content.remove(structuralWrapper());
        content.remove(uuid());
        content = content.trimmed();
        // Tested after all the removals, since a block made up only of assignments or tags ends up
        // empty and would otherwise add blank lines to the joined text.
        if (content.isEmpty())
            continue;

        // The defaults, position 0 and depth 4, lead to the pre-history without a warning.
        const qint64 position = wholeOr(block.value(QLatin1String("injection_position")), 0);
        const qint64 depth = wholeOr(block.value(QLatin1String("injection_depth")), 4);
        // The depth is reported whatever the position is. Position 1 with depth 2 goes to the
        // pre-history and is listed; position 0 with depth 0 goes there unlisted.
        if (depth != 0 && depth != 4) {
            const QString label = optionalText(block.value(QLatin1String("name"))).value_or(*id);
            unsupportedDepths.append(QStringLiteral("%1 (depth %2)").arg(label).arg(depth));
        }
        // Only this pair puts a block after the history.
        if (position == 1 && depth == 0)
            postHistoryBlocks.append(content);
        else
            preHistoryBlocks.append(content);
    }

    // Reading the sampler values can throw, in which case the caller gets no result even though
    // the texts are complete.
    StImportResult result { .name = name,
        .preHistory = preHistoryBlocks.join(QStringLiteral("\n\n")),
        .postHistory = postHistoryBlocks.join(QStringLiteral("\n\n")),
        .embeddedSettings = extractEmbeddedSettings(map) };

    // A fatal warning, but the result still carries the name, the settings and the warnings added
    // below.
    if (result.preHistory.isEmpty() && result.postHistory.isEmpty()) {
        result.warnings.append({ StImportWarningType::emptyImport,
            QStringLiteral("Import produced no content. All blocks were empty or disabled."),
            QStringLiteral("error") });
    }
    // Both texts are checked as one, so a macro or the token total is reported once for the whole
    // prompt.
    const QString combined = result.preHistory + QLatin1Char('\n') + result.postHistory;
    QStringList unresolved;
    for (const QString& macro : MacroProcessor::findUnresolvedMacros(combined)) {
        if (!knownMacros().contains(macro.toLower()))
            unresolved.append(macro);
    }
    if (!unresolved.isEmpty()) {
        result.warnings.append({ StImportWarningType::unresolvedMacros,
            QStringLiteral("Unresolved macros: ") + unresolved.join(QStringLiteral(", ")),
            QStringLiteral("warning") });
    }
    const qint64 tokens = TokenEstimate::count(combined);
    // 6000 tokens give no warning, 6001 to 10000 a "warning" and more an "error". That error does
    // not block the import, because isFatal() does not count highTokenCount.
    if (tokens > 10000) {
        result.warnings.append({ StImportWarningType::highTokenCount,
            QStringLiteral("Very high token count (~%1). This may consume most of the context "
                           "window.")
                .arg(tokens),
            QStringLiteral("error") });
    } else if (tokens > 6000) {
        result.warnings.append({ StImportWarningType::highTokenCount,
            QStringLiteral("High token count (~%1). Consider trimming the prompt.").arg(tokens),
            QStringLiteral("warning") });
    }
    if (result.embeddedSettings) {
        result.warnings.append({ StImportWarningType::embeddedSettings,
            QStringLiteral("Preset contains embedded model settings (temperature, top_p, max "
                           "tokens). These can be applied to your provider configuration."),
            QStringLiteral("info") });
    }
    if (!unsupportedDepths.isEmpty()) {
        result.warnings.append({ StImportWarningType::unsupportedFeatures,
            QStringLiteral("Blocks with unsupported injection depths (will be placed in "
                           "pre-history): ")
                + unsupportedDepths.join(QStringLiteral(", ")),
            QStringLiteral("warning") });
    }
    return result;
}

// Prefers a non-empty `name` in the JSON, then the file name without its extension: "Noir.JSON"
// becomes "Noir".
QString StImportService::extractName(const QJsonObject& map, const QString& fileName)
{
    const auto name = optionalText(map.value(QLatin1String("name")));
    if (name && !name->isEmpty())
        return *name;
    if (fileName.isEmpty())
        return QStringLiteral("Imported Preset");
    if (fileName.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        return fileName.chopped(5);
    return fileName;
}

QList<QJsonObject> StImportService::extractPrompts(const QJsonObject& map)
{
    QList<QJsonObject> blocks;
    for (const QJsonValue& value : map.value(QLatin1String("prompts")).toArray()) {
        if (value.isObject())
            blocks.append(value.toObject());
    }
    return blocks;
}

// A preset may hold several order sets. The one with the highest `character_id` is used, and on a
// tie the earlier one: of ids 3, 7 and 7, the first 7. A missing id counts as 0.
QList<QJsonObject> StImportService::resolvePromptOrder(const QJsonObject& map)
{
    std::optional<QJsonObject> chosen;
    qint64 chosenId = 0;
    for (const QJsonValue& value : map.value(QLatin1String("prompt_order")).toArray()) {
        if (!value.isObject())
            continue;
        const QJsonObject set = value.toObject();
        const qint64 id = wholeOr(set.value(QLatin1String("character_id")), 0);
        // Testing `chosen` as well lets a first set with a negative id be picked.
        if (!chosen || id > chosenId) {
            chosen = set;
            chosenId = id;
        }
    }
    QList<QJsonObject> order;
    if (!chosen)
        return order;
    for (const QJsonValue& value : chosen->value(QLatin1String("order")).toArray()) {
        if (value.isObject())
            order.append(value.toObject());
    }
    return order;
}

// Applies the same filters as the loop in parsePreset, except that utility blocks are read too, so
// variables set there are available to the others.
void StImportService::collectSetvars(const QList<QJsonObject>& order,
    const QHash<QString, QJsonObject>& promptsById, QHash<QString, QString>& variables)
{
    for (const QJsonObject& entry : order) {
        const auto id = optionalText(entry.value(QLatin1String("identifier")));
        if (!id || !isEnabledEntry(entry) || !promptsById.contains(*id))
            continue;
        const QJsonObject block = promptsById.value(*id);
        if (block.value(QLatin1String("marker")).toBool(false))
            continue;
        const QString content
            = optionalText(block.value(QLatin1String("content"))).value_or(QString());
        auto matches = setVariable().globalMatch(content);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            // A later assignment overwrites an earlier one, so every reference gets the last value
            // in prompt order, even one that stands between the two.
            variables.insert(match.captured(1), match.captured(2));
        }
    }
}

std::optional<StEmbeddedSettings> StImportService::extractEmbeddedSettings(const QJsonObject& map)
{
    const StEmbeddedSettings settings { .temperature
        = asDouble(map.value(QLatin1String("temperature"))),
        .topP = asDouble(map.value(QLatin1String("top_p"))),
        .maxTokens = asInt(map.value(QLatin1String("openai_max_tokens"))) };
    // Keeps the promise that a settings value holds at least one field; parsePreset relies on it
    // when it adds its embeddedSettings remark.
    if (!settings.temperature && !settings.topP && !settings.maxTokens)
        return std::nullopt;
    return settings;
}

// Unlike wholeOr, cuts off a fraction: 300.7 gives 300. Text must be a whole decimal number, so
// "300" is read and "300.5" gives nothing, without an exception.
std::optional<qint64> StImportService::asInt(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::abs(number) > 9.0e18)
            return std::nullopt;
        return qint64(std::trunc(number));
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    return std::nullopt;
}

// Accepts numbers and numeric text such as " 0.7 ". Other text throws, while null, a boolean or a
// missing key just means the value is not set.
std::optional<double> StImportService::asDouble(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw ParseException(QStringLiteral("Invalid number: ") + value.toString());
        return number;
    }
    return std::nullopt;
}
