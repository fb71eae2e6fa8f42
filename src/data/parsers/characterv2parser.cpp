/*
 * Reads character card JSON leniently into a CharacterParseResult, without storing anything.
 * parseV2 decodes the text, parseFromMap finds the object that holds the fields and builds the
 * character, and parseCharacterBook and parseBookEntry do the same for an embedded lorebook. The
 * small converters (toText, toTextList, toInt, toBool, position) absorb wrong types by converting
 * or falling back, so one odd field rarely loses a card. Only broken JSON, a root that is not an
 * object, a `spec` or `spec_version` of the wrong type, or a missing name gives an empty result.
 * The original text travels along in the character, and extractAlternateGreetings reads it again
 * later.
 */
#include "characterv2parser.h"

#include "core/utils/logger.h"
#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

const Logger logger("CharacterV2Parser");

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// A JSON number that holds a whole value, as JSON integers do once decoded.
bool isWhole(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The finite test is needed because infinity equals its own trunc(). 3.0 passes, 3.5 does not.
    return std::isfinite(number) && number == std::trunc(number);
}

// Null and missing are treated alike, but false, 0, an empty text and an empty list all count as
// given.
bool given(const QJsonValue& value)
{
    return !value.isNull() && !value.isUndefined();
}

// World-info files, the lorebook files most tools save, name some entry fields differently
// from a card's book (`key` for `keys`, `order` for `insertion_order`...). The card's name
// wins when an entry carries both.
QJsonValue either(const QJsonObject& map, const char* cardName, const char* worldInfoName)
{
    // A null `keys` gives way to `key`, but an empty `keys` list wins and hides it. With neither
    // present the result is undefined, which the converters turn into their fallback.
    const QJsonValue value = map.value(key(cardName));
    return given(value) ? value : map.value(key(worldInfoName));
}

qint64 truncated(double number)
{
    // Clamped first: converting a double outside the 64-bit range is undefined.
    constexpr double limit = 9.2e18;
    // The limit lies a little below 2^63 (about 9.22e18), so values in that narrow gap are also
    // raised to the maximum. Ordinary numbers lose their fraction toward zero: 3.9 gives 3, -3.9
    // gives -3.
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(number));
}

} // namespace

// Empty only for null or missing, so callers can tell "not there" from an empty text. Numbers,
// booleans, lists and objects are kept as their JSON text instead of being dropped.
std::optional<QString> CharacterV2Parser::toText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return OrderedJson::text(value);
}

// Order and duplicates are kept, blanks are not: [" elf ", "", null, "mage"] gives "elf" and
// "mage". Anything but a list, a single text included, gives an empty list.
QStringList CharacterV2Parser::toTextList(const QJsonValue& value)
{
    QStringList result;
    if (!value.isArray())
        return result;
    for (const QJsonValue& item : value.toArray()) {
        const QString text = toText(item).value_or(QString()).trimmed();
        if (!text.isEmpty())
            result.append(text);
    }
    return result;
}

// Numbers are truncated but texts must be whole: 3.7 gives 3 and " 12 " gives 12, while "3.7"
// gives the fallback. So do booleans, lists and null.
qint64 CharacterV2Parser::toInt(const QJsonValue& value, qint64 fallback)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? truncated(value.toDouble()) : fallback;
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? number : fallback;
    }
    return fallback;
}

bool CharacterV2Parser::toBool(const QJsonValue& value, bool fallback)
{
    if (value.isBool())
        return value.toBool();
    if (isWhole(value))
        return value.toDouble() != 0;
    // Any text is a decision, never a reason for the fallback: "TRUE" is true, while "1", "yes"
    // and an empty text are false.
    if (value.isString())
        return value.toString().toLower() == QLatin1String("true");
    return fallback;
}

QString CharacterV2Parser::string(const QJsonObject& map, const QString& name)
{
    return toText(map.value(name)).value_or(QString());
}

// A number is a world-info place: 0 is before the character's description, 1 after it, and the
// rest (around the author's note, beside the examples, at a depth in the chat) all come after
// the description too, so they land on the later of the two places entries have here.
QString CharacterV2Parser::position(const QJsonValue& value)
{
    // A text is passed on unchanged, even when it is neither of the two names used below.
    if (value.isString())
        return value.toString();
    if (isWhole(value))
        return value.toDouble() == 0 ? QStringLiteral("before_char") : QStringLiteral("after_char");
    return QStringLiteral("after_char");
}

std::optional<CharacterParseResult> CharacterV2Parser::parseV2(const QString& jsonText)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        logger.error(QStringLiteral("Failed to decode character JSON"), error.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        logger.warning(QStringLiteral("Character JSON root is not an object"));
        return std::nullopt;
    }
    return parseFromMap(document.object(), jsonText);
}

