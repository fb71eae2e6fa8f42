/*
 * Reads one choice of a complete response: index and message are required, while a missing
 * finish_reason leaves that field unset.
 */
#include "chatcompletionchoice.h"

#include "data/api/models/wirejson.h"

ChatCompletionChoice ChatCompletionChoice::fromJson(const QJsonObject& json)
{
    return {
        .index = WireJson::requiredInteger(json, QLatin1StringView("index")),
        .message = ChatResponseMessage::fromJson(
            WireJson::requiredObject(json, QLatin1StringView("message"))),
        .finishReason = WireJson::optionalString(json, QLatin1StringView("finish_reason")),
    };
}
