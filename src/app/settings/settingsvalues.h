#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The number and list rules of the settings screens, kept apart from the screens so that they
// are tested on their own.
namespace SettingsValues {

// `value` rounded to the nearest multiple of `step` and kept within [min, max].
double roundToStep(double value, double step, double min, double max);
// A typed number: the trimmed text parsed, rounded to `step` and kept within [min, max]; none
// when the text is not a number.
std::optional<double> parseStepped(const QString& text, double step, double min, double max);
// `value` with `decimals` decimals; a whole number when `decimals` is 0.
QString formatValue(double value, int decimals);
// A slider's end label: without decimals when whole, else with one.
QString formatBound(double value);
// A token count with "," between groups of three digits: 131,072.
QString formatTokens(qint64 tokens);

// The model picker's list for a search: with no query the current model first (when it is in
// the list) and the others in their order; with one (compared in lower case) the ids equal to
// it, then those starting with it, then those containing it, each group in list order.
QStringList filterModels(
    const QStringList& models, const QString& currentModel, const QString& query);

} // namespace SettingsValues
