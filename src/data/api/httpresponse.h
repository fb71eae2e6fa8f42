#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// A response as far as it was read: always the status line and headers; the body only for
// requests that are not streamed.
struct HttpResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool streamed = false;

    // Header names compare without regard to case; empty when absent.
    QByteArray header(QByteArrayView name) const;
};
