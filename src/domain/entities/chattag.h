/*
 * Describes a chat tag as a value that holds no link to the chats carrying it. Its fields are set
 * together at construction and replaced singly through with methods, which can be chained because
 * each returns a full copy. Reading, comparing and serialising leave the tag unchanged.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A label the user puts on chats. `color` is a 32-bit ARGB value.
class ChatTag {
public:
    // Every field, for construction by name: ChatTag({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        QString name;
        // With full alpha the value passes the signed 32-bit limit: 0xFFFFFFFF is 4294967295.
        // std::nullopt means no colour.
        std::optional<qint64> color;
        // Tags built without an index share 0; nothing here makes indexes unique.
        qint64 sortIndex = 0;
        QDateTime createdAt;
        QDateTime updatedAt;

        bool operator==(const Fields&) const = default;
    };

    ChatTag() = default;
    explicit ChatTag(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const std::optional<qint64>& color() const { return m.color; }
    const qint64& sortIndex() const { return m.sortIndex; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& updatedAt() const { return m.updatedAt; }

    ChatTag withId(qint64 value) const
    {
        ChatTag copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    ChatTag withName(QString value) const
    {
        ChatTag copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    // Chained as tag.withColor(std::nullopt).withUpdatedAt(now), this gives a copy without a
    // colour and with a new time.
    ChatTag withColor(std::optional<qint64> value) const
    {
        ChatTag copy = *this;
        copy.m.color = std::move(value);
        return copy;
    }
    ChatTag withSortIndex(qint64 value) const
    {
        ChatTag copy = *this;
        copy.m.sortIndex = std::move(value);
        return copy;
    }
    ChatTag withCreatedAt(QDateTime value) const
    {
        ChatTag copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    ChatTag withUpdatedAt(QDateTime value) const
    {
        ChatTag copy = *this;
        copy.m.updatedAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const ChatTag&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    Fields m;
};

// The default seed allows a call with the entity alone; QHash and QSet pass a seed of their own.
size_t qHash(const ChatTag& entity, size_t seed = 0);
