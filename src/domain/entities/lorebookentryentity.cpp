/*
 * Builds the JSON text of a lorebook entry and derives the other results from it: toJson parses
 * that text and qHash hashes it. A change to what toJsonText writes therefore reaches all three.
 */
#include "lorebookentryentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString LorebookEntryEntity::toJsonText() const
{
    // Append order is the order of the keys in the output. A list of pairs keeps it, where a
    // QJsonObject would sort the names. A new field shows up in the JSON only once it is appended
    // here.
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("lorebookId"), OrderedJson::text(QJsonValue(m.lorebookId)) });
    members.append({ QStringLiteral("name"), OrderedJson::text(QJsonValue(m.name)) });
    // The list becomes a JSON array in its own order; an entry without keys still gets the member,
    // with an empty array.
    members.append(
        { QStringLiteral("keys"), OrderedJson::text(QJsonArray::fromStringList(m.keys)) });
    members.append({ QStringLiteral("secondaryKeys"),
        OrderedJson::text(QJsonArray::fromStringList(m.secondaryKeys)) });
    members.append({ QStringLiteral("content"), OrderedJson::text(QJsonValue(m.content)) });
    members.append({ QStringLiteral("isEnabled"), OrderedJson::text(QJsonValue(m.isEnabled)) });
    members.append(
        { QStringLiteral("insertionOrder"), OrderedJson::text(QJsonValue(m.insertionOrder)) });
    members.append({ QStringLiteral("priority"), OrderedJson::text(QJsonValue(m.priority)) });
    members.append(
        { QStringLiteral("caseSensitive"), OrderedJson::text(QJsonValue(m.caseSensitive)) });
    members.append({ QStringLiteral("selective"), OrderedJson::text(QJsonValue(m.selective)) });
    members.append({ QStringLiteral("constant"), OrderedJson::text(QJsonValue(m.constant)) });
    members.append({ QStringLiteral("position"), OrderedJson::text(QJsonValue(m.position)) });
    // JSON has no date type, so the time is written as text with milliseconds, such as
    // 2024-01-02T03:04:05.006Z for a UTC time. An invalid date gives an empty string.
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject LorebookEntryEntity::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const LorebookEntryEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
