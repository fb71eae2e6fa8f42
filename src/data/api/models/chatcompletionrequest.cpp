/*
 * Builds a chat request body in two steps: toJson() makes a map, and encode() writes such a map as
 * text with its keys in a fixed order. The order has to be applied while writing, because
 * QJsonObject keeps its keys sorted by name. orderedObject does this for the body and, through
 * messagesValue, for each message.
 */
#include "chatcompletionrequest.h"

#include "core/utils/orderedjson.h"

#include <QJsonArray>

#include <functional>

namespace {

// Known keys first, in their order; anything else after them.
QString orderedObject(const QJsonObject& object, const QStringList& order,
    const std::function<QString(const QString&, const QJsonValue&)>& encodeValue)
{
    QList<std::pair<QString, QString>> members;
    members.reserve(object.size());
    for (const QString& key : order) {
        const auto found = object.constFind(key);
        if (found != object.constEnd())
            members.append({ key, encodeValue(key, found.value()) });
    }
    // Unlisted keys follow in the object's own order, so none is lost: content, name and role with
    // the order role, content come out as role, content, name.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!order.contains(it.key()))
            members.append({ it.key(), encodeValue(it.key(), it.value()) });
    }
    return OrderedJson::object(members);
}

// Ignores the key, which is there only to fit the callback; values inside a message get no key
// order of their own.
QString plainValue(const QString&, const QJsonValue& value)
{
    return OrderedJson::text(value);
}

QString messagesValue(const QJsonValue& value)
{
    // Anything but an array is written as it stands, and so is an array item that is not an
    // object.
    if (!value.isArray())
        return OrderedJson::text(value);
    static const QStringList messageOrder { QStringLiteral("role"), QStringLiteral("content") };
    QStringList items;
    for (const QJsonValue& message : value.toArray()) {
        items << (message.isObject() ? orderedObject(message.toObject(), messageOrder, plainValue)
                                     : OrderedJson::text(message));
    }
    return OrderedJson::array(items);
}

} // namespace

QJsonObject ChatCompletionRequest::toJson() const
{
    QJsonArray encodedMessages;
    for (const ChatMessage& message : messages)
        encodedMessages.append(message.toJson());
    QJsonObject body {
        { QStringLiteral("model"), model },
        { QStringLiteral("messages"), encodedMessages },
        { QStringLiteral("temperature"), temperature },
        { QStringLiteral("max_tokens"), maxTokens },
        { QStringLiteral("stream"), stream },
    };
    // An unset option is left out of the map rather than written as null; a set one is written
    // even when it is 0 or false.
    if (topP)
        body.insert(QStringLiteral("top_p"), *topP);
    if (includeReasoning)
        body.insert(QStringLiteral("include_reasoning"), *includeReasoning);
    return body;
}

QByteArray ChatCompletionRequest::encode(const QJsonObject& body)
{
    static const QStringList order { QStringLiteral("model"), QStringLiteral("messages"),
        QStringLiteral("temperature"), QStringLiteral("top_p"), QStringLiteral("max_tokens"),
        QStringLiteral("stream"), QStringLiteral("include_reasoning") };
    const auto encodeValue = [](const QString& key, const QJsonValue& value) {
        return key == QLatin1String("messages") ? messagesValue(value) : OrderedJson::text(value);
    };
    return orderedObject(body, order, encodeValue).toUtf8();
}
