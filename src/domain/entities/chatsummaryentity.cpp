/*
 * Encodes a chat summary as JSON text in field order, and gets both the QJsonObject and the hash
 * from that text. Required members are appended unconditionally, optional ones when set.
 */
#include "chatsummaryentity.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>
#include <QJsonDocument>

QString ChatSummaryEntity::toJsonText() const
{
    QList<std::pair<QString, QString>> members;
    members.append({ QStringLiteral("id"), OrderedJson::text(QJsonValue(m.id)) });
    members.append({ QStringLiteral("chatId"), OrderedJson::text(QJsonValue(m.chatId)) });
    members.append({ QStringLiteral("content"), OrderedJson::text(QJsonValue(m.content)) });
    members.append({ QStringLiteral("enabled"), OrderedJson::text(QJsonValue(m.enabled)) });
    // This marker and lastSummarizedAt are tested separately, so the text can hold one without the
    // other. A marker of 0 is written, because the test asks whether a value exists, not whether
    // it is nonzero.
    if (m.lastSummarizedSortOrder)
        members.append({ QStringLiteral("lastSummarizedSortOrder"),
            OrderedJson::text(QJsonValue((*m.lastSummarizedSortOrder))) });
    members.append({ QStringLiteral("summarizedMessageCount"),
        OrderedJson::text(QJsonValue(m.summarizedMessageCount)) });
    if (m.lastSummarizedAt)
        members.append({ QStringLiteral("lastSummarizedAt"),
            OrderedJson::text(QJsonValue((*m.lastSummarizedAt).toString(Qt::ISODateWithMs))) });
    members.append({ QStringLiteral("createdAt"),
        OrderedJson::text(QJsonValue(m.createdAt.toString(Qt::ISODateWithMs))) });
    members.append({ QStringLiteral("updatedAt"),
        OrderedJson::text(QJsonValue(m.updatedAt.toString(Qt::ISODateWithMs))) });
    return OrderedJson::object(members);
}

QJsonObject ChatSummaryEntity::toJson() const
{
    return QJsonDocument::fromJson(toJsonText().toUtf8()).object();
}

// Each call serialises the full summary, content included, before hashing. The inner qHash
// resolves to Qt's QString overload, so this does not recurse.
size_t qHash(const ChatSummaryEntity& entity, size_t seed)
{
    // Equal entities have equal JSON forms, which is all a hash needs.
    return qHash(entity.toJsonText(), seed);
}
