/*
 * Writes a message alternative as JSON text with its keys in a fixed order, then reuses that text
 * for the object form and for the hash.
 */
#include "messagealternativeentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString MessageAlternativeEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("messageId"), OrderedJson::text(QJsonValue(m.messageId)) });
    members.append(
        { QStringLiteral("alternativeIndex"), OrderedJson::text(QJsonValue(m.alternativeIndex)) });
    members.append({ QStringLiteral("content"), OrderedJson::text(QJsonValue(m.content)) });
    // An absent value leaves the key out altogether, while a present but empty string still writes
    // it, so a reader can tell the two apart.
    if (m.thinkingContent)
        members.append({ QStringLiteral("thinkingContent"),
            OrderedJson::text(QJsonValue((*m.thinkingContent))) });
    members.append({ QStringLiteral("tokenCount"), OrderedJson::text(QJsonValue(m.tokenCount)) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

// Parsing the finished text keeps the two JSON forms from drifting apart, at the cost of a full
// write and parse per call.
QJsonObject MessageAlternativeEntity::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const MessageAlternativeEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
