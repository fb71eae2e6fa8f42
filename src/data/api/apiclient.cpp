/*
 * Keeps the endpoint configuration with a one-way disposed flag, and builds the function that
 * strips a body field.
 */
#include "apiclient.h"

ApiClient::ApiClient(ApiClientConfig config)
    : m_config(std::move(config))
{
}

ApiClient::~ApiClient() = default;

QJsonObject ApiClient::adjustRequestBody(QJsonObject body) const
{
    // Calling an empty std::function throws, so without an adjuster the body passes unchanged.
    if (m_config.adjustRequestBody)
        m_config.adjustRequestBody(body);
    return body;
}

void ApiClient::dispose()
{
    m_disposed = true;
}

RequestBodyAdjuster makeRequestBodyAdjuster(std::optional<ProviderPreset> preset)
{
    const bool keepsReasoning = preset && preset->reasoningParameter.has_value();
    return [keepsReasoning](QJsonObject& body) {
        if (!keepsReasoning)
            body.remove(QStringLiteral("include_reasoning"));
    };
}
