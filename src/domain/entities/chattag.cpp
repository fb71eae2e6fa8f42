/*
 * Builds a tag's JSON text with its keys in field order. toJson and qHash both start from that
 * text, so a key added or renamed in toJsonText changes them too.
 */
#include "chattag.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString ChatTag::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("name"), OrderedJson::text(QJsonValue(m.name)) });
    // The colour is written as a number, not as hex text: 0xFF336699 is 4281558681. A colour of 0
    // still gets its key.
    if (m.color)
        members.append({ QStringLiteral("color"), OrderedJson::text(QJsonValue((*m.color))) });
    members.append({ QStringLiteral("sortIndex"), OrderedJson::text(QJsonValue(m.sortIndex)) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    members.append({ QStringLiteral("updatedAt"),
        OrderedJson::text(QJsonValue(m.updatedAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject ChatTag::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const ChatTag& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
