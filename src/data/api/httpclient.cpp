/*
 * Carries a request from interceptors through the network to a response, either whole or piece by
 * piece. Both public coroutines go through the same sending step, which completes the request,
 * lets the interceptors at it and starts the reply, and then sleep on the reply's news until there
 * is something to act on. Once headers or the end have arrived, one shared check turns the state
 * of the reply into an error or none. Errors reach the interceptors before they are thrown, and a
 * successful head is announced to them before the caller gets any of the body.
 */
#include "httpclient.h"

#include "data/api/canceltoken.h"
#include "data/api/httpexception.h"
#include "data/api/inflightreply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Consulted only after aborts and bad statuses have been ruled out, so it sorts plain transport
// errors; those not listed become Unknown.
HttpException::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return HttpException::Kind::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpException::Kind::ConnectionError;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpException::Kind::ConnectionTimeout;
    case QNetworkReply::OperationCanceledError:
        return HttpException::Kind::Cancelled;
    default:
        return HttpException::Kind::Unknown;
    }
}

// 299 passes and 304 does not, so a redirect status left as the final answer counts as a failure.
bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// Status and headers of a reply whose headers have arrived.
HttpResponse headOf(QNetworkReply& reply, bool bodyUnread)
{
    HttpResponse response;
    // A missing status attribute converts to 0, which isSuccess rejects.
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reasonPhrase
        = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.headers = reply.rawHeaderPairs();
    response.bodyUnread = bodyUnread;
    return response;
}

// A reply that ended without error and without a status line: not a valid HTTP exchange.
HttpException noResponse(const HttpRequest& request)
{
    return HttpException(HttpException::Kind::Unknown, QStringLiteral("No HTTP response"), request);
}

} // namespace

HttpClient::HttpClient(
    QString baseUrl, HttpTimeouts timeouts, QList<std::shared_ptr<HttpInterceptor>> interceptors)
    : m_baseUrl(std::move(baseUrl))
    , m_timeouts(timeouts)
    , m_interceptors(std::move(interceptors))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    // A redirect to another origin would take the bearer key along to a host the user never
    // configured.
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpClient::~HttpClient()
{
    // The last holder may be a request that is just finishing; its reply goes from the event
    // loop, and the manager after it.
    m_manager.release()->deleteLater();
}

QString HttpClient::joinUrl(const QString& baseUrl, const QString& path)
{
    QString url = baseUrl + path;
    const qsizetype scheme = url.indexOf(QLatin1StringView(":/"));
    if (scheme < 0)
        return url;
    QString rest = url.mid(scheme + 2);
    // One pass only halves a run: "////" becomes "//", so it repeats until no pair is left.
    while (rest.contains(QLatin1StringView("//")))
        rest.replace(QLatin1StringView("//"), QLatin1StringView("/"));
    return url.left(scheme + 2) + rest;
}

// Returns the error instead of throwing it, so that the throw stays visible at the call site.
// Interceptors run in list order on this one copy.
HttpException HttpClient::failed(HttpException error) const
{
    for (const auto& interceptor : m_interceptors)
        interceptor->onError(error);
    return error;
}

void HttpClient::responded(const HttpRequest& request, const HttpResponse& response) const
{
    for (const auto& interceptor : m_interceptors)
        interceptor->onResponse(request, response);
}

// Works on the caller's own request object, so the URL, headers and time-out filled in here also
// show up in errors built later. That object must outlive the await.
QCoro::Task<std::unique_ptr<InFlightReply>> HttpClient::send(
    HttpRequest& request, const std::shared_ptr<CancelToken>& cancelToken)
{
    request.url = QUrl(joinUrl(m_baseUrl, request.path));
    request.setHeader("Content-Type", "application/json");
    // Zero or less means the request set no time-out of its own.
    if (request.receiveTimeout.count() <= 0)
        request.receiveTimeout = m_timeouts.receive;
    if (m_closed) {
        throw failed(HttpException(
            HttpException::Kind::Unknown, QStringLiteral("The client has been closed"), request));
    }

    // The first interceptor that throws stops the rest, and nothing is sent; its text is kept past
    // the handler and becomes the message of an Unknown error.
    std::optional<QString> interceptorError;
    try {
        for (const auto& interceptor : m_interceptors)
            co_await interceptor->onRequest(request);
    } catch (const std::exception& error) {
        interceptorError = QString::fromUtf8(error.what());
    }
    if (interceptorError)
        throw failed(HttpException(HttpException::Kind::Unknown, *interceptorError, request));
    // Tested after the interceptors because they can suspend, and the token may be cancelled
    // meanwhile.
    if (cancelToken && cancelToken->isCancelled()) {
        throw failed(HttpException(HttpException::Kind::Cancelled, cancelToken->reason(), request));
    }

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    QNetworkReply* reply = request.body.isEmpty() && request.method == "GET"
        ? m_manager->get(networkRequest)
        : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    co_return std::make_unique<InFlightReply>(
        reply, m_timeouts.connect, request.receiveTimeout, cancelToken);
}

