/*
 * Writes a persona as ordered JSON text, from which toJson and qHash are then derived.
 */
#include "personaentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString PersonaEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("name"), OrderedJson::text(QJsonValue(m.name)) });
    members.append({ QStringLiteral("description"), OrderedJson::text(QJsonValue(m.description)) });
    // Testing the optional first is required, since dereferencing an empty one is undefined.
    // Without a path the output goes straight from description to isDefault.
    if (m.avatarPath)
        members.append(
            { QStringLiteral("avatarPath"), OrderedJson::text(QJsonValue((*m.avatarPath))) });
    members.append({ QStringLiteral("isDefault"), OrderedJson::text(QJsonValue(m.isDefault)) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject PersonaEntity::toJson() const
{
    // JSON text is parsed as UTF-8, hence the conversion from QString. Text that failed to parse
    // would give an empty object rather than an error.
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const PersonaEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
