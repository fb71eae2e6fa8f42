/*
 * Holds one alternative of a message as a value, read through getters and changed by with methods
 * that return a new copy. It names its message by messageId and its place by alternativeIndex.
 * MessageEntity keeps a list of these objects, and uses their equality and their JSON text when it
 * is compared or written itself.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One alternative text (a swipe) of a message.
class MessageAlternativeEntity {
public:
    // Every field, for construction by name: MessageAlternativeEntity({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        qint64 messageId = 0;
        // Plain data: uniqueness within a message is not checked here, so code that assigns
        // indexes has to see to it.
        qint64 alternativeIndex = 0;
        QString content;
        // Absent and empty are different states: they compare unequal, and only the absent one
        // drops its key from the JSON.
        std::optional<QString> thinkingContent;
        qint64 tokenCount = 0;
        QDateTime createdAt;

        // Needed by the entity's own defaulted comparison, which compares its single member of
        // this type. A new field joins the comparison by itself, but its type must support
        // equality or the operator is deleted.
        bool operator==(const Fields&) const = default;
    };

    MessageAlternativeEntity() = default;
    explicit MessageAlternativeEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const qint64& messageId() const { return m.messageId; }
    const qint64& alternativeIndex() const { return m.alternativeIndex; }
    const QString& content() const { return m.content; }
    const std::optional<QString>& thinkingContent() const { return m.thinkingContent; }
    const qint64& tokenCount() const { return m.tokenCount; }
    const QDateTime& createdAt() const { return m.createdAt; }

    MessageAlternativeEntity withId(qint64 value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    MessageAlternativeEntity withMessageId(qint64 value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.messageId = std::move(value);
        return copy;
    }
    MessageAlternativeEntity withAlternativeIndex(qint64 value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.alternativeIndex = std::move(value);
        return copy;
    }
    // Replaces the text only. The stored tokenCount is not recomputed, so a caller that changes
    // the text must also supply the count that goes with it.
    MessageAlternativeEntity withContent(QString value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.content = std::move(value);
        return copy;
    }
    // Pass std::nullopt to clear the value; passing an empty string stores a present, empty text
    // instead.
    MessageAlternativeEntity withThinkingContent(std::optional<QString> value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.thinkingContent = std::move(value);
        return copy;
    }
    MessageAlternativeEntity withTokenCount(qint64 value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.tokenCount = std::move(value);
        return copy;
    }
    MessageAlternativeEntity withCreatedAt(QDateTime value) const
    {
        MessageAlternativeEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const MessageAlternativeEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    Fields m;
};

// Lives beside the class, in the same namespace, so that QHash and QSet find it by
// argument-dependent lookup.
size_t qHash(const MessageAlternativeEntity& entity, size_t seed = 0);
