#pragma once

#include "data/api/httpexception.h"
#include "data/api/waitqueue.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class CancelToken;

// A reply while it is being read. Owns it: leaving it aborts a reply that has not finished, and
// the reply is deleted from the event loop, never inside one of its own signals. Watches the
// time without progress (first until the request is sent, then between pieces of data) and the
// cancel token, aborting the reply on either and remembering why.
class InFlightReply : public QObject {
    Q_OBJECT

public:
    InFlightReply(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
        std::chrono::milliseconds receiveTimeout, const std::shared_ptr<CancelToken>& cancelToken);
    ~InFlightReply() override;

    QNetworkReply& reply() const { return *m_reply; }
    bool hasHeaders() const;

    // Set when this object aborted the reply: a time-out or the cancel token.
    const std::optional<HttpException::Kind>& abortKind() const { return m_abortKind; }
    const QString& abortMessage() const { return m_abortMessage; }

    // Resumes at the next news of the reply: headers, data or its end. Check the state first:
    // news that came before the call is not reported again.
    WaitQueue::Awaiter news() { return m_news.wait(); }

private:
    void onProgress();
    void onSent();
    void onTimeout();
    void abortFor(HttpException::Kind kind, const QString& message);
    void wake();

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    WaitQueue m_news;
    std::chrono::milliseconds m_connectTimeout;
    std::chrono::milliseconds m_receiveTimeout;
    bool m_sent = false;
    std::optional<HttpException::Kind> m_abortKind;
    QString m_abortMessage;
};
