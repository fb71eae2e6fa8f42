#pragma once

#include "core/errors/failure.h"
#include "data/api/httprequest.h"
#include "data/api/httpresponse.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

// An HTTP-layer error: the request did not produce a successful response. The error
// interceptor attaches the Failure that the app reports for it.
class HttpException : public std::exception {
public:
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse, // a status outside 200-299
        Cancelled,
        ConnectionError,
        Unknown,
    };

    // The copy of the request kept here has no Authorization header, so an error can be passed
    // around and logged without carrying the key.
    HttpException(Kind kind, QString message, HttpRequest request,
        std::optional<HttpResponse> response = std::nullopt);

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const HttpRequest& request() const { return m_request; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    const char* what() const noexcept override { return m_text.constData(); }

    const std::shared_ptr<const Failure>& failure() const { return m_failure; }
    void attachFailure(std::shared_ptr<const Failure> failure) { m_failure = std::move(failure); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_text;
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
    std::shared_ptr<const Failure> m_failure;
};
