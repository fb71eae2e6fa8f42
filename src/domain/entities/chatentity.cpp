/*
 * Writes a chat as ordered JSON text and derives its QJsonObject and hash from that text. Members
 * are collected as pairs of key and encoded value, so the order of the append calls is the order
 * handed to OrderedJson::object.
 */
#include "chatentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString ChatEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("characterId"), OrderedJson::text(QJsonValue(m.characterId)) });
    // Each of the three optional ids is tested on its own. With personaId 4 and the other two
    // unset, the keys begin id, characterId, personaId, title.
    if (m.personaId)
        members.append(
            { QStringLiteral("personaId"), OrderedJson::text(QJsonValue((*m.personaId))) });
    if (m.systemPromptId)
        members.append({ QStringLiteral("systemPromptId"),
            OrderedJson::text(QJsonValue((*m.systemPromptId))) });
    if (m.folderId)
        members.append(
            { QStringLiteral("folderId"), OrderedJson::text(QJsonValue((*m.folderId))) });
    members.append({ QStringLiteral("title"), OrderedJson::text(QJsonValue(m.title)) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    members.append({ QStringLiteral("updatedAt"),
        OrderedJson::text(QJsonValue(m.updatedAt.toString(Qt::ISODateWithMs))) });
    if (m.lastMessageAt)
        members.append({ QStringLiteral("lastMessageAt"),
            OrderedJson::text(QJsonValue((*m.lastMessageAt).toString(Qt::ISODateWithMs))) });
    members.append(
        { QStringLiteral("messageCount"), OrderedJson::text(QJsonValue(m.messageCount)) });
    return OrderedJson::object(members);
}

QJsonObject ChatEntity::toJson() const
{
    // Parsing the text means one member list serves both forms. QJsonObject sorts its keys, so
    // field order survives only in the text; object() gives an empty object if parsing fails.
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const ChatEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
