#pragma once

#include <QString>

// One message of a prompt as it goes to the endpoint: who speaks and what.
struct ChatMessage {
    QString role; // "system", "user" or "assistant"
    QString content; // never null on the wire

    bool operator==(const ChatMessage&) const = default;
};
