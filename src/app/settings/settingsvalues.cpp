/*
 * Turns numbers and model lists into what the settings screens show, and typed text back into
 * numbers. parseStepped ends in roundToStep, so typed input gets the same step and range rule as
 * any other value passed there. The functions keep no state and can be called in any order.
 */
#include "app/settings/settingsvalues.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace SettingsValues {

double roundToStep(double value, double step, double min, double max)
{
    // A step of 0 or less turns rounding off. Clamping comes last, so a bound need not be a
    // multiple of the step: 0.98 with step 0.25 and max 0.9 rounds to 1.0, then becomes 0.9.
    const double rounded = step > 0 ? std::round(value / step) * step : value;
    return std::clamp(rounded, min, max);
}

std::optional<double> parseStepped(const QString& text, double step, double min, double max)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return roundToStep(value, step, min, max);
}

QString formatValue(double value, int decimals)
{
    if (decimals <= 0)
        return QString::number(std::llround(value));
    return QString::number(value, 'f', decimals);
}

QString formatBound(double value)
{
    return value == std::floor(value) ? QString::number(std::llround(value))
                                      : QString::number(value, 'f', 1);
}

QString formatTokens(qint64 tokens)
{
    QLocale english(QLocale::English, QLocale::UnitedStates);
    // Clearing the options keeps group separators on, whatever the system locale.
    english.setNumberOptions({});
    return english.toString(tokens);
}

QStringList filterModels(
    const QStringList& models, const QString& currentModel, const QString& query)
{
    if (query.isEmpty()) {
        if (currentModel.isEmpty() || !models.contains(currentModel))
            return models;
        QStringList list { currentModel };
        for (const QString& id : models) {
            // Skipping the current model here keeps it from appearing twice.
            if (id != currentModel)
                list << id;
        }
        return list;
    }
    const QString needle = query.toLower();
    QStringList equal;
    QStringList starting;
    QStringList containing;
    for (const QString& id : models) {
        const QString lower = id.toLower();
        if (lower == needle)
            equal << id;
        else if (lower.startsWith(needle))
            starting << id;
        else if (lower.contains(needle))
            containing << id;
    }
    return equal + starting + containing;
}

} // namespace SettingsValues
