/*
 * Runs one timer and one wait queue over a network reply. The timer starts with the connect limit,
 * changes to the receive limit once the request counts as sent, and restarts on each header or
 * data signal. A time-out or a cancel records its reason and aborts the reply, whose finished
 * signal stops the timer and wakes the reader.
 */
#include "inflightreply.h"

#include "data/api/canceltoken.h"

#include <QNetworkReply>

InFlightReply::InFlightReply(QNetworkReply* reply, std::chrono::milliseconds connectTimeout,
    std::chrono::milliseconds receiveTimeout, const std::shared_ptr<CancelToken>& cancelToken)
    : m_reply(reply)
    , m_connectTimeout(connectTimeout)
    , m_receiveTimeout(receiveTimeout)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &InFlightReply::onTimeout);
    m_timer.start(m_connectTimeout);

    connect(reply, &QNetworkReply::requestSent, this, &InFlightReply::onSent);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            onSent();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &InFlightReply::onProgress);
    connect(reply, &QNetworkReply::readyRead, this, &InFlightReply::onProgress);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_timer.stop();
        wake();
    });
    // The connection hears only a cancel signalled after this point.
    if (cancelToken) {
        connect(
            cancelToken.get(), &CancelToken::cancelled, this, [this, token = cancelToken.get()] {
                abortFor(HttpException::Kind::Cancelled, token->reason());
            });
    }
}

InFlightReply::~InFlightReply()
{
    // The QPointer is null when the reply was already deleted elsewhere.
    if (!m_reply)
        return;
    // Must come before abort(), which emits finished() at once and would call back into an object
    // being destroyed.
    disconnect(m_reply, nullptr, this, nullptr);
    if (!m_reply->isFinished())
        m_reply->abort();
    m_reply->deleteLater();
}

bool InFlightReply::hasHeaders() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

void InFlightReply::onSent()
{
    // Without this guard each upload report would restart the receive timer.
    if (m_sent)
        return;
    m_sent = true;
    if (!m_reply->isFinished())
        m_timer.start(m_receiveTimeout);
}

void InFlightReply::onProgress()
{
    // Headers or data prove the request went out, even if no sent signal came.
    m_sent = true;
    if (!m_reply->isFinished())
        m_timer.start(m_receiveTimeout);
    wake();
}

void InFlightReply::wake()
{
    // Queued, so the reader never runs inside a signal of the reply, the timer or the cancel
    // token, and may drop the reply as soon as it resumes.
    m_news.wakeOne();
}

void InFlightReply::onTimeout()
{
    if (!m_sent) {
        abortFor(HttpException::Kind::ConnectionTimeout,
            QStringLiteral("Connection timed out after %1 ms").arg(m_connectTimeout.count()));
    } else {
        abortFor(HttpException::Kind::ReceiveTimeout,
            QStringLiteral("Receive timed out: no data for %1 ms").arg(m_receiveTimeout.count()));
    }
}

void InFlightReply::abortFor(HttpException::Kind kind, const QString& message)
{
    // The first reason wins, and a finished reply keeps its own outcome.
    if (m_abortKind || !m_reply || m_reply->isFinished())
        return;
    m_abortKind = kind;
    m_abortMessage = message;
    m_reply->abort(); // finishes the reply, which wakes the reader
}
