/*
 * Turns raw TCP or TLS connections into recorded HTTP requests and plays back scripted answers to
 * them. A connection passes from accept to read, which collects bytes until a whole request is
 * there, then to respond, which takes the next queued answer and sends the head. From there
 * writePiece reschedules itself through timers, one piece at a time, until finish applies the
 * ending. Everything runs from signals and timers, so the thread needs a running event loop. An
 * answer must be enqueued before its request has been fully read, otherwise the 404 goes out.
 */
#include "loopbackserver.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

// State of one accepted socket, freed by its disconnected handler or by the server's destructor.
// requestIndex stays -1 until a whole request has been recorded, and is an index rather than a
// pointer because m_requests can reallocate as it grows.
struct LoopbackServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray received;
    qsizetype requestIndex = -1;
    LoopbackResponse response;
    bool answered = false; // the whole answer was sent
};

namespace {

// Used when a response gives no reason of its own; a status outside this list gets the placeholder
// "Status".
QByteArray standardReason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 418:
        return "I'm a teapot";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// The first match wins when a header is repeated.
QByteArray findHeader(const LoopbackHeaders& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

// The caller's headers go out first and Content-Type is appended after them.
LoopbackResponse LoopbackResponse::json(int status, const QByteArray& body, LoopbackHeaders headers)
{
    headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return { .status = status, .headers = headers, .pieces = { { 0, body } } };
}

// The ids are pasted in without JSON escaping, so they must not contain quotes or backslashes. An
// empty list gives "data":[].
LoopbackResponse LoopbackResponse::modelList(const QList<QByteArray>& ids)
{
    QByteArrayList entries;
    for (const QByteArray& id : ids)
        entries << "{\"id\":\"" + id + "\",\"object\":\"model\"}";
    return json(200, "{\"object\":\"list\",\"data\":[" + entries.join(',') + "]}");
}

LoopbackResponse LoopbackResponse::text(int status, const QByteArray& body)
{
    return { .status = status,
        .headers = { { "Content-Type", "text/plain; charset=utf-8" } },
        .pieces = { { 0, body } } };
}

LoopbackResponse LoopbackResponse::events(const QList<QByteArray>& pieces, int delayMs)
{
    LoopbackResponse response { .status = 200,
        .headers = { { "Content-Type", "text/event-stream" }, { "Cache-Control", "no-cache" } },
        .chunked = true };
    for (const QByteArray& piece : pieces)
        response.pieces.append({ delayMs, piece });
    return response;
}

// With silent set, respond returns before writing even the status line, and Stall keeps it from
// closing the connection, so the client waits until it gives up.
LoopbackResponse LoopbackResponse::noAnswer()
{
    return { .ending = Ending::Stall, .silent = true };
}

QByteArray LoopbackRequest::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

// Tells a header sent with an empty value from one that is absent, which header() cannot.
bool LoopbackRequest::hasHeader(QByteArrayView name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A body that is not valid JSON, or whose top level is not an object, gives an empty object.
QJsonObject LoopbackRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

LoopbackServer::LoopbackServer(QObject* parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
{
    listen();
}

LoopbackServer::LoopbackServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    m_tls = true;
    listen();
}

// Both constructors call this last, since m_server must already be the plain or the TLS server. No
// port is given, so the system picks a free one, which port() then reports.
void LoopbackServer::listen()
{
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &LoopbackServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("The loopback server could not listen: %s", qPrintable(m_server->errorString()));
}

LoopbackServer::~LoopbackServer()
{
    m_server->close();
    for (Connection* connection : std::as_const(m_connections)) {
        // abort() can emit disconnected, and that handler would remove from m_connections during
        // this loop and delete the connection a second time.
        disconnect(connection->socket, nullptr, this, nullptr);
        connection->socket->abort();
        delete connection;
    }
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

void LoopbackServer::enqueue(LoopbackResponse response)
{
    m_queue.append(std::move(response));
}

void LoopbackServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new Connection { .socket = socket };
        // The socket starts as a child of m_server; the new parent ties its lifetime to this
        // object instead.
        socket->setParent(this);
        // Small pieces are sent at once instead of being held back to be merged with later ones.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++m_open;
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { read(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            // Leaving during a stalled answer counts as well, because finish never sets answered
            // for Stall.
            if (connection->requestIndex >= 0 && !connection->answered)
                m_requests[connection->requestIndex].closedByClient = true;
            --m_open;
            m_connections.removeOne(connection);
            // The socket is still emitting this signal, so it can't be deleted directly here.
            connection->socket->deleteLater();
            delete connection;
        });
    }
}

// Runs for each batch of bytes and parses the head again from the start until the request is
// complete. Splitting on '\n' leaves a '\r' on the lines, which trimmed() removes.
void LoopbackServer::read(Connection* connection)
{
    connection->received += connection->socket->readAll();
    if (connection->requestIndex >= 0)
        return; // one request per connection; anything more is ignored
    const qsizetype headEnd = connection->received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = connection->received.left(headEnd).split('\n');
    LoopbackRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append(
                { lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed() });
    }
    // A missing Content-Length converts to 0, so the request counts as complete right after its
    // head. With headEnd 100, 110 bytes received and a length of 20, only 6 body bytes are there
    // and the method waits for more.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (connection->received.size() - (headEnd + 4) < length)
        return; // the body is still coming
    request.body = connection->received.mid(headEnd + 4, length);
    m_requests.append(request);
    connection->requestIndex = m_requests.size() - 1;
    // Emitted before the queue is looked at, so a directly connected slot can still enqueue the
    // answer to this very request.
    emit requestReceived();
    respond(connection);
}

void LoopbackServer::respond(Connection* connection)
{
    connection->response = m_queue.isEmpty()
        ? LoopbackResponse::json(404, R"({"error":{"message":"Nothing queued"}})")
        : m_queue.takeFirst();
    const LoopbackResponse& response = connection->response;
    if (response.silent) {
        if (response.ending == LoopbackResponse::Ending::Close)
            finish(connection);
        return;
    }
    // The head is sent straight away; the delay of the first piece starts only after it.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + (response.reason.isEmpty() ? standardReason(response.status) : response.reason) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        qsizetype length = 0;
        for (const auto& piece : response.pieces)
            length += piece.bytes.size();
        // A body that is cut off announces more than it sends.
        if (response.ending == LoopbackResponse::Ending::Close)
            ++length;
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    connection->socket->write(head);
    connection->socket->flush();
    writePiece(connection, 0);
}

// Each delay starts once the previous piece is written, so they add up: three pieces of 50 ms end
// after about 150 ms. Even a delay of 0 goes through the event loop.
void LoopbackServer::writePiece(Connection* connection, qsizetype index)
{
    const LoopbackResponse& response = connection->response;
    if (index == response.pieces.size()) {
        finish(connection);
        return;
    }
    const LoopbackResponse::Piece& piece = response.pieces[index];
    QPointer<QTcpSocket> socket = connection->socket;
    QTimer::singleShot(piece.delayMs, socket, [this, connection, socket, index] {
        // The connection is freed when its socket disconnects, so the socket is checked before
        // connection is touched.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray& bytes = connection->response.pieces[index].bytes;
        if (connection->response.chunked) {
            if (bytes.isEmpty()) {
                writePiece(connection, index + 1); // an empty chunk would end the body
                return;
            }
            // Chunk sizes are hexadecimal: 26 bytes are announced as "1a".
            socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        } else {
            socket->write(bytes);
        }
        socket->flush();
        writePiece(connection, index + 1);
    });
}

void LoopbackServer::finish(Connection* connection)
{
    switch (connection->response.ending) {
    case LoopbackResponse::Ending::Complete:
        if (connection->response.chunked)
            connection->socket->write("0\r\n\r\n");
        // Set before disconnecting, because the disconnected handler reads it and then frees the
        // connection, possibly within that call. Nothing may use connection afterwards.
        connection->answered = true;
        connection->socket->disconnectFromHost();
        break;
    case LoopbackResponse::Ending::Close:
        connection->answered = true;
        connection->socket->disconnectFromHost();
        break;
    case LoopbackResponse::Ending::Stall:
        break;
    }
}
