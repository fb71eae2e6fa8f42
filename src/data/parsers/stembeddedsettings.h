#pragma once

#include <QtGlobal>

#include <optional>

// The sampler values a preset carries; at least one of them is present.
struct StEmbeddedSettings {
    std::optional<double> temperature;
    std::optional<double> topP;
    std::optional<qint64> maxTokens;

    bool operator==(const StEmbeddedSettings&) const = default;
};
