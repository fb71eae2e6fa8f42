#include "openaiclient.h"

#include "core/errors/failure.h"
#include "core/utils/logger.h"
#include "data/api/canceltoken.h"
#include "data/api/errorbody.h"
#include "data/api/httpclient.h"
#include "data/api/httpexception.h"
#include "data/api/interceptors/authinterceptor.h"
#include "data/api/interceptors/errorinterceptor.h"
#include "data/api/interceptors/logginginterceptor.h"
#include "data/api/models/wireformatexception.h"
#include "data/api/sseparser.h"
#include "data/api/streaminghandler.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const Logger& logger()
{
    static const Logger instance("OpenAIClient");
    return instance;
}

const QString completionsPath = QStringLiteral("/chat/completions");
const QString modelsPath = QStringLiteral("/models");

HttpRequest postCompletion(QByteArray body)
{
    return { .method = "POST", .path = completionsPath, .body = std::move(body) };
}

// The model list, without a cancel token: the settings screens wait for it to end.
QCoro::Task<HttpResponse> fetchModels(std::shared_ptr<HttpClient> http)
{
    // Arguments of awaited calls are named: GCC 12 destroys temporaries in co_await twice.
    const HttpRequest request { .method = "GET", .path = modelsPath };
    const std::shared_ptr<CancelToken> noToken;
    co_return co_await http->fetch(request, noToken);
}

// The Failure the error interceptor attached, thrown as its own kind.
[[noreturn]] void raiseFailureOf(const HttpException& error)
{
    if (error.failure())
        error.failure()->raise();
    // An exception that carries no failure still leaves as a failure kind, with the HTTP message
    // kept in its text.
    throw UnknownFailure(QStringLiteral("Unexpected error: ") + error.message());
}

QJsonDocument decodeJson(const QByteArray& body)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Qt reports a parse error through this struct and does not throw, so it is turned into an
    // exception here.
    if (error.error != QJsonParseError::NoError)
        throw WireFormatException(QStringLiteral("Malformed JSON: ") + error.errorString());
    return document;
}

// The object of a complete answer's body; a body without a JSON value is the server's failure.
QJsonObject completionObject(const QByteArray& body, const QString& emptyMessage)
{
    if (body.trimmed().isEmpty())
        throw ServerFailure(emptyMessage);
    const QJsonDocument document = decodeJson(body);
    if (document.isNull())
        throw ServerFailure(emptyMessage);
    if (!document.isObject())
        throw WireFormatException(QStringLiteral("Expected a JSON object"));
    return document.object();
}

// Whether the answer to a streamed request is a plain completion instead of an event stream.
bool isJsonAnswer(const HttpResponse& head)
{
    const QByteArray type = head.header("Content-Type");
    const qsizetype parameters = type.indexOf(';');
    return type.first(parameters < 0 ? type.size() : parameters)
               .trimmed()
               .compare("application/json", Qt::CaseInsensitive)
        == 0;
}

// The coroutines below own everything they use (the HTTP client among it), so they stay valid
// when the OpenAIClient that started them is destroyed mid-request.

QCoro::Task<ChatCompletionResponse> complete(
    std::shared_ptr<HttpClient> http, QByteArray body, std::shared_ptr<CancelToken> cancelToken)
{
    // Arguments of awaited calls are named: GCC 12 destroys temporaries in co_await twice.
    const HttpRequest request = postCompletion(std::move(body));
    std::optional<HttpResponse> response;
    std::optional<HttpException> failed;
    try {
        response = co_await http->fetch(request, cancelToken);
    } catch (const HttpException& error) {
        failed = error;
    }
    if (failed) {
        if (failed->kind() == HttpException::Kind::Cancelled)
            throw *failed;
        raiseFailureOf(*failed);
    }
    co_return ChatCompletionResponse::fromJson(
        completionObject(response->body, QStringLiteral("Empty response from server")));
}

// Forwards the body; a successful response without a single byte is an error, not an empty
// reply.
QCoro::AsyncGenerator<QByteArray> nonEmpty(QCoro::AsyncGenerator<QByteArray> bytes)
{
    bool any = false;
    auto piece = co_await bytes.begin();
    while (piece != bytes.end()) {
        // The piece is looked at before the next line moves its bytes out. An empty piece followed
        // by "a" gives false, then true, and it stays true from there on.
        any = any || !(*piece).isEmpty();
        co_yield std::move(*piece);
        co_await ++piece;
    }
    // Reached only when the body ended normally; an exception from the source leaves the loop and
    // skips this check.
    if (!any)
        throw ServerFailure(QStringLiteral("Empty stream response from server"));
}

