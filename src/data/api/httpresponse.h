#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// A response as far as it was read: always the status line and headers; the body of every
// request that is not streamed, and of a streamed request's error answer.
struct HttpResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Set when the body was not read: a streamed answer, or an error answer to a streamed request
    // whose body did not arrive in time.
    bool bodyUnread = false;

    // Header names compare without regard to case; empty when absent.
    QByteArray header(QByteArrayView name) const;
};
