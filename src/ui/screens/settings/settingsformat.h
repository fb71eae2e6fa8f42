#pragma once

#include "app/settings/settingsvalues.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The settings screens' number and list rules, for QML.
class SettingsFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The typed number rounded to `step` and kept in range, or undefined when it is not one.
    Q_INVOKABLE QVariant parseStepped(
        const QString& text, double step, double min, double max) const
    {
        const auto value = SettingsValues::parseStepped(text, step, min, max);
        return value ? QVariant(*value) : QVariant();
    }
    Q_INVOKABLE double roundToStep(double value, double step, double min, double max) const
    {
        return SettingsValues::roundToStep(value, step, min, max);
    }
    Q_INVOKABLE QString formatValue(double value, int decimals) const
    {
        return SettingsValues::formatValue(value, decimals);
    }
    Q_INVOKABLE QString formatBound(double value) const
    {
        return SettingsValues::formatBound(value);
    }
    Q_INVOKABLE QString formatTokens(double tokens) const
    {
        return SettingsValues::formatTokens(qint64(tokens));
    }
    Q_INVOKABLE QStringList filterModels(
        const QStringList& models, const QString& currentModel, const QString& query) const
    {
        return SettingsValues::filterModels(models, currentModel, query);
    }
};
