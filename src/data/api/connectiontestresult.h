#pragma once

#include <QString>

#include <optional>

// The outcome of trying the configured endpoint from the settings screen.
struct ConnectionTestResult {
    bool success = false;
    std::optional<QString> error;

    bool operator==(const ConnectionTestResult&) const = default;
};
