/*
 * Represents a chat record as a value. Construction moves a Fields aggregate in, accessors expose
 * it by const reference, and the with methods return changed copies and leave the original alone.
 * The class stores what it is given: it looks up none of the ids and keeps no rule between fields,
 * so counts and times are as current as the caller makes them.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One conversation with one character.
class ChatEntity {
public:
    // Every field, for construction by name: ChatEntity({ .id = 1, ... }).
    struct Fields {
        // 0 is also the default, so a chat built without an id cannot be told apart from one given
        // 0.
        qint64 id = 0;
        qint64 characterId = 0;
        // These links use std::nullopt for none. A 0 here counts as a set value and is written to
        // the JSON.
        std::optional<qint64> personaId;
        std::optional<qint64> systemPromptId;
        std::optional<qint64> folderId;
        QString title;
        QDateTime createdAt;
        QDateTime updatedAt;
        // Absent is separate from a null QDateTime: std::nullopt leaves the key out, while a null
        // time is written as an empty string.
        std::optional<QDateTime> lastMessageAt;
        qint64 messageCount = 0;

        bool operator==(const Fields&) const = default;
    };

    ChatEntity() = default;
    explicit ChatEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const qint64& characterId() const { return m.characterId; }
    const std::optional<qint64>& personaId() const { return m.personaId; }
    const std::optional<qint64>& systemPromptId() const { return m.systemPromptId; }
    const std::optional<qint64>& folderId() const { return m.folderId; }
    const QString& title() const { return m.title; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& updatedAt() const { return m.updatedAt; }
    const std::optional<QDateTime>& lastMessageAt() const { return m.lastMessageAt; }
    const qint64& messageCount() const { return m.messageCount; }

    ChatEntity withId(qint64 value) const
    {
        ChatEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    ChatEntity withCharacterId(qint64 value) const
    {
        ChatEntity copy = *this;
        copy.m.characterId = std::move(value);
        return copy;
    }
    ChatEntity withPersonaId(std::optional<qint64> value) const
    {
        ChatEntity copy = *this;
        copy.m.personaId = std::move(value);
        return copy;
    }
    ChatEntity withSystemPromptId(std::optional<qint64> value) const
    {
        ChatEntity copy = *this;
        copy.m.systemPromptId = std::move(value);
        return copy;
    }
    // Passing std::nullopt gives a copy that is in no folder.
    ChatEntity withFolderId(std::optional<qint64> value) const
    {
        ChatEntity copy = *this;
        copy.m.folderId = std::move(value);
        return copy;
    }
    ChatEntity withTitle(QString value) const
    {
        ChatEntity copy = *this;
        copy.m.title = std::move(value);
        return copy;
    }
    ChatEntity withCreatedAt(QDateTime value) const
    {
        ChatEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    ChatEntity withUpdatedAt(QDateTime value) const
    {
        ChatEntity copy = *this;
        copy.m.updatedAt = std::move(value);
        return copy;
    }
    ChatEntity withLastMessageAt(std::optional<QDateTime> value) const
    {
        ChatEntity copy = *this;
        copy.m.lastMessageAt = std::move(value);
        return copy;
    }
    // Sets the number as given. Neither lastMessageAt nor updatedAt moves with it, so a caller
    // recording a new message sets those through their own with methods.
    ChatEntity withMessageCount(qint64 value) const
    {
        ChatEntity copy = *this;
        copy.m.messageCount = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const ChatEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    Fields m;
};

size_t qHash(const ChatEntity& entity, size_t seed = 0);
