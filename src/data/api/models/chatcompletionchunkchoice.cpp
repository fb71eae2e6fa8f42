/*
 * Parses one streamed choice: a missing index becomes 0 and a missing finish_reason stays unset,
 * but the delta has to be there.
 */
#include "chatcompletionchunkchoice.h"

#include "data/api/models/wirejson.h"

ChatCompletionChunkChoice ChatCompletionChunkChoice::fromJson(const QJsonObject& json)
{
    return {
        .index = WireJson::optionalInteger(json, QLatin1StringView("index")).value_or(0),
        .delta
        = ChatMessageDelta::fromJson(WireJson::requiredObject(json, QLatin1StringView("delta"))),
        .finishReason = WireJson::optionalString(json, QLatin1StringView("finish_reason")),
    };
}
