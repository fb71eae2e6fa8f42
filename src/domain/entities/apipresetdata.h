#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A saved API configuration the user can switch back to. Its key is never part of it: it lives
// in the secure store under `apiKeyStorageKey`.
struct ApiPresetData {
    QString id; // creation time in milliseconds since the epoch, in base 36
    QString name;
    QString baseUrl;
    QString model;
    QString apiKeyStorageKey; // "api_preset_key_" + id
    QDateTime createdAt; // local time

    bool operator==(const ApiPresetData&) const = default;

    static QString storageKeyFor(const QString& id);

    // One member per field, under the field's name; createdAt as local ISO-8601 text.
    QJsonObject toJson() const;
    // Throws ValueTypeError for a missing or mistyped field or an unreadable date.
    static ApiPresetData fromJson(const QJsonObject& json);
};
