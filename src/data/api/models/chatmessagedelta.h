#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The piece of the assistant's message that one streamed chunk adds.
struct ChatMessageDelta {
    std::optional<QString> role;
    std::optional<QString> content;
    std::optional<QString> reasoningContent;

    // Reads the object after mapping the providers' reasoning names; throws WireFormatException.
    static ChatMessageDelta fromJson(const QJsonObject& json);

    bool operator==(const ChatMessageDelta&) const = default;
};
