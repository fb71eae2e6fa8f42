/*
 * Stores the options as JSON with their keys in field order and reads them back. Option texts pass
 * through unchecked in both directions; an unknown one is dealt with only when the prompt is
 * built.
 */
#include "paprikaconfig.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString PaprikaConfig::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("type"), OrderedJson::text(QJsonValue(m.type)) });
    members.append({ QStringLiteral("narration"), OrderedJson::text(QJsonValue(m.narration)) });
    members.append({ QStringLiteral("tense"), OrderedJson::text(QJsonValue(m.tense)) });
    members.append({ QStringLiteral("length"), OrderedJson::text(QJsonValue(m.length)) });
    members.append({ QStringLiteral("pov"), OrderedJson::text(QJsonValue(m.pov)) });
    members.append({ QStringLiteral("content"), OrderedJson::text(QJsonValue(m.content)) });
    return OrderedJson::object(members);
}

QJsonObject PaprikaConfig::toJson() const
{
    // Parsing the text form keeps one list of keys for both forms; the object itself does not keep
    // the field order.
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const PaprikaConfig& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}

PaprikaConfig PaprikaConfig::fromJson(const QJsonObject& json)
{
    const auto option = [&json](const char* key, const char* fallback) {
        const QJsonValue value = json.value(QLatin1String(key));
        // An empty or unknown string is kept as given; only a missing key or a value of another
        // type takes the fallback.
        return value.isString() ? value.toString() : QString::fromLatin1(fallback);
    };
    Fields fields;
    fields.type = option("type", "game_master");
    fields.narration = option("narration", "third");
    fields.tense = option("tense", "past");
    fields.length = option("length", "flexible");
    fields.pov = option("pov", "omniscient");
    // toJsonText always writes this key, so the fallback concerns only objects from elsewhere or
    // without it.
    fields.content = option("content", "nsfw");
    return PaprikaConfig(fields);
}
