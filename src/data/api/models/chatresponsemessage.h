#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The assistant's message in a complete (non-streamed) response.
struct ChatResponseMessage {
    QString role;
    QString content; // a null content does not parse
    std::optional<QString> reasoningContent;

    // Reads the object after mapping the providers' reasoning names; throws WireFormatException.
    static ChatResponseMessage fromJson(const QJsonObject& json);

    bool operator==(const ChatResponseMessage&) const = default;
};
