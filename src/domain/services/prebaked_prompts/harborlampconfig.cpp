/*
 * Writes the options as JSON and reads them back leniently. The ordered text is the base form: the
 * JSON object and the hash are both derived from it, so a new field has to be added to the writer
 * and to fromJson or it is lost when stored.
 */
#include "harborlampconfig.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString HarborLampConfig::toJsonText() const
{
    // A list of pairs keeps the field order, which a QJsonObject would replace by sorted keys.
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("sfwMode"), OrderedJson::text(QJsonValue(m.sfwMode)) });
    members.append({ QStringLiteral("sexualContent"),
        OrderedJson::text(QJsonValue(contentToggleStateName(m.sexualContent))) });
    members.append({ QStringLiteral("violenceHorrorGore"),
        OrderedJson::text(QJsonValue(contentToggleStateName(m.violenceHorrorGore))) });
    members.append({ QStringLiteral("immoralIllicit"),
        OrderedJson::text(QJsonValue(contentToggleStateName(m.immoralIllicit))) });
    members.append({ QStringLiteral("explicitLanguage"),
        OrderedJson::text(QJsonValue(contentToggleStateName(m.explicitLanguage))) });
    return OrderedJson::object(members);
}

// Parses the text form again, so the two forms cannot differ in keys or values.
QJsonObject HarborLampConfig::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const HarborLampConfig& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}

HarborLampConfig HarborLampConfig::fromJson(const QJsonObject& json)
{
    const Fields defaults;
    const auto toggle = [&json](const char* key, ContentToggleState fallback) {
        const QJsonValue value = json.value(QLatin1String(key));
        // A missing or non-string value takes the default, but an unknown string reads as allowed,
        // even where the default is encouraged.
        return value.isString() ? contentToggleStateFromName(value.toString()) : fallback;
    };
    Fields fields;
    fields.sfwMode = json.value(QLatin1String("sfwMode")).toBool(defaults.sfwMode);
    fields.sexualContent = toggle("sexualContent", defaults.sexualContent);
    fields.violenceHorrorGore = toggle("violenceHorrorGore", defaults.violenceHorrorGore);
    fields.immoralIllicit = toggle("immoralIllicit", defaults.immoralIllicit);
    fields.explicitLanguage = toggle("explicitLanguage", defaults.explicitLanguage);
    return HarborLampConfig(fields);
}
