/*
 * Holds one persona as a value, with getters for reading and with methods that return an edited
 * copy. Each object knows only itself, so a rule that spans several personas, such as having a
 * single default, must be kept by the code that stores them.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One of the user's self-descriptions; at most one is the default.
class PersonaEntity {
public:
    // Every field, for construction by name: PersonaEntity({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        QString name;
        QString description;
        // Only the path is held; copying or destroying a persona does not touch the file it names.
        std::optional<QString> avatarPath;
        bool isDefault = false;
        QDateTime createdAt;

        bool operator==(const Fields&) const = default;
    };

    // Gives an entity with id 0, empty texts, no avatar and an invalid creation time.
    PersonaEntity() = default;
    explicit PersonaEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const std::optional<QString>& avatarPath() const { return m.avatarPath; }
    const bool& isDefault() const { return m.isDefault; }
    const QDateTime& createdAt() const { return m.createdAt; }

    PersonaEntity withId(qint64 value) const
    {
        PersonaEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    PersonaEntity withName(QString value) const
    {
        PersonaEntity copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    PersonaEntity withDescription(QString value) const
    {
        PersonaEntity copy = *this;
        copy.m.description = std::move(value);
        return copy;
    }
    // Pass std::nullopt to remove the avatar path.
    PersonaEntity withAvatarPath(std::optional<QString> value) const
    {
        PersonaEntity copy = *this;
        copy.m.avatarPath = std::move(value);
        return copy;
    }
    // Affects the returned copy alone. Making persona 2 the default in place of persona 1 takes
    // two edits: false for 1 and true for 2.
    PersonaEntity withIsDefault(bool value) const
    {
        PersonaEntity copy = *this;
        copy.m.isDefault = std::move(value);
        return copy;
    }
    PersonaEntity withCreatedAt(QDateTime value) const
    {
        PersonaEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const PersonaEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

private:
    Fields m;
};

size_t qHash(const PersonaEntity& entity, size_t seed = 0);
