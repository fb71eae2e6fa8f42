/*
 * Holds one system prompt as a value: its type, the texts for before and after the history, and
 * optional configurations for the built-in kinds. Getters read the fields and with methods return
 * a copy with one of them replaced. Equality looks at all the fields, the configurations included,
 * while the JSON form leaves the configurations out. Code that needs a complete copy must
 * therefore copy the entity and not go through JSON.
 */
#pragma once

#include "domain/services/prebaked_prompts/harborlampconfig.h"
#include "domain/services/prebaked_prompts/paprikaconfig.h"
#include "systemprompttype.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A system prompt: built in (with its configuration), written by the user, or imported.
class SystemPromptEntity {
public:
    // Every field, for construction by name: SystemPromptEntity({ .id = 1, ... }).
    struct Fields {
        qint64 id = 0;
        QString name;
        // Has to name a value explicitly, because an enum member without an initializer would be
        // left indeterminate in a default-constructed entity.
        SystemPromptType type = SystemPromptType::custom;
        QString preHistoryContent;
        QString postHistoryContent;
        // Held by value, so the full type must be known here and the configuration headers cannot
        // be replaced by forward declarations. Each type also needs operator== for the comparison
        // below to exist.
        std::optional<HarborLampConfig> harborLampConfig;
        std::optional<PaprikaConfig> paprikaConfig;
        std::optional<QString> sourceFile;
        bool isDefault = false;
        QDateTime createdAt;
        QDateTime updatedAt;

        // Compares the configurations as well, so two prompts with equal JSON can still be unequal
        // here.
        bool operator==(const Fields&) const = default;
    };

    SystemPromptEntity() = default;
    explicit SystemPromptEntity(Fields fields)
        : m(std::move(fields))
    {
    }

    const qint64& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const SystemPromptType& type() const { return m.type; }
    const QString& preHistoryContent() const { return m.preHistoryContent; }
    const QString& postHistoryContent() const { return m.postHistoryContent; }
    // May be empty; test it before dereferencing. Its presence is not tied to type(), so one does
    // not prove the other.
    const std::optional<HarborLampConfig>& harborLampConfig() const { return m.harborLampConfig; }
    const std::optional<PaprikaConfig>& paprikaConfig() const { return m.paprikaConfig; }
    const std::optional<QString>& sourceFile() const { return m.sourceFile; }
    const bool& isDefault() const { return m.isDefault; }
    const QDateTime& createdAt() const { return m.createdAt; }
    const QDateTime& updatedAt() const { return m.updatedAt; }

    SystemPromptEntity withId(qint64 value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.id = std::move(value);
        return copy;
    }
    SystemPromptEntity withName(QString value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.name = std::move(value);
        return copy;
    }
    // Changes the type alone. Configurations and texts of the former type stay in the copy until
    // they are replaced or cleared by their own with methods.
    SystemPromptEntity withType(SystemPromptType value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.type = std::move(value);
        return copy;
    }
    SystemPromptEntity withPreHistoryContent(QString value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.preHistoryContent = std::move(value);
        return copy;
    }
    SystemPromptEntity withPostHistoryContent(QString value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.postHistoryContent = std::move(value);
        return copy;
    }
    // Replaces the configuration as a whole, and std::nullopt removes it. The prompt texts are not
    // rebuilt from the new one.
    SystemPromptEntity withHarborLampConfig(std::optional<HarborLampConfig> value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.harborLampConfig = std::move(value);
        return copy;
    }
    SystemPromptEntity withPaprikaConfig(std::optional<PaprikaConfig> value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.paprikaConfig = std::move(value);
        return copy;
    }
    SystemPromptEntity withSourceFile(std::optional<QString> value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.sourceFile = std::move(value);
        return copy;
    }
    SystemPromptEntity withIsDefault(bool value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.isDefault = std::move(value);
        return copy;
    }
    SystemPromptEntity withCreatedAt(QDateTime value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.createdAt = std::move(value);
        return copy;
    }
    // Has to be called explicitly: withName and the others carry the old time over. An edit that
    // should count as an update reads prompt.withName(n).withUpdatedAt(now).
    SystemPromptEntity withUpdatedAt(QDateTime value) const
    {
        SystemPromptEntity copy = *this;
        copy.m.updatedAt = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const SystemPromptEntity&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out. The
    // configurations are not part of it.
    QString toJsonText() const;
    // Not enough to restore a prompt that has a configuration, since the object holds only what
    // the text form holds.
    QJsonObject toJson() const;

private:
    Fields m;
};

// The default seed allows direct calls; Qt's hash containers pass their own.
size_t qHash(const SystemPromptEntity& entity, size_t seed = 0);
