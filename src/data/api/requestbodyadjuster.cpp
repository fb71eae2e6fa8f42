/*
 * Decides once, from the preset, whether bodies keep "include_reasoning"; without a preset the
 * field is removed.
 */
#include "requestbodyadjuster.h"

RequestBodyAdjuster makeRequestBodyAdjuster(std::optional<ProviderPreset> preset)
{
    const bool keepsReasoning = preset && preset->reasoningParameter.has_value();
    return [keepsReasoning](QJsonObject& body) {
        if (!keepsReasoning)
            body.remove(QStringLiteral("include_reasoning"));
    };
}
