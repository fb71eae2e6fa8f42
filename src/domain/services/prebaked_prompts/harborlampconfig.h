/*
 * Holds the prompt options as a value that does not change through its accessors: readers return
 * references into the object, and each with... method returns a changed copy. All data sits in one
 * Fields struct, which supplies the defaults, the equality and the construction by name.
 */
#pragma once

#include "contenttogglestate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The options of the built-in Harbor-Lamp prompt.
class HarborLampConfig {
public:
    // Every field, for construction by name: HarborLampConfig({ .id = 1, ... }).
    struct Fields {
        // On by default, so the toggles below keep their values but do not reach the prompt until
        // it is switched off.
        bool sfwMode = true;
        ContentToggleState sexualContent = ContentToggleState::encouraged;
        ContentToggleState violenceHorrorGore = ContentToggleState::allowed;
        ContentToggleState immoralIllicit = ContentToggleState::allowed;
        ContentToggleState explicitLanguage = ContentToggleState::encouraged;

        // Compares member by member, so a field added here is included in the equality by itself.
        bool operator==(const Fields&) const = default;
    };

    HarborLampConfig() = default;
    // Explicit, so a bare Fields value does not turn into a configuration unnoticed.
    explicit HarborLampConfig(Fields fields)
        : m(std::move(fields))
    {
    }

    // The getters refer to this object's own data; a reference taken from a temporary, such as the
    // result of a with... call, must not be kept.
    const bool& sfwMode() const { return m.sfwMode; }
    const ContentToggleState& sexualContent() const { return m.sexualContent; }
    const ContentToggleState& violenceHorrorGore() const { return m.violenceHorrorGore; }
    const ContentToggleState& immoralIllicit() const { return m.immoralIllicit; }
    const ContentToggleState& explicitLanguage() const { return m.explicitLanguage; }

    // The original stays as it was, so calls can be chained:
    // withSfwMode(false).withExplicitLanguage(...) changes two options in one new value.
    HarborLampConfig withSfwMode(bool value) const
    {
        HarborLampConfig copy = *this;
        copy.m.sfwMode = std::move(value);
        return copy;
    }
    HarborLampConfig withSexualContent(ContentToggleState value) const
    {
        HarborLampConfig copy = *this;
        copy.m.sexualContent = std::move(value);
        return copy;
    }
    HarborLampConfig withViolenceHorrorGore(ContentToggleState value) const
    {
        HarborLampConfig copy = *this;
        copy.m.violenceHorrorGore = std::move(value);
        return copy;
    }
    HarborLampConfig withImmoralIllicit(ContentToggleState value) const
    {
        HarborLampConfig copy = *this;
        copy.m.immoralIllicit = std::move(value);
        return copy;
    }
    HarborLampConfig withExplicitLanguage(ContentToggleState value) const
    {
        HarborLampConfig copy = *this;
        copy.m.explicitLanguage = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const HarborLampConfig&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

    // Missing keys take their defaults; unknown toggle texts read as allowed.
    static HarborLampConfig fromJson(const QJsonObject& json);

private:
    Fields m;
};

// Lets the configuration be a key in QHash and QSet.
size_t qHash(const HarborLampConfig& entity, size_t seed = 0);
