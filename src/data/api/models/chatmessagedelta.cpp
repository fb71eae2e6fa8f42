/*
 * Builds a streamed delta in which each field may be absent: a missing or null key gives no value,
 * while a value of another type throws.
 */
#include "chatmessagedelta.h"

#include "data/api/models/wirejson.h"

ChatMessageDelta ChatMessageDelta::fromJson(const QJsonObject& json)
{
    const QJsonObject normalized = WireJson::normalizeReasoningFields(json);
    return {
        .role = WireJson::optionalString(normalized, QLatin1StringView("role")),
        .content = WireJson::optionalString(normalized, QLatin1StringView("content")),
        .reasoningContent
        = WireJson::optionalString(normalized, QLatin1StringView("reasoning_content")),
    };
}
