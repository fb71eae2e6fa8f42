/*
 * Turns a saved API configuration into a JSON object of strings and back. Reading is strict: a
 * field that is absent or not text, or a date that does not parse, throws ValueTypeError, so no
 * half-filled preset is returned.
 */
#include "apipresetdata.h"

#include "core/errors/valueerrors.h"

namespace {

QString requireString(const QJsonObject& json, const QString& name)
{
    const QJsonValue value = json.value(name);
    if (!value.isString())
        throw ValueTypeError(
            QStringLiteral("A saved API configuration has no text \"%1\"").arg(name));
    return value.toString();
}

} // namespace

QString ApiPresetData::storageKeyFor(const QString& id)
{
    return QStringLiteral("api_preset_key_") + id;
}

QJsonObject ApiPresetData::toJson() const
{
    // The date text carries milliseconds but no UTC offset, so fromJson reads it as local time.
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("name"), name },
        { QStringLiteral("baseUrl"), baseUrl },
        { QStringLiteral("model"), model },
        { QStringLiteral("apiKeyStorageKey"), apiKeyStorageKey },
        { QStringLiteral("createdAt"), createdAt.toLocalTime().toString(Qt::ISODateWithMs) },
    };
}

ApiPresetData ApiPresetData::fromJson(const QJsonObject& json)
{
    // Initializers run in declaration order, so with several bad fields the error names the first.
    ApiPresetData preset {
        .id = requireString(json, QStringLiteral("id")),
        .name = requireString(json, QStringLiteral("name")),
        .baseUrl = requireString(json, QStringLiteral("baseUrl")),
        .model = requireString(json, QStringLiteral("model")),
        .apiKeyStorageKey = requireString(json, QStringLiteral("apiKeyStorageKey")),
        .createdAt = QDateTime::fromString(
            requireString(json, QStringLiteral("createdAt")), Qt::ISODateWithMs),
    };
    // fromString() reports bad text through an invalid date, not an exception.
    if (!preset.createdAt.isValid())
        throw ValueTypeError(QStringLiteral("A saved API configuration has an unreadable date"));
    return preset;
}
