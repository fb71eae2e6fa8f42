/*
 * Reads the three token counts, all of them required, so a missing, null or non-numeric one throws
 * instead of counting as zero.
 */
#include "usage.h"

#include "data/api/models/wirejson.h"

Usage Usage::fromJson(const QJsonObject& json)
{
    return {
        .promptTokens = WireJson::requiredInteger(json, QLatin1StringView("prompt_tokens")),
        .completionTokens = WireJson::requiredInteger(json, QLatin1StringView("completion_tokens")),
        .totalTokens = WireJson::requiredInteger(json, QLatin1StringView("total_tokens")),
    };
}
