#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// Typed reads of the provider's JSON. "Required" reads throw WireFormatException when the key is
// missing, null or of another type; "optional" reads give none for a missing or null key and
// still throw for another type. Numbers where an integer is expected are truncated toward zero.
namespace WireJson {

QString requiredString(const QJsonObject& object, QLatin1StringView key);
qint64 requiredInteger(const QJsonObject& object, QLatin1StringView key);
QJsonObject requiredObject(const QJsonObject& object, QLatin1StringView key);
QJsonArray requiredArray(const QJsonObject& object, QLatin1StringView key);

std::optional<QString> optionalString(const QJsonObject& object, QLatin1StringView key);
std::optional<qint64> optionalInteger(const QJsonObject& object, QLatin1StringView key);
std::optional<QJsonArray> optionalArray(const QJsonObject& object, QLatin1StringView key);

// Each element must be an object.
QList<QJsonObject> objects(const QJsonArray& array, QLatin1StringView key);

// Providers name the model's reasoning differently. The object is returned with the first of
// "thinking", "reasoning", "thought" copied to "reasoning_content", unless that key is there
// already (even as null).
QJsonObject normalizeReasoningFields(const QJsonObject& object);

} // namespace WireJson
