#pragma once

#include <QString>

enum class StImportWarningType {
    emptyImport,
    oversizedImport,
    unresolvedMacros,
    highTokenCount,
    embeddedSettings,
    unsupportedFeatures,
};

// One remark about an imported preset. `severity` is "error", "warning" or "info"; an "error"
// of type emptyImport or oversizedImport means there is nothing that can be stored.
struct StImportWarning {
    StImportWarningType type;
    QString message;
    QString severity;

    bool isFatal() const
    {
        return severity == QLatin1String("error")
            && (type == StImportWarningType::emptyImport
                || type == StImportWarningType::oversizedImport);
    }

    bool operator==(const StImportWarning&) const = default;
};
