/*
 * Models a chat folder as a value type whose data lives in one aggregate, filled at construction
 * and replaced field by field through copies. Nesting is expressed by the parent's id alone, so
 * the class holds no pointers to other folders and knows nothing of its children. Two folders are
 * equal when their aggregates match, timestamps included.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A folder that chats are filed in. `color` is a 32-bit ARGB value.
class ChatFolder {
public:
    // Every field, for construction by name: ChatFolder({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        QString name;
        // Unset means the folder has no parent. The id is stored as given, without looking the
        // parent up.
        std::optional<qint64> parentFolderId;
        qint64 sortIndex = 0;
        // An opaque colour does not fit a signed 32-bit integer: 0xFF000000 is 4278190080, above
        // 2147483647. Unset differs from 0, which is a stored value.
        std::optional<qint64> color;
        QDateTime createdAt;
        QDateTime updatedAt;

        bool operator==(const Fields&) const = default;
    };

    ChatFolder() = default;
    explicit ChatFolder(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const std::optional<qint64>& parentFolderId() const { return m.parentFolderId; }
    const qint64& sortIndex() const { return m.sortIndex; }
    const std::optional<qint64>& color() const { return m.color; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& updatedAt() const { return m.updatedAt; }

    ChatFolder withId(qint64 value) const
    {
        ChatFolder copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    ChatFolder withName(QString value) const
    {
        ChatFolder copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    ChatFolder withParentFolderId(std::optional<qint64> value) const
    {
        ChatFolder copy = *this;
        copy.m.parentFolderId = std::move(value);
        return copy;
    }
    ChatFolder withSortIndex(qint64 value) const
    {
        ChatFolder copy = *this;
        copy.m.sortIndex = std::move(value);
        return copy;
    }
    ChatFolder withColor(std::optional<qint64> value) const
    {
        ChatFolder copy = *this;
        copy.m.color = std::move(value);
        return copy;
    }
    ChatFolder withCreatedAt(QDateTime value) const
    {
        ChatFolder copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    // Call this alongside the other with methods when the time should change, since withName and
    // the rest carry updatedAt over as it was.
    ChatFolder withUpdatedAt(QDateTime value) const
    {
        ChatFolder copy = *this;
        copy.m.updatedAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const ChatFolder&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    // A QJsonObject keeps its keys sorted by name, so use toJsonText where field order matters.
    QJsonObject toJson() const;

private:
    Fields m;
};

size_t qHash(const ChatFolder& entity, size_t seed = 0);
