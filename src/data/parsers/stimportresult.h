#pragma once

#include "stembeddedsettings.h"
#include "stimportwarning.h"

#include <QList>
#include <QString>

#include <optional>

// A chat-completion preset flattened into the two texts of a system prompt.
struct StImportResult {
    QString name;
    QString preHistory;
    QString postHistory;
    QList<StImportWarning> warnings;
    std::optional<StEmbeddedSettings> embeddedSettings;

    // True when a fatal warning means nothing can be stored.
    bool isBlocked() const
    {
        for (const StImportWarning& warning : warnings) {
            if (warning.isFatal())
                return true;
        }
        return false;
    }
};
