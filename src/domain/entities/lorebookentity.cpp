/*
 * Serialises a lorebook to JSON text by appending its members one at a time, then reuses the text
 * for the QJsonObject and the hash. The append order fixes the key order of the text.
 */
#include "lorebookentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString LorebookEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("name"), OrderedJson::text(QJsonValue(m.name)) });
    members.append({ QStringLiteral("description"), OrderedJson::text(QJsonValue(m.description)) });
    // The settings from here to recursiveScanning are written unconditionally, so a false flag
    // shows up as false and not as a missing key.
    members.append({ QStringLiteral("isGlobal"), OrderedJson::text(QJsonValue(m.isGlobal)) });
    members.append({ QStringLiteral("scanDepth"), OrderedJson::text(QJsonValue(m.scanDepth)) });
    members.append({ QStringLiteral("tokenBudget"), OrderedJson::text(QJsonValue(m.tokenBudget)) });
    members.append({ QStringLiteral("ttl"), OrderedJson::text(QJsonValue(m.ttl)) });
    members.append({ QStringLiteral("recursiveScanning"),
        OrderedJson::text(QJsonValue(m.recursiveScanning)) });
    // The key follows characterId alone. isGlobal is not consulted, so the text can hold isGlobal
    // true and a character id together.
    if (m.characterId)
        members.append(
            { QStringLiteral("characterId"), OrderedJson::text(QJsonValue((*m.characterId))) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    members.append({ QStringLiteral("updatedAt"),
        OrderedJson::text(QJsonValue(m.updatedAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject LorebookEntity::toJson() const
{
    // QJsonDocument::fromJson takes UTF-8 bytes, hence the conversion from QString first.
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

size_t qHash(const LorebookEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
