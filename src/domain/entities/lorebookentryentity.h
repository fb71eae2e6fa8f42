/*
 * Holds one lorebook entry as a value: Fields carries the data, getters read it, and with methods
 * return changed copies. The entry refers to its book only by lorebookId, so neither object owns
 * or points at the other. JSON text, JSON object and hash are all computed from the current fields
 * on each call, and nothing is cached that an edit would have to refresh.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of a lorebook. `position` is "before_char" or "after_char".
class LorebookEntryEntity {
public:
    // Every field, for construction by name: LorebookEntryEntity({ .id = 1, ... }).
    struct Fields {
        // Keep this order in step with toJsonText, which lists the fields by hand, and with
        // callers, whose designated initializers must name the fields in the same order.
        qint64 id = 0;
        qint64 lorebookId = 0;
        QString name;
        // Order and repeats count in equality: the lists a, b and b, a make two entries unequal
        // although they hold the same words.
        QStringList keys;
        QStringList secondaryKeys;
        QString content;
        bool isEnabled = false;
        qint64 insertionOrder = 0;
        qint64 priority = 0;
        bool caseSensitive = false;
        bool selective = false;
        bool constant = false;
        // A plain string that is not checked on construction. The default is empty, which is
        // neither of the two named values, so whoever builds an entry has to set it.
        QString position;
        // Invalid until set, since a default QDateTime holds no date.
        QDateTime createdAt;

        bool operator==(const Fields&) const = default;
    };

    LorebookEntryEntity() = default;
    // Explicit, so a Fields value never turns into an entity unnoticed. It is taken by value and
    // moved on, which lets a caller hand over long text without copying it.
    explicit LorebookEntryEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const qint64& lorebookId() const { return m.lorebookId; }
    const QString& name() const { return m.name; }
    const QStringList& keys() const { return m.keys; }
    const QStringList& secondaryKeys() const { return m.secondaryKeys; }
    const QString& content() const { return m.content; }
    const bool& isEnabled() const { return m.isEnabled; }
    const qint64& insertionOrder() const { return m.insertionOrder; }
    const qint64& priority() const { return m.priority; }
    const bool& caseSensitive() const { return m.caseSensitive; }
    const bool& selective() const { return m.selective; }
    const bool& constant() const { return m.constant; }
    const QString& position() const { return m.position; }
    const QDateTime& createdAt() const { return m.createdAt; }

    // Copying the whole entity first is cheap even with long content, because Qt strings and lists
    // share their data until one side changes.
    LorebookEntryEntity withId(qint64 value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    LorebookEntryEntity withLorebookId(qint64 value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.lorebookId = std::move(value);
        return copy;
    }
    LorebookEntryEntity withName(QString value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    // Replaces the whole list. To add one key, copy keys(), append to the copy and pass that in.
    LorebookEntryEntity withKeys(QStringList value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.keys = std::move(value);
        return copy;
    }
    LorebookEntryEntity withSecondaryKeys(QStringList value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.secondaryKeys = std::move(value);
        return copy;
    }
    LorebookEntryEntity withContent(QString value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.content = std::move(value);
        return copy;
    }
    LorebookEntryEntity withIsEnabled(bool value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.isEnabled = std::move(value);
        return copy;
    }
    LorebookEntryEntity withInsertionOrder(qint64 value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.insertionOrder = std::move(value);
        return copy;
    }
    LorebookEntryEntity withPriority(qint64 value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.priority = std::move(value);
        return copy;
    }
    LorebookEntryEntity withCaseSensitive(bool value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.caseSensitive = std::move(value);
        return copy;
    }
    LorebookEntryEntity withSelective(bool value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.selective = std::move(value);
        return copy;
    }
    LorebookEntryEntity withConstant(bool value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.constant = std::move(value);
        return copy;
    }
    LorebookEntryEntity withPosition(QString value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.position = std::move(value);
        return copy;
    }
    LorebookEntryEntity withCreatedAt(QDateTime value) const
    {
        LorebookEntryEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }

    // Useful for changing several fields in one go: copy the struct, edit the copy and construct a
    // new entity from it, instead of making one entity per with call.
    const Fields& fields() const { return m; }
    bool operator==(const LorebookEntryEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    // Only the constructors, assignment and the with methods, which work on a fresh copy, write to
    // this.
    Fields m;
};

size_t qHash(const LorebookEntryEntity& entity, size_t seed = 0);
