/*
 * Holds a character card as a value that callers read through const accessors and change by making
 * altered copies. The data sits in one Fields aggregate, which is filled by name and moved into
 * the entity. The accessors return references into it, and each with method copies the entity,
 * replaces one field and returns the copy. Equality compares the aggregate member by member, while
 * the object form and the hash are both derived from the JSON text.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An imported or written character card.
class CharacterEntity {
public:
    // Every field, for construction by name: CharacterEntity({ .id = 1, ... }).
    struct Fields {
        // Designated initialisers must follow declaration order, so moving a member here can break
        // callers that name it. toJsonText lists the members separately: a new one joins equality
        // by itself but has to be added there by hand.
        qint64 id = 0;
        QString name;
        QString description;
        QString personality;
        QString scenario;
        QString firstMessage;
        QString exampleDialogs;
        QString systemPrompt;
        QString postHistoryInstructions;
        QString creatorNotes;
        QStringList tags;
        std::optional<QString> avatarPath;
        // Unset and empty are different states: std::nullopt drops the key from the JSON, an empty
        // string keeps it.
        std::optional<QString> sourceJson;
        QDateTime createdAt;
        QDateTime importedAt;

        // Covers the id and both timestamps too, so two cards with the same text but ids 1 and 2
        // are not equal.
        bool operator==(const Fields&) const = default;
    };

    CharacterEntity() = default;
    // Taken by value and moved, so a temporary aggregate hands over its strings without copying
    // them; explicit stops a Fields from silently becoming an entity.
    explicit CharacterEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    // The references point into this object. One taken from a temporary, such as the result of
    // withName, must not be kept beyond that expression.
    const qint64& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const QString& personality() const { return m.personality; }
    const QString& scenario() const { return m.scenario; }
    const QString& firstMessage() const { return m.firstMessage; }
    const QString& exampleDialogs() const { return m.exampleDialogs; }
    const QString& systemPrompt() const { return m.systemPrompt; }
    const QString& postHistoryInstructions() const { return m.postHistoryInstructions; }
    const QString& creatorNotes() const { return m.creatorNotes; }
    const QStringList& tags() const { return m.tags; }
    const std::optional<QString>& avatarPath() const { return m.avatarPath; }
    const std::optional<QString>& sourceJson() const { return m.sourceJson; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& importedAt() const { return m.importedAt; }

    CharacterEntity withId(qint64 value) const
    {
        CharacterEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    CharacterEntity withName(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    CharacterEntity withDescription(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.description = std::move(value);
        return copy;
    }
    CharacterEntity withPersonality(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.personality = std::move(value);
        return copy;
    }
    CharacterEntity withScenario(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.scenario = std::move(value);
        return copy;
    }
    CharacterEntity withFirstMessage(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.firstMessage = std::move(value);
        return copy;
    }
    CharacterEntity withExampleDialogs(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.exampleDialogs = std::move(value);
        return copy;
    }
    CharacterEntity withSystemPrompt(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.systemPrompt = std::move(value);
        return copy;
    }
    CharacterEntity withPostHistoryInstructions(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.postHistoryInstructions = std::move(value);
        return copy;
    }
    CharacterEntity withCreatorNotes(QString value) const
    {
        CharacterEntity copy = *this;
        copy.m.creatorNotes = std::move(value);
        return copy;
    }
    // Replaces the whole list; to add one tag, copy tags(), append to the copy and pass it in.
    CharacterEntity withTags(QStringList value) const
    {
        CharacterEntity copy = *this;
        copy.m.tags = std::move(value);
        return copy;
    }
    CharacterEntity withAvatarPath(std::optional<QString> value) const
    {
        CharacterEntity copy = *this;
        copy.m.avatarPath = std::move(value);
        return copy;
    }
    CharacterEntity withSourceJson(std::optional<QString> value) const
    {
        CharacterEntity copy = *this;
        copy.m.sourceJson = std::move(value);
        return copy;
    }
    CharacterEntity withCreatedAt(QDateTime value) const
    {
        CharacterEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    CharacterEntity withImportedAt(QDateTime value) const
    {
        CharacterEntity copy = *this;
        copy.m.importedAt = std::move(value);
        return copy;
    }

    // To change several fields at once, copy this aggregate, edit it and construct a new entity,
    // instead of making one whole copy per with call.
    const Fields& fields() const { return m; }
    bool operator==(const CharacterEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    Fields m;
};

size_t qHash(const CharacterEntity& entity, size_t seed = 0);