// The order decides which cause is reported. An abort comes first, as it also leaves an error on
// the reply. The status comes next, since Qt reports a 404 as a network error too, which kindOf
// would reduce to Unknown.
std::optional<HttpException> HttpClient::errorOf(const HttpRequest& request,
    const InFlightReply& inFlight, const std::optional<HttpResponse>& response) const
{
    if (inFlight.abortKind())
        return HttpException(*inFlight.abortKind(), inFlight.abortMessage(), request, response);
    if (response && !isSuccess(response->statusCode)) {
        return HttpException(HttpException::Kind::BadResponse,
            QStringLiteral("The server answered %1 %2")
                .arg(response->statusCode)
                .arg(QString::fromUtf8(response->reasonPhrase))
                .trimmed(),
            request, response);
    }
    // Reached with a 2xx head as well, for instance when the connection drops halfway through the
    // body.
    const QNetworkReply::NetworkError error = inFlight.reply().error();
    if (error == QNetworkReply::NoError)
        return std::nullopt;
    return HttpException(kindOf(error), inFlight.reply().errorString(), request, response);
}

QCoro::Task<void> HttpClient::readErrorBody(InFlightReply& inFlight, HttpResponse& response) const
{
    QNetworkReply& reply = inFlight.reply();
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // The flag and timer live in this coroutine's frame, and the timer dies with it, so the
    // callback cannot touch them afterwards.
    QObject::connect(&deadline, &QTimer::timeout, &reply, [&late, &reply] {
        late = true;
        reply.abort(); // finishes the reply, which wakes the reader
    });
    deadline.start(m_timeouts.receive);

    QByteArray body;
    while (true) {
        // Asking only for the remaining room keeps the body within the limit. Reading before
        // testing for the end picks up bytes that arrived together with it.
        body += reply.read(maxErrorBodyBytes - body.size());
        if (body.size() >= maxErrorBodyBytes || reply.isFinished())
            break;
        auto news = inFlight.news();
        co_await news;
    }
    // A partial body is dropped and bodyUnread stays true.
    if (late)
        co_return;
    response.body = std::move(body);
    response.bodyUnread = false;
}

// Both parameters are taken by value so they live in the coroutine frame across suspensions.
QCoro::Task<HttpResponse> HttpClient::fetch(
    HttpRequest request, std::shared_ptr<CancelToken> cancelToken)
{
    const std::unique_ptr<InFlightReply> inFlight = co_await send(request, cancelToken);
    QNetworkReply& reply = inFlight->reply();
    while (!reply.isFinished()) {
        auto news = inFlight->news();
        co_await news;
    }

    std::optional<HttpResponse> response;
    // The body is read before the error check, so an exception for a bad status carries it.
    if (inFlight->hasHeaders()) {
        response = headOf(reply, false);
        response->body = reply.readAll();
    }
    if (auto error = errorOf(request, *inFlight, response))
        throw failed(std::move(*error));
    if (!response)
        throw failed(noResponse(request));
    responded(request, *response);
    co_return std::move(*response);
}

QCoro::AsyncGenerator<QByteArray> HttpClient::stream(
    HttpRequest request, std::shared_ptr<CancelToken> cancelToken, HttpResponse* headOut)
{
    // Set before sending so that interceptors can see it.
    request.streamed = true;
    const std::unique_ptr<InFlightReply> inFlight = co_await send(request, cancelToken);
    QNetworkReply& reply = inFlight->reply();
    // The end must also stop the wait, as a failed connection never delivers headers.
    while (!reply.isFinished() && !inFlight->hasHeaders()) {
        auto news = inFlight->news();
        co_await news;
    }

    std::optional<HttpResponse> head;
    if (inFlight->hasHeaders())
        head = headOf(reply, true);
    // An error status ends the exchange, with the body read as for a plain request, so the
    // provider's own message and its reason are the same either way.
    if (head && !isSuccess(head->statusCode) && !inFlight->abortKind())
        co_await readErrorBody(*inFlight, *head);
    if (auto error = errorOf(request, *inFlight, head))
        throw failed(std::move(*error));
    if (!head)
        throw failed(noResponse(request));
    responded(request, *head);
    // Written only on success; a request that fails earlier leaves the caller's object untouched.
    if (headOut)
        *headOut = *head;

    while (true) {
        // Buffered bytes go out before the end is considered, so a last piece that arrives with
        // the end is still delivered.
        if (reply.bytesAvailable() > 0) {
            QByteArray piece = reply.readAll(); // named: see the note on co_await temporaries
            co_yield piece;
            continue;
        }
        if (reply.isFinished())
            break;
        auto news = inFlight->news();
        co_await news;
    }
    // A failure in mid-body surfaces on the pull after the last piece, so the consumer may already
    // hold part of the answer, and interceptors can see onError after onResponse.
    if (auto error = errorOf(request, *inFlight, head))
        throw failed(std::move(*error));
}
