#pragma once

#include "data/api/httprequest.h"
#include "data/api/httpresponse.h"
#include "data/api/httptimeouts.h"
#include "data/api/interceptors/httpinterceptor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <memory>

class QNetworkAccessManager;
class CancelToken;
class InFlightReply;

// HTTP over one network manager, with interceptors around every request. Failures are thrown
// as HttpException after the interceptors' onError. Callers keep the client alive (shared)
// while a request runs, so the manager is never deleted under a live reply.
class HttpClient {
public:
    HttpClient(QString baseUrl, HttpTimeouts timeouts,
        QList<std::shared_ptr<HttpInterceptor>> interceptors);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const QString& baseUrl() const { return m_baseUrl; }
    const HttpTimeouts& timeouts() const { return m_timeouts; }

    // The base URL text followed by the path, with every "//" after the scheme's ":/" collapsed,
    // so a base URL with a trailing slash works. The base URL is used as stored.
    static QString joinUrl(const QString& baseUrl, const QString& path);

    // Sends the request and reads the whole response.
    QCoro::Task<HttpResponse> fetch(HttpRequest request, std::shared_ptr<CancelToken> cancelToken);
    // Sends the request on the first pull, fails unless the status is 2xx, then yields the body
    // in pieces as they arrive. Dropping the generator aborts the request. `head`, when given,
    // receives the status line and headers before the first piece (or the end) is delivered.
    QCoro::AsyncGenerator<QByteArray> stream(HttpRequest request,
        std::shared_ptr<CancelToken> cancelToken, HttpResponse* head = nullptr);

    // No new requests start; those in flight run to their end.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    // The most of an error answer's body that a streamed request reads.
    static constexpr qsizetype maxErrorBodyBytes = 1024 * 1024;

private:
    // Reads the body of an error answer to a streamed request into `response`, at most
    // maxErrorBodyBytes and within the receive time-out; a body that does not arrive in time is
    // left unread, and the status line speaks for it.
    QCoro::Task<void> readErrorBody(InFlightReply& inFlight, HttpResponse& response) const;
    QCoro::Task<std::unique_ptr<InFlightReply>> send(
        HttpRequest& request, const std::shared_ptr<CancelToken>& cancelToken);
    std::optional<HttpException> errorOf(const HttpRequest& request, const InFlightReply& inFlight,
        const std::optional<HttpResponse>& response) const;
    HttpException failed(HttpException error) const;
    void responded(const HttpRequest& request, const HttpResponse& response) const;

    QString m_baseUrl;
    HttpTimeouts m_timeouts;
    QList<std::shared_ptr<HttpInterceptor>> m_interceptors;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    bool m_closed = false;
};