// The body from `piece` on, the pieces before it already taken from `bytes`.
QCoro::AsyncGenerator<QByteArray> restOf(
    QCoro::AsyncGenerator<QByteArray> bytes, QCoro::AsyncGeneratorIterator<QByteArray> piece)
{
    while (piece != bytes.end()) {
        co_yield std::move(*piece);
        co_await ++piece;
    }
}

// Some proxies ignore "stream": true and answer with a plain completion. Its message becomes the
// delta of a single chunk, so the reply reads as one streamed in one piece.
QCoro::AsyncGenerator<ChatCompletionChunk> completionAsChunk(
    QCoro::AsyncGenerator<QByteArray> bytes)
{
    QByteArray body;
    auto piece = co_await bytes.begin();
    while (piece != bytes.end()) {
        body += *piece;
        // The bound of an event stream's line holds for a body read whole as well.
        if (body.size() > SseParser::maxLineBytes)
            throw ServerFailure(QStringLiteral("The server sent a reply longer than 16 MiB."));
        co_await ++piece;
    }
    const QJsonObject object
        = completionObject(body, QStringLiteral("Empty stream response from server"));
    // As in an event stream: a provider's error in place of the reply ends it as that error.
    if (object.contains(QLatin1StringView("error"))
        && !object.contains(QLatin1StringView("choices")))
        throw ServerFailure(ErrorBody::message(object));
    const ChatCompletionResponse response = ChatCompletionResponse::fromJson(object);
    ChatCompletionChunk chunk { .id = response.id,
        .object = response.object,
        .created = response.created,
        .model = response.model,
        .choices = {} };
    for (const ChatCompletionChoice& choice : response.choices) {
        chunk.choices.append({ .index = choice.index,
            .delta = { .role = choice.message.role,
                .content = choice.message.content,
                .reasoningContent = choice.message.reasoningContent },
            .finishReason = choice.finishReason });
    }
    co_yield chunk;
}

QCoro::AsyncGenerator<ChatCompletionChunk> streamChunks(
    std::shared_ptr<HttpClient> http, QByteArray body, std::shared_ptr<CancelToken> cancelToken)
{
    HttpRequest request = postCompletion(std::move(body));
    request.receiveTimeout = http->timeouts().streamReceive;
    HttpResponse head;
    auto bytes = nonEmpty(http->stream(request, cancelToken, &head));
    std::optional<HttpException> failed;
    try {
        // The headers say how to read the body; they are known once the first piece is in.
        auto first = co_await bytes.begin();
        auto chunks = isJsonAnswer(head)
            ? completionAsChunk(restOf(std::move(bytes), first))
            : StreamingHandler::parseSSEStream(restOf(std::move(bytes), first));
        auto chunk = co_await chunks.begin();
        while (chunk != chunks.end()) {
            co_yield std::move(*chunk);
            co_await ++chunk;
        }
    } catch (const HttpException& error) {
        failed = error;
    }
    // A cancellation ends the stream quietly: the caller knows from its own token.
    if (failed && failed->kind() != HttpException::Kind::Cancelled)
        raiseFailureOf(*failed);
}

QCoro::Task<QStringList> models(std::shared_ptr<HttpClient> http)
{
    QStringList ids;
    try {
        const HttpResponse response = co_await fetchModels(http);
        const QJsonDocument document = decodeJson(response.body);
        // Qt gives an empty value for a wrong shape at each step, so a body without a "data" array
        // lists no models and does not throw.
        const QJsonValue data = document.object().value(QLatin1StringView("data"));
        for (const QJsonValue& model : data.toArray()) {
            if (!model.isObject())
                continue;
            const QJsonValue id = model.toObject().value(QLatin1StringView("id"));
            // An id of another type rejects the whole list: after "a", an id of 7 throws and the
            // handler below clears "a" as well. A missing or null id only skips its own entry,
            // through the empty check that follows.
            if (!id.isUndefined() && !id.isNull() && !id.isString())
                throw WireFormatException(QStringLiteral("Expected a string under \"id\""));
            if (!id.toString().isEmpty())
                ids.append(id.toString());
        }
    } catch (const HttpException& error) {
        logger().warning(QStringLiteral("Failed to list models: ") + error.message());
        ids.clear();
    } catch (const std::exception& error) {
        logger().warning(
            QStringLiteral("Failed to list models: ") + QString::fromUtf8(error.what()));
        ids.clear();
    }
    co_return ids;
}

