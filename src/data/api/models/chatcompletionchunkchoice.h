#pragma once

#include "data/api/models/chatmessagedelta.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One choice of a streamed chunk.
struct ChatCompletionChunkChoice {
    qint64 index = 0;
    ChatMessageDelta delta; // required: a choice without it does not parse
    std::optional<QString> finishReason;

    static ChatCompletionChunkChoice fromJson(const QJsonObject& json);

    bool operator==(const ChatCompletionChunkChoice&) const = default;
};
