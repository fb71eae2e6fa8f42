/*
 * Builds the complete message strictly: role and content must both be strings, and only the
 * reasoning text may be missing or null.
 */
#include "chatresponsemessage.h"

#include "data/api/models/wirejson.h"

ChatResponseMessage ChatResponseMessage::fromJson(const QJsonObject& json)
{
    const QJsonObject normalized = WireJson::normalizeReasoningFields(json);
    return {
        .role = WireJson::requiredString(normalized, QLatin1StringView("role")),
        .content = WireJson::requiredString(normalized, QLatin1StringView("content")),
        .reasoningContent
        = WireJson::optionalString(normalized, QLatin1StringView("reasoning_content")),
    };
}
