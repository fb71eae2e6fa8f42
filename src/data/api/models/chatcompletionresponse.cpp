/*
 * Parses a complete response, in which every top-level key read here is required except usage. The
 * choices are parsed one by one, and an error in one of them fails the whole response.
 */
#include "chatcompletionresponse.h"

#include "data/api/models/wirejson.h"

ChatCompletionResponse ChatCompletionResponse::fromJson(const QJsonObject& json)
{
    ChatCompletionResponse response {
        .id = WireJson::requiredString(json, QLatin1StringView("id")),
        .object = WireJson::requiredString(json, QLatin1StringView("object")),
        .created = WireJson::requiredInteger(json, QLatin1StringView("created")),
        .model = WireJson::requiredString(json, QLatin1StringView("model")),
    };
    const QLatin1StringView choicesKey("choices");
    for (const QJsonObject& choice :
        WireJson::objects(WireJson::requiredArray(json, choicesKey), choicesKey))
        response.choices.append(ChatCompletionChoice::fromJson(choice));
    const QJsonValue usage = json.value(QLatin1StringView("usage"));
    // Missing and null both mean no usage. Other values must be an object, so "usage": 5 is an
    // error and is not ignored.
    if (!usage.isUndefined() && !usage.isNull())
        response.usage
            = Usage::fromJson(WireJson::requiredObject(json, QLatin1StringView("usage")));
    return response;
}
