/*
 * A plain value, built by fromJson from one entry of a complete response's choices and compared
 * member by member.
 */
#pragma once

#include "data/api/models/chatresponsemessage.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One choice of a complete response.
struct ChatCompletionChoice {
    qint64 index = 0;
    ChatResponseMessage message;
    std::optional<QString> finishReason;

    static ChatCompletionChoice fromJson(const QJsonObject& json);

    bool operator==(const ChatCompletionChoice&) const = default;
};
