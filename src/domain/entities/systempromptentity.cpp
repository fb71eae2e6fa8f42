/*
 * Writes a system prompt as ordered JSON text and builds the object form and the hash on it. The
 * two built-in configurations stay out of the text, and so out of all three results.
 */
#include "systempromptentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString SystemPromptEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("name"), OrderedJson::text(QJsonValue(m.name)) });
    // The enum goes out by name rather than by number, so reordering its values does not alter the
    // JSON.
    members.append(
        { QStringLiteral("type"), OrderedJson::text(QJsonValue(systemPromptTypeName(m.type))) });
    members.append({ QStringLiteral("preHistoryContent"),
        OrderedJson::text(QJsonValue(m.preHistoryContent)) });
    members.append({ QStringLiteral("postHistoryContent"),
        OrderedJson::text(QJsonValue(m.postHistoryContent)) });
    if (m.sourceFile)
        members.append(
            { QStringLiteral("sourceFile"), OrderedJson::text(QJsonValue((*m.sourceFile))) });
    members.append({ QStringLiteral("isDefault"), OrderedJson::text(QJsonValue(m.isDefault)) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    // Both times are part of the text, so two prompts that differ only in updatedAt by a
    // millisecond already have different JSON.
    members.append({ QStringLiteral("updatedAt"),
        OrderedJson::text(QJsonValue(m.updatedAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject SystemPromptEntity::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

// Prompts that differ only in a configuration get the same hash but compare unequal. That is
// allowed: a hash container settles such a collision with operator==.
size_t qHash(const SystemPromptEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