std::optional<CharacterParseResult> CharacterV2Parser::parseFromMap(
    const QJsonObject& map, const QString& rawJson)
{
    const QJsonValue spec = map.value(key("spec"));
    const QJsonValue specVersion = map.value(key("spec_version"));
    const auto textOrAbsent
        = [](const QJsonValue& v) { return v.isString() || v.isNull() || v.isUndefined(); };
    // A number is refused here, not converted: "spec_version": 2 rejects the whole card, while
    // "2.0" or no version at all goes on.
    if (!textOrAbsent(spec) || !textOrAbsent(specVersion)) {
        logger.error(QStringLiteral("Failed to parse character map"),
            QStringLiteral("spec and spec_version must be texts"));
        return std::nullopt;
    }

    const bool wrapped = spec.toString().toLower() == QLatin1String("chara_card_v2")
        || specVersion.toString() == QLatin1String("2.0") || map.contains(key("data"));
    const QJsonValue data = map.value(key("data"));
    // Falls back to the root when `data` is not an object, so a flat card that names the v2 spec
    // is still read. extractAlternateGreetings picks its object by the same rule; the two have to
    // agree.
    const QJsonObject card = wrapped && data.isObject() ? data.toObject() : map;

    const QString name = string(card, key("name"));
    if (name.isEmpty()) {
        logger.warning(QStringLiteral("Character card has no name — skipping"));
        return std::nullopt;
    }

    const QDateTime now = QDateTime::currentDateTime();
    // `sourceJson` keeps the whole text, including fields not taken over here.
    // extractAlternateGreetings depends on that.
    CharacterParseResult result { .character
        = CharacterEntity({
            .name = name,
            .description = string(card, key("description")),
            .personality = string(card, key("personality")),
            .scenario = string(card, key("scenario")),
            .firstMessage = string(card, key("first_mes")),
            .exampleDialogs = string(card, key("mes_example")),
            .systemPrompt = string(card, key("system_prompt")),
            .postHistoryInstructions = string(card, key("post_history_instructions")),
            .creatorNotes = string(card, key("creator_notes")),
            .tags = toTextList(card.value(key("tags"))),
            .sourceJson = rawJson,
            .createdAt = now,
            .importedAt = now,
        }),
        .characterBook = std::nullopt };
    // A book of any other type counts as no book and does not fail the card.
    const QJsonValue book = card.value(key("character_book"));
    if (book.isObject())
        result.characterBook = parseCharacterBook(book.toObject());
    return result;
}

ParsedCharacterBook CharacterV2Parser::parseCharacterBook(const QJsonObject& map)
{
    ParsedCharacterBook book;
    const QJsonValue entries = map.value(key("entries"));
    if (entries.isArray()) {
        for (const QJsonValue& item : entries.toArray()) {
            if (!item.isObject())
                continue;
            ParsedBookEntry entry = parseBookEntry(item.toObject());
            // Tested after toTextList has removed blank keys, so an entry whose only key is "  "
            // is dropped unless it is constant.
            if (entry.constant || !entry.keys.isEmpty())
                book.entries.append(std::move(entry));
        }
    }
    book.name = string(map, key("name"));
    book.description = string(map, key("description"));
    // The defaults serve for unreadable values as well as missing ones: a scan depth of "deep"
    // gives 2.
    book.scanDepth = toInt(map.value(key("scan_depth")), 2);
    book.tokenBudget = toInt(map.value(key("token_budget")), 2500);
    book.recursiveScanning = toBool(map.value(key("recursive_scanning")), false);
    return book;
}

ParsedBookEntry CharacterV2Parser::parseBookEntry(const QJsonObject& map)
{
    ParsedBookEntry entry;
    // `comment` is used only when `name` is null or missing; an empty `name` stays empty.
    entry.name = toText(map.value(key("name")))
                     .value_or(toText(map.value(key("comment"))).value_or(QString()));
    entry.keys = toTextList(either(map, "keys", "key"));
    entry.secondaryKeys = toTextList(either(map, "secondary_keys", "keysecondary"));
    entry.content = string(map, key("content"));
    const QJsonValue enabled = map.value(key("enabled"));
    // `enabled` wins when given; otherwise `disable` is read and inverted. {"disable": true} gives
    // false, and an entry with neither field is enabled.
    entry.isEnabled
        = given(enabled) ? toBool(enabled, true) : !toBool(map.value(key("disable")), false);
    entry.insertionOrder = toInt(either(map, "insertion_order", "order"), 100);
    entry.priority = toInt(map.value(key("priority")), 10);
    entry.caseSensitive = toBool(either(map, "case_sensitive", "caseSensitive"), false);
    entry.selective = toBool(map.value(key("selective")), false);
    entry.constant = toBool(map.value(key("constant")), false);
    entry.position = position(map.value(key("position")));
    return entry;
}

QStringList CharacterV2Parser::extractAlternateGreetings(const std::optional<QString>& sourceJson)
{
    if (!sourceJson || sourceJson->isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(sourceJson->toUtf8());
    // Covers unreadable text as well, since a failed parse leaves a null document that is not an
    // object.
    if (!document.isObject())
        return {};
    const QJsonObject root = document.object();
    const QJsonValue data = root.value(key("data"));
    const QJsonObject card = data.isObject() ? data.toObject() : root;
    return toTextList(card.value(key("alternate_greetings")));
}
