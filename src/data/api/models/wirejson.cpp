/*
 * Checks the type of a JSON value before converting it, because Qt's own conversions silently turn
 * a wrong type into an empty default. Typed reads get their value from present(), which folds
 * missing and null into none. The required string, integer and array reads build on their optional
 * twins, so a wrong type already throws there and only none is left for them to reject.
 */
#include "wirejson.h"

#include "data/api/models/wireformatexception.h"

namespace WireJson {

namespace {

[[noreturn]] void fail(QLatin1StringView key, const char* expected)
{
    throw WireFormatException(
        QStringLiteral("Expected %1 under \"%2\"").arg(QLatin1String(expected), key));
}

// The value under `key`, or none when it is missing or null.
std::optional<QJsonValue> present(const QJsonObject& object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

} // namespace

QString requiredString(const QJsonObject& object, QLatin1StringView key)
{
    if (auto value = optionalString(object, key))
        return *value;
    fail(key, "a string");
}

qint64 requiredInteger(const QJsonObject& object, QLatin1StringView key)
{
    if (auto value = optionalInteger(object, key))
        return *value;
    fail(key, "a number");
}

QJsonObject requiredObject(const QJsonObject& object, QLatin1StringView key)
{
    const std::optional<QJsonValue> value = present(object, key);
    // There is no optional twin for objects, so none and a wrong type are rejected together here.
    if (!value || !value->isObject())
        fail(key, "an object");
    return value->toObject();
}

QJsonArray requiredArray(const QJsonObject& object, QLatin1StringView key)
{
    if (auto value = optionalArray(object, key))
        return *value;
    fail(key, "an array");
}

std::optional<QString> optionalString(const QJsonObject& object, QLatin1StringView key)
{
    const std::optional<QJsonValue> value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        fail(key, "a string");
    return value->toString();
}

std::optional<qint64> optionalInteger(const QJsonObject& object, QLatin1StringView key)
{
    const std::optional<QJsonValue> value = present(object, key);
    if (!value)
        return std::nullopt;
    // Qt reports every JSON number as a double, so 12 passes here while the string "12" throws.
    if (!value->isDouble())
        fail(key, "a number");
    // A cast truncates toward zero, as the protocol's integers written as 1.9 are meant.
    return static_cast<qint64>(value->toDouble());
}

std::optional<QJsonArray> optionalArray(const QJsonObject& object, QLatin1StringView key)
{
    const std::optional<QJsonValue> value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        fail(key, "an array");
    return value->toArray();
}

QList<QJsonObject> objects(const QJsonArray& array, QLatin1StringView key)
{
    QList<QJsonObject> result;
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One element of another type fails the whole list; the key serves only to name the place
        // in the message.
        if (!element.isObject())
            fail(key, "objects");
        result.append(element.toObject());
    }
    return result;
}

QJsonObject normalizeReasoningFields(const QJsonObject& object)
{
    static const QLatin1StringView target("reasoning_content");
    if (object.contains(target))
        return object;
    for (const QLatin1StringView alias : { QLatin1StringView("thinking"),
             QLatin1StringView("reasoning"), QLatin1StringView("thought") }) {
        // The order of the aliases decides: with "reasoning" set to "a" and "thought" set to "b",
        // "a" is copied.
        const auto found = object.constFind(alias);
        if (found != object.constEnd()) {
            // The caller's object stays as it was, and the copy keeps the alias next to the new
            // key.
            QJsonObject copy = object;
            copy.insert(target, found.value());
            return copy;
        }
    }
    return object;
}

} // namespace WireJson
