#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <utility>

// One outgoing HTTP request as the interceptors see it.
struct HttpRequest {
    QByteArray method; // "GET", "POST"
    QString path; // "/chat/completions"; the client joins it to the base URL
    QUrl url; // set by the client before the interceptors run
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool streamed = false; // the response body is read piece by piece
    // Longest wait for data once the request is sent; zero takes the client's default.
    std::chrono::milliseconds receiveTimeout { 0 };

    // Header names compare without regard to case.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(QByteArrayView name);
    QByteArray header(QByteArrayView name) const;
};
