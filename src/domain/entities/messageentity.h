/*
 * Holds one chat message as a value, together with a list of its alternatives. The message carries
 * its own text, thinking text and token count next to the index of the active alternative, so it
 * can be read without loading the list. These parts are stored separately and nothing here keeps
 * them in step. Each with method returns a copy with one part replaced, and switching to another
 * alternative therefore takes several chained calls.
 */
#pragma once

#include "messagealternativeentity.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A message of a chat. `content` is the active alternative's text; `alternatives` is empty unless
// the caller loaded them.
class MessageEntity {
public:
    // Every field, for construction by name: MessageEntity({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        qint64 chatId = 0;
        // Free text without a check or a default, so it is empty until the caller sets it.
        QString role;
        QString content;
        std::optional<QString> thinkingContent;
        // Not tied to the length of the list below: index 2 with an empty list is an allowed
        // state, so check the list before using this for a lookup.
        qint64 activeAlternativeIndex = 0;
        qint64 tokenCount = 0;
        qint64 sortOrder = 0;
        QDateTime createdAt;
        // Takes part in equality. A message read with its alternatives is therefore unequal to the
        // same message read without them, and so counts as a separate key in a hash container.
        QList<MessageAlternativeEntity> alternatives;

        bool operator==(const Fields&) const = default;
    };

    MessageEntity() = default;
    explicit MessageEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const qint64& chatId() const { return m.chatId; }
    const QString& role() const { return m.role; }
    const QString& content() const { return m.content; }
    const std::optional<QString>& thinkingContent() const { return m.thinkingContent; }
    const qint64& activeAlternativeIndex() const { return m.activeAlternativeIndex; }
    const qint64& tokenCount() const { return m.tokenCount; }
    const qint64& sortOrder() const { return m.sortOrder; }
    const QDateTime& createdAt() const { return m.createdAt; }
    // An empty list does not prove that the message has no alternatives; it may only mean that
    // they were not loaded.
    const QList<MessageAlternativeEntity>& alternatives() const { return m.alternatives; }

    MessageEntity withId(qint64 value) const
    {
        MessageEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    MessageEntity withChatId(qint64 value) const
    {
        MessageEntity copy = *this;
        copy.m.chatId = std::move(value);
        return copy;
    }
    MessageEntity withRole(QString value) const
    {
        MessageEntity copy = *this;
        copy.m.role = std::move(value);
        return copy;
    }
    MessageEntity withContent(QString value) const
    {
        MessageEntity copy = *this;
        copy.m.content = std::move(value);
        return copy;
    }
    MessageEntity withThinkingContent(std::optional<QString> value) const
    {
        MessageEntity copy = *this;
        copy.m.thinkingContent = std::move(value);
        return copy;
    }
    // Moves the index only. To switch from alternative 0 to 1, also chain withContent,
    // withThinkingContent and withTokenCount with the values of alternative 1, or the message
    // keeps showing the text of 0.
    MessageEntity withActiveAlternativeIndex(qint64 value) const
    {
        MessageEntity copy = *this;
        copy.m.activeAlternativeIndex = std::move(value);
        return copy;
    }
    MessageEntity withTokenCount(qint64 value) const
    {
        MessageEntity copy = *this;
        copy.m.tokenCount = std::move(value);
        return copy;
    }
    MessageEntity withSortOrder(qint64 value) const
    {
        MessageEntity copy = *this;
        copy.m.sortOrder = std::move(value);
        return copy;
    }
    MessageEntity withCreatedAt(QDateTime value) const
    {
        MessageEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    // Stores the list as given. It does not compare the items' messageId with this message, sort
    // them or refresh content from the active one.
    MessageEntity withAlternatives(QList<MessageAlternativeEntity> value) const
    {
        MessageEntity copy = *this;
        copy.m.alternatives = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const MessageEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    // Holds the alternatives by value, so copying or destroying a message needs no separate
    // clean-up.
    Fields m;
};

size_t qHash(const MessageEntity& entity, size_t seed = 0);
