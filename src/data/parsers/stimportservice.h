#pragma once

#include "stimportresult.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// Flattens a SillyTavern chat-completion preset into a pre-history and a post-history text:
// the enabled blocks of the preset's prompt order, cleaned of SillyTavern-only markup (comments,
// trim markers, variables, structural tags, ids), plus its sampler values. What cannot be
// carried over becomes a warning; nothing is stored here.
class StImportService {
public:
    // Problems become warnings. Throws ParseException only when `temperature` or `top_p` is a
    // text that is not a number.
    StImportResult parsePreset(const QString& jsonText, const QString& fileName) const;

private:
    static QString extractName(const QJsonObject& map, const QString& fileName);
    static QList<QJsonObject> extractPrompts(const QJsonObject& map);
    static QList<QJsonObject> resolvePromptOrder(const QJsonObject& map);
    static void collectSetvars(const QList<QJsonObject>& order,
        const QHash<QString, QJsonObject>& promptsById, QHash<QString, QString>& variables);
    static std::optional<StEmbeddedSettings> extractEmbeddedSettings(const QJsonObject& map);
    static std::optional<qint64> asInt(const QJsonValue& value);
    static std::optional<double> asDouble(const QJsonValue& value);
    static StImportResult fatalResult(
        StImportWarningType type, const QString& message, const QString& name);
};
