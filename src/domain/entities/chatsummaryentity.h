/*
 * Carries the summary kept for a chat together with how far summarising has got. It is built from
 * an aggregate, read through const references and changed by copying, so an object a caller holds
 * is untouched by the with methods. Progress is spread over three independent fields, and the
 * class neither advances nor compares them; callers keep them in step.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The running summary of a chat's older messages.
class ChatSummaryEntity {
public:
    // Every field, for construction by name: ChatSummaryEntity({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        qint64 chatId = 0;
        QString content;
        // Off by default: a summary built without naming this field is disabled.
        bool enabled = false;
        // Unset is distinct from 0, which counts as a position and gets its JSON key.
        std::optional<qint64> lastSummarizedSortOrder;
        qint64 summarizedMessageCount = 0;
        std::optional<QDateTime> lastSummarizedAt;
        QDateTime createdAt;
        QDateTime updatedAt;

        // A difference in progress or timestamps alone makes two summaries unequal, even when
        // their content is the same.
        bool operator==(const Fields&) const = default;
    };

    ChatSummaryEntity() = default;
    explicit ChatSummaryEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const qint64& chatId() const { return m.chatId; }
    const QString& content() const { return m.content; }
    const bool& enabled() const { return m.enabled; }
    const std::optional<qint64>& lastSummarizedSortOrder() const
    {
        return m.lastSummarizedSortOrder;
    }
    const qint64& summarizedMessageCount() const { return m.summarizedMessageCount; }
    const std::optional<QDateTime>& lastSummarizedAt() const { return m.lastSummarizedAt; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& updatedAt() const { return m.updatedAt; }

    ChatSummaryEntity withId(qint64 value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    ChatSummaryEntity withChatId(qint64 value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.chatId = std::move(value);
        return copy;
    }
    // Replaces the text only. The sort order, the count and updatedAt keep their old values until
    // their own with methods are called on the result.
    ChatSummaryEntity withContent(QString value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.content = std::move(value);
        return copy;
    }
    ChatSummaryEntity withEnabled(bool value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.enabled = std::move(value);
        return copy;
    }
    // Passing std::nullopt clears the marker; lastSummarizedAt and the count are not reset with
    // it.
    ChatSummaryEntity withLastSummarizedSortOrder(std::optional<qint64> value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.lastSummarizedSortOrder = std::move(value);
        return copy;
    }
    ChatSummaryEntity withSummarizedMessageCount(qint64 value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.summarizedMessageCount = std::move(value);
        return copy;
    }
    ChatSummaryEntity withLastSummarizedAt(std::optional<QDateTime> value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.lastSummarizedAt = std::move(value);
        return copy;
    }
    ChatSummaryEntity withCreatedAt(QDateTime value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    ChatSummaryEntity withUpdatedAt(QDateTime value) const
    {
        ChatSummaryEntity copy = *this;
        copy.m.updatedAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const ChatSummaryEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    // Parsed back from toJsonText, so each call pays for both writing and reading the JSON.
    QJsonObject toJson() const;

private:
    Fields m;
};

size_t qHash(const ChatSummaryEntity& entity, size_t seed = 0);
