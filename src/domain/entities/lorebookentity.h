/*
 * Holds one lorebook as a value without setters. The data sits in a plain Fields struct that the
 * constructor takes over whole, and the getters give const references into it. To change
 * something, a with method copies the entity, replaces one field in the copy and returns the copy,
 * so calls can be chained and the source stays as it was. Equality compares the fields one by one,
 * and the free qHash beside it lets Qt's hash containers use the entity as a key.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A book of keyword-activated world information: global, tied to a character, or linked to chats.
class LorebookEntity {
public:
    // Every field, for construction by name: LorebookEntity({ .id = 1, ... }).
    struct Fields {
        // Designated initializers must follow this declaration order, so moving a field breaks
        // callers that name both it and a neighbour. Fields left out of the list take the defaults
        // given here.
        qint64 id = 0;
        QString name;
        QString description;
        bool isGlobal = false;
        qint64 scanDepth = 0;
        qint64 tokenBudget = 0;
        qint64 ttl = 0;
        bool recursiveScanning = false;
        // Empty means no character is set, which differs from holding 0: the two states compare
        // unequal.
        std::optional<qint64> characterId;
        QDateTime createdAt;
        QDateTime updatedAt;

        bool operator==(const Fields&) const = default;
    };

    LorebookEntity() = default;
    explicit LorebookEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    // The getters return references into this object, so they last only as long as it does. Copy
    // the value when reading from a temporary, as in book.withName(x).name().
    const qint64& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const bool& isGlobal() const { return m.isGlobal; }
    const qint64& scanDepth() const { return m.scanDepth; }
    const qint64& tokenBudget() const { return m.tokenBudget; }
    const qint64& ttl() const { return m.ttl; }
    const bool& recursiveScanning() const { return m.recursiveScanning; }
    const std::optional<qint64>& characterId() const { return m.characterId; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& updatedAt() const { return m.updatedAt; }

    // Takes the value by copy so that it can be moved into the new entity; the const qualifier
    // keeps this one unchanged.
    LorebookEntity withId(qint64 value) const
    {
        LorebookEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    LorebookEntity withName(QString value) const
    {
        LorebookEntity copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    LorebookEntity withDescription(QString value) const
    {
        LorebookEntity copy = *this;
        copy.m.description = std::move(value);
        return copy;
    }
    // Changes the flag alone; a characterId that is already set stays in the copy.
    LorebookEntity withIsGlobal(bool value) const
    {
        LorebookEntity copy = *this;
        copy.m.isGlobal = std::move(value);
        return copy;
    }
    LorebookEntity withScanDepth(qint64 value) const
    {
        LorebookEntity copy = *this;
        copy.m.scanDepth = std::move(value);
        return copy;
    }
    LorebookEntity withTokenBudget(qint64 value) const
    {
        LorebookEntity copy = *this;
        copy.m.tokenBudget = std::move(value);
        return copy;
    }
    LorebookEntity withTtl(qint64 value) const
    {
        LorebookEntity copy = *this;
        copy.m.ttl = std::move(value);
        return copy;
    }
    LorebookEntity withRecursiveScanning(bool value) const
    {
        LorebookEntity copy = *this;
        copy.m.recursiveScanning = std::move(value);
        return copy;
    }
    LorebookEntity withCharacterId(std::optional<qint64> value) const
    {
        LorebookEntity copy = *this;
        copy.m.characterId = std::move(value);
        return copy;
    }
    LorebookEntity withCreatedAt(QDateTime value) const
    {
        LorebookEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    // The other with methods leave this time as it was, so a caller that wants it to follow an
    // edit has to chain this call as well.
    LorebookEntity withUpdatedAt(QDateTime value) const
    {
        LorebookEntity copy = *this;
        copy.m.updatedAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const LorebookEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    // QJsonObject keeps its keys sorted by name, so field order survives only in toJsonText.
    QJsonObject toJson() const;

private:
    Fields m;
};

size_t qHash(const LorebookEntity& entity, size_t seed = 0);
