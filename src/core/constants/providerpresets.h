#pragma once

#include <QList>
#include <QString>

#include <optional>

// One known API provider, offered as a chip in the settings and a card in onboarding.
struct ProviderPreset {
    QString id; // stored as the `api_provider_id` setting
    QString name;
    QString description;
    QString baseUrl; // empty for the custom entry
    QString keyPage; // empty for the custom entry
    // Set only where the provider accepts the request field "include_reasoning".
    std::optional<QString> reasoningParameter;

    bool operator==(const ProviderPreset&) const = default;
};

namespace ProviderPresets {

// The six presets, in the order the chips and onboarding cards show them.
const QList<ProviderPreset>& all();
// Exact comparison; none for an unknown or empty id.
std::optional<ProviderPreset> byId(const QString& id);

} // namespace ProviderPresets
