#pragma once

#include "data/api/apiclientconfig.h"
#include "data/api/connectiontestresult.h"
#include "data/api/models/chatcompletionchunk.h"
#include "data/api/models/chatcompletionrequest.h"
#include "data/api/models/chatcompletionresponse.h"

#include <QJsonObject>
#include <QStringList>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <memory>

class CancelToken;
class HttpClient;

// The one object that talks to the model provider, over the OpenAI chat-completions protocol.
// Holders share it: a generation that is still running keeps its client (and the network
// manager under it) alive after the app has moved on to a new one. Failures reach callers as
// Failure kinds; a cancellation as the HttpException of kind Cancelled (complete calls) or as
// the end of the chunk stream (streamed calls).
class OpenAIClient {
public:
    explicit OpenAIClient(ApiClientConfig config);
    ~OpenAIClient();
    OpenAIClient(const OpenAIClient&) = delete;
    OpenAIClient& operator=(const OpenAIClient&) = delete;

    const ApiClientConfig& config() const { return m_config; }
    const QString& baseUrl() const { return m_config.baseUrl; }

    // The body actually sent for a request map.
    QJsonObject adjustRequestBody(QJsonObject body) const;

    QCoro::Task<ChatCompletionResponse> createChatCompletion(
        ChatCompletionRequest request, std::shared_ptr<CancelToken> cancelToken = {});
    // Lazy: nothing is sent until the first pull; dropping the generator aborts the request.
    // Ends normally when the token is cancelled.
    QCoro::AsyncGenerator<ChatCompletionChunk> createChatCompletionStream(
        ChatCompletionRequest request, std::shared_ptr<CancelToken> cancelToken = {});
    // The model ids the endpoint offers, in its order; empty on any failure.
    QCoro::Task<QStringList> listModels();
    QCoro::Task<ConnectionTestResult> validateConnection();

    // Called once when the app replaces the client or shuts down: no new requests start, the
    // ones in flight finish on their own.
    void dispose();
    bool isDisposed() const;

private:
    QByteArray completionBody(ChatCompletionRequest request, bool stream) const;

    ApiClientConfig m_config;
    std::shared_ptr<HttpClient> m_http;
};
