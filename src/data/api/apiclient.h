#pragma once

#include "core/constants/providerpresets.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SecureStorage;

// Rewrites the JSON body of a completion request just before it is sent, for providers that
// reject fields others accept.
using RequestBodyAdjuster = std::function<void(QJsonObject& body)>;

// What a client is built from: only these inputs make the app build a new one.
struct ApiClientConfig {
    QString baseUrl;
    RequestBodyAdjuster adjustRequestBody;
    SecureStorage* secureStorage = nullptr; // for the key, read per request
};

// The connection to the configured chat-completions endpoint. Holders share it, so a generation
// that is still streaming keeps its client alive after the app has moved on to a new one.
class ApiClient {
public:
    explicit ApiClient(ApiClientConfig config);
    virtual ~ApiClient();

    const QString& baseUrl() const { return m_config.baseUrl; }
    QJsonObject adjustRequestBody(QJsonObject body) const;

    // Called once when the app replaces the client or shuts down: no new requests start, the
    // ones in flight finish on their own.
    virtual void dispose();
    bool isDisposed() const { return m_disposed; }

protected:
    const ApiClientConfig& config() const { return m_config; }

private:
    ApiClientConfig m_config;
    bool m_disposed = false;
};

using ApiClientFactory = std::function<std::shared_ptr<ApiClient>(ApiClientConfig config)>;

// Only a provider known to accept "include_reasoning" gets it; every other endpoint would
// reject the request or ignore it unpredictably.
RequestBodyAdjuster makeRequestBodyAdjuster(std::optional<ProviderPreset> preset);
