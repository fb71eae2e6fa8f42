#pragma once

#include <QJsonObject>
#include <QString>

// One prompt message, as the whole generation engine builds prompts from them.
struct ChatMessage {
    QString role; // "system", "user" or "assistant"
    QString content;

    QJsonObject toJson() const;

    bool operator==(const ChatMessage&) const = default;
};
