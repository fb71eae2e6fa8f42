/*
 * Serialises a character entity by hand into JSON text with a fixed key order, then gets two more
 * results from that text: the QJsonObject is parsed back from it and the hash is taken over it. A
 * change to the member list in toJsonText therefore reaches all three.
 */
#include "characterentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString CharacterEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("name"), OrderedJson::text(QJsonValue(m.name)) });
    members.append({ QStringLiteral("description"), OrderedJson::text(QJsonValue(m.description)) });
    members.append({ QStringLiteral("personality"), OrderedJson::text(QJsonValue(m.personality)) });
    members.append({ QStringLiteral("scenario"), OrderedJson::text(QJsonValue(m.scenario)) });
    members.append(
        { QStringLiteral("firstMessage"), OrderedJson::text(QJsonValue(m.firstMessage)) });
    members.append(
        { QStringLiteral("exampleDialogs"), OrderedJson::text(QJsonValue(m.exampleDialogs)) });
    members.append(
        { QStringLiteral("systemPrompt"), OrderedJson::text(QJsonValue(m.systemPrompt)) });
    members.append({ QStringLiteral("postHistoryInstructions"),
        OrderedJson::text(QJsonValue(m.postHistoryInstructions)) });
    members.append(
        { QStringLiteral("creatorNotes"), OrderedJson::text(QJsonValue(m.creatorNotes)) });
    members.append(
        { QStringLiteral("tags"), OrderedJson::text(QJsonArray::fromStringList(m.tags)) });
    // The test is whether the optional holds a value, not what the value is: a path set to an
    // empty string is still written.
    if (m.avatarPath)
        members.append(
            { QStringLiteral("avatarPath"), OrderedJson::text(QJsonValue((*m.avatarPath))) });
    // The source goes in as one JSON string, not as a nested object, so a reader has to parse it a
    // second time.
    if (m.sourceJson)
        members.append(
            { QStringLiteral("sourceJson"), OrderedJson::text(QJsonValue((*m.sourceJson))) });
    // A null QDateTime turns into an empty string here, so the key is present even when no time
    // was set.
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    members.append({ QStringLiteral("importedAt"),
        OrderedJson::text(QJsonValue(m.importedAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject CharacterEntity::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const CharacterEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
