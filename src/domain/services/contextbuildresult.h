#pragma once

#include "data/api/models/chatmessage.h"

#include <QList>
#include <QString>

#include <optional>

// The prompt of one generation, and a warning for the user when the card left too little room.
struct ContextBuildResult {
    QList<ChatMessage> messages;
    std::optional<QString> warning;

    bool operator==(const ContextBuildResult&) const = default;
};
