/*
 * Writes a message, with its loaded alternatives nested inside, as ordered JSON text. The nested
 * part is built from each alternative's own toJsonText, so both levels keep their field order, and
 * toJson and qHash then work from the combined text.
 */
#include "messageentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Gathers the finished text of each alternative in list order and joins the pieces as one array.
// Going through QJsonArray instead would sort the keys inside each item.
QString alternativesJsonText(const QList<MessageAlternativeEntity>& alternatives)
{
    QStringList items;
    for (const MessageAlternativeEntity& alternative : alternatives)
        items << alternative.toJsonText();
    return OrderedJson::array(items);
}

} // namespace

QString MessageEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("chatId"), OrderedJson::text(QJsonValue(m.chatId)) });
    members.append({ QStringLiteral("role"), OrderedJson::text(QJsonValue(m.role)) });
    members.append({ QStringLiteral("content"), OrderedJson::text(QJsonValue(m.content)) });
    if (m.thinkingContent)
        members.append({ QStringLiteral("thinkingContent"),
            OrderedJson::text(QJsonValue((*m.thinkingContent))) });
    members.append({ QStringLiteral("activeAlternativeIndex"),
        OrderedJson::text(QJsonValue(m.activeAlternativeIndex)) });
    members.append({ QStringLiteral("tokenCount"), OrderedJson::text(QJsonValue(m.tokenCount)) });
    members.append({ QStringLiteral("sortOrder"), OrderedJson::text(QJsonValue(m.sortOrder)) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    // Passed on without OrderedJson::text because it is already JSON; wrapping it as a string
    // value would turn the array into quoted text. The key is written even when no alternatives
    // are loaded.
    members.append({ QStringLiteral("alternatives"), alternativesJsonText(m.alternatives) });
    return OrderedJson::object(members);
}

QJsonObject MessageEntity::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

// Covers the alternatives too, so the work grows with their number and length on each call.
size_t qHash(const MessageEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
