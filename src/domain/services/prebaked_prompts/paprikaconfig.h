#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The options of the built-in Paprika prompt, as option keys. Values outside an option list are
// kept as they are; the prompt builder falls back for them.
class PaprikaConfig {
public:
    // Every field, for construction by name: PaprikaConfig({ .id = 1, ... }).
    struct Fields {
        QString type = QStringLiteral("game_master");
        QString narration = QStringLiteral("third");
        QString tense = QStringLiteral("past");
        QString length = QStringLiteral("flexible");
        QString pov = QStringLiteral("omniscient");
        QString content = QStringLiteral("sfw");

        bool operator==(const Fields&) const = default;
    };

    PaprikaConfig() = default;
    explicit PaprikaConfig(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& type() const { return m.type; }
    const QString& narration() const { return m.narration; }
    const QString& tense() const { return m.tense; }
    const QString& length() const { return m.length; }
    const QString& pov() const { return m.pov; }
    const QString& content() const { return m.content; }

    PaprikaConfig withType(QString value) const
    {
        PaprikaConfig copy = *this;
        copy.m.type = std::move(value);
        return copy;
    }
    PaprikaConfig withNarration(QString value) const
    {
        PaprikaConfig copy = *this;
        copy.m.narration = std::move(value);
        return copy;
    }
    PaprikaConfig withTense(QString value) const
    {
        PaprikaConfig copy = *this;
        copy.m.tense = std::move(value);
        return copy;
    }
    PaprikaConfig withLength(QString value) const
    {
        PaprikaConfig copy = *this;
        copy.m.length = std::move(value);
        return copy;
    }
    PaprikaConfig withPov(QString value) const
    {
        PaprikaConfig copy = *this;
        copy.m.pov = std::move(value);
        return copy;
    }
    PaprikaConfig withContent(QString value) const
    {
        PaprikaConfig copy = *this;
        copy.m.content = std::move(value);
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const PaprikaConfig&) const = default;

    // The JSON form: one key per field, in field order; absent optional fields are left out.
    QString toJsonText() const;
    QJsonObject toJson() const;

    // Missing keys take the stored-JSON defaults, which differ from the default configuration
    // in one place: a missing "content" reads as "nsfw".
    static PaprikaConfig fromJson(const QJsonObject& json);

private:
    Fields m;
};

size_t qHash(const PaprikaConfig& entity, size_t seed = 0);
