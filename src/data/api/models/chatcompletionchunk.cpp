/*
 * Parses one streamed event leniently: a missing id, object or model becomes an empty string, a
 * missing created becomes 0, and missing choices leave the list empty. Each choice that is present
 * goes through ChatCompletionChunkChoice::fromJson, which does insist on a delta.
 */
#include "chatcompletionchunk.h"

#include "data/api/models/wirejson.h"

ChatCompletionChunk ChatCompletionChunk::fromJson(const QJsonObject& json)
{
    ChatCompletionChunk chunk {
        .id = WireJson::optionalString(json, QLatin1StringView("id")).value_or(QString()),
        .object = WireJson::optionalString(json, QLatin1StringView("object")).value_or(QString()),
        .created = WireJson::optionalInteger(json, QLatin1StringView("created")).value_or(0),
        .model = WireJson::optionalString(json, QLatin1StringView("model")).value_or(QString()),
    };
    const QLatin1StringView choicesKey("choices");
    if (const auto choices = WireJson::optionalArray(json, choicesKey)) {
        for (const QJsonObject& choice : WireJson::objects(*choices, choicesKey))
            chunk.choices.append(ChatCompletionChunkChoice::fromJson(choice));
    }
    return chunk;
}