QCoro::Task<ConnectionTestResult> check(std::shared_ptr<HttpClient> http)
{
    ConnectionTestResult result;
    try {
        const HttpResponse response = co_await fetchModels(http);
        // Only 200 counts as success, so a 204 is reported as "Server returned 204". The body is
        // not looked at.
        result.success = response.statusCode == 200;
        if (!result.success)
            result.error = QStringLiteral("Server returned %1").arg(response.statusCode);
    } catch (const HttpException& error) {
        // Zero stands for no response at all and matches neither status tested below.
        const int status = error.response() ? error.response()->statusCode : 0;
        // The most specific text wins: the message of an auth failure, then a fixed text for 401
        // and 403, then the exception's own message, and a general one if that is empty.
        if (error.failure() && error.failure()->kind() == Failure::Kind::Auth)
            result.error = error.failure()->message();
        else if (status == 401 || status == 403)
            result.error = QStringLiteral("Authentication failed — check your API key.");
        else
            result.error = error.message().isEmpty() ? QStringLiteral("Connection failed.")
                                                     : error.message();
    } catch (const std::exception& error) {
        result.error = QStringLiteral("Unexpected error: ") + QString::fromUtf8(error.what());
    }
    co_return result;
}

} // namespace

OpenAIClient::OpenAIClient(ApiClientConfig config)
    : m_config(std::move(config))
{
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    // Without secure storage the list starts with the error interceptor, which supplies the
    // failure that raiseFailureOf() and check() read.
    if (m_config.secureStorage)
        interceptors.append(std::make_shared<AuthInterceptor>(*m_config.secureStorage));
    interceptors.append(std::make_shared<ErrorInterceptor>());
    interceptors.append(std::make_shared<LoggingInterceptor>());
    m_http = std::make_shared<HttpClient>(m_config.baseUrl, m_config.timeouts, interceptors);
}

// Gives up only this object's share of the HTTP client; running coroutines hold their own.
OpenAIClient::~OpenAIClient() = default;

QJsonObject OpenAIClient::adjustRequestBody(QJsonObject body) const
{
    // With no adjuster configured the body goes out unchanged.
    if (m_config.adjustRequestBody)
        m_config.adjustRequestBody(body);
    return body;
}

QByteArray OpenAIClient::completionBody(ChatCompletionRequest request, bool stream) const
{
    // Overrides whatever the caller set, so the flag always matches the way the reply will be
    // read. The adjuster runs after this, on the finished JSON.
    request.stream = stream;
    return ChatCompletionRequest::encode(adjustRequestBody(request.toJson()));
}

QCoro::Task<ChatCompletionResponse> OpenAIClient::createChatCompletion(
    ChatCompletionRequest request, std::shared_ptr<CancelToken> cancelToken)
{
    // This is not a coroutine itself: the body is encoded during the call, and the task that is
    // returned never refers back to this object.
    return complete(m_http, completionBody(std::move(request), false), std::move(cancelToken));
}

QCoro::AsyncGenerator<ChatCompletionChunk> OpenAIClient::createChatCompletionStream(
    ChatCompletionRequest request, std::shared_ptr<CancelToken> cancelToken)
{
    // The body is fixed now, although the request goes out only at the first pull.
    return streamChunks(m_http, completionBody(std::move(request), true), std::move(cancelToken));
}

QCoro::Task<QStringList> OpenAIClient::listModels()
{
    return models(m_http);
}

QCoro::Task<ConnectionTestResult> OpenAIClient::validateConnection()
{
    return check(m_http);
}

void OpenAIClient::dispose()
{
    // The closed state lives in the shared HTTP client, so coroutines that hold it see it too.
    m_http->close();
}

bool OpenAIClient::isDisposed() const
{
    return m_http->isClosed();
}
