/*
 * Turns an HTTP error into the Failure reported for it. onError attaches one, failureFor chooses
 * it by the error's kind, and a bad status goes on to failureForStatus, which chooses by status
 * code. For a 400, and for codes without a case of their own, the text comes from the answer's
 * body, or from its reason phrase when the body was not read.
 */
#include "errorinterceptor.h"

#include "data/api/errorbody.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString unknownError = QStringLiteral("Unknown error");

// The parsed body of an error response: a JSON object, or else its text.
struct ErrorResponseBody {
    // Unset both for invalid JSON and for valid JSON of another type; otherJson tells the two
    // apart.
    std::optional<QJsonObject> object;
    QString text;
    bool otherJson = false; // valid JSON that is not an object
};

// An empty body is not valid JSON, so it comes back as empty text with no object.
ErrorResponseBody readBody(const HttpResponse& response)
{
    ErrorResponseBody body;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            body.object = document.object();
        else
            body.otherJson = true;
    } else {
        body.text = QString::fromUtf8(response.body);
    }
    return body;
}

QString extractMessage(const std::optional<HttpResponse>& response)
{
    if (!response)
        return unknownError;
    // Without a body, the status line is all there is.
    if (response->bodyUnread) {
        return response->reasonPhrase.isEmpty() ? unknownError
                                                : QString::fromUtf8(response->reasonPhrase);
    }
    const ErrorResponseBody body = readBody(*response);
    if (body.object)
        return ErrorBody::message(*body.object);
    // An array such as [1] is not shown as raw text; like an empty body, it gives "Unknown error".
    if (!body.otherJson && !body.text.isEmpty())
        return body.text;
    return unknownError;
}

bool mentionsContextLength(const std::optional<HttpResponse>& response)
{
    if (!response)
        return false;
    const QLatin1StringView marker("context_length");
    if (response->bodyUnread)
        return QString::fromUtf8(response->reasonPhrase).contains(marker);
    const ErrorResponseBody body = readBody(*response);
    // Searching the object's whole text finds the marker in a key or a value at any depth, so the
    // layout of the error body does not matter.
    if (body.object)
        return QString::fromUtf8(QJsonDocument(*body.object).toJson(QJsonDocument::Compact))
            .contains(marker);
    return !body.otherJson && body.text.contains(marker);
}

// "retry-after" in whole seconds; a date or anything else leaves the wait unknown.
std::optional<std::chrono::seconds> retryAfter(const HttpResponse& response)
{
    bool ok = false;
    // "120" gives 120 seconds and "0" a valid wait of zero, while "-5" and an absent header give
    // none.
    const qint64 seconds = response.header("retry-after").trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

std::shared_ptr<const Failure> failureForStatus(const HttpException& error)
{
    const std::optional<HttpResponse>& response = error.response();
    // Without a response the status is 0, which falls to the default case and reads "HTTP 0:
    // Unknown error".
    const int status = response ? response->statusCode : 0;
    switch (status) {
    case 400:
        if (mentionsContextLength(response)) {
            return std::make_shared<ContextLengthFailure>(
                QStringLiteral("The conversation is too long for this model."));
        }
        return std::make_shared<ServerFailure>(
            QStringLiteral("Bad request: ") + extractMessage(response), status);
    case 401:
    case 403:
        return std::make_shared<AuthFailure>(QStringLiteral("Invalid or missing API key."));
    case 429: {
        // The status can be 429 only when a response exists, so it may be dereferenced here.
        const auto wait = retryAfter(*response);
        return std::make_shared<RateLimitFailure>(wait
                ? QStringLiteral("Rate limited. Retry after %1s.").arg(wait->count())
                : QStringLiteral("Rate limited. Please wait before retrying."),
            wait);
    }
    case 500:
    case 502:
    case 503:
        return std::make_shared<ServerFailure>(
            QStringLiteral("Server error (%1). Try again later.").arg(status), status);
    default:
        return std::make_shared<ServerFailure>(
            QStringLiteral("HTTP %1: ").arg(status) + extractMessage(response), status);
    }
}

} // namespace

void ErrorInterceptor::onError(HttpException& error)
{
    // A Failure that is already attached is kept, so running this twice changes nothing.
    if (!error.failure())
        error.attachFailure(failureFor(error));
}

std::shared_ptr<const Failure> ErrorInterceptor::failureFor(const HttpException& error)
{
    switch (error.kind()) {
    case HttpException::Kind::ConnectionTimeout:
    case HttpException::Kind::SendTimeout:
    case HttpException::Kind::ReceiveTimeout:
        return std::make_shared<NetworkFailure>(
            QStringLiteral("Request timed out. Check your connection."));
    case HttpException::Kind::ConnectionError:
        return std::make_shared<NetworkFailure>(
            QStringLiteral("Unable to connect. Check your network."));
    case HttpException::Kind::BadResponse:
        return failureForStatus(error);
    // These kinds leave the switch and share the generic text below, which includes the
    // exception's own message. With no default label, a compiler can warn when a new Kind is not
    // handled.
    case HttpException::Kind::BadCertificate:
    case HttpException::Kind::Cancelled:
    case HttpException::Kind::Unknown:
        break;
    }
    return std::make_shared<UnknownFailure>(QStringLiteral("Unexpected error: ") + error.message());
}
