#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTcpServer>

#include <memory>
#include <utility>

class QTcpSocket;

using LoopbackHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One scripted answer of the loopback server: a status line, headers, and a body written in
// pieces, each after its own delay, then an ending.
struct LoopbackResponse {
    struct Piece {
        int delayMs = 0;
        QByteArray bytes;
    };
    enum class Ending {
        Complete, // the body ends properly and the connection closes
        Close, // the connection closes in the middle: no final chunk, or short of the length
               // (Qt takes a chunked body without its final chunk as complete)
        Stall, // nothing more is sent and the connection stays open
    };

    int status = 200;
    QByteArray reason; // empty: the standard phrase of the status
    LoopbackHeaders headers;
    QList<Piece> pieces;
    bool chunked = false; // Transfer-Encoding: chunked, one HTTP chunk per piece
    Ending ending = Ending::Complete;
    bool silent = false; // reads the request and never answers

    static LoopbackResponse json(int status, const QByteArray& body, LoopbackHeaders headers = {});
    static LoopbackResponse text(int status, const QByteArray& body);
    // A 200 model list ("GET /models") with these ids, in this order.
    static LoopbackResponse modelList(const QList<QByteArray>& ids);
    // A 200 event stream, chunked, one piece per element, each after `delayMs`.
    static LoopbackResponse events(const QList<QByteArray>& pieces, int delayMs = 0);
    static LoopbackResponse noAnswer();
};

// A request as the server received it.
struct LoopbackRequest {
    QByteArray method;
    QByteArray path;
    LoopbackHeaders headers;
    QByteArray body;
    bool closedByClient = false; // the client went away before the answer was complete

    QByteArray header(QByteArrayView name) const; // case-insensitive; empty when absent
    bool hasHeader(QByteArrayView name) const;
    QJsonObject json() const;
};

// An HTTP/1.1 server on 127.0.0.1 for tests: answers requests in arrival order with the
// responses queued for it (404 when none is left), one request per connection, and records
// what it received.
class LoopbackServer : public QObject {
    Q_OBJECT

public:
    explicit LoopbackServer(QObject* parent = nullptr);
    // Serves HTTPS with this certificate and key instead.
    explicit LoopbackServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~LoopbackServer() override;

    QString baseUrl() const; // "http://127.0.0.1:<port>" (or https)
    quint16 port() const { return m_server->serverPort(); }

    void enqueue(LoopbackResponse response);
    const QList<LoopbackRequest>& requests() const { return m_requests; }
    // Connections the server still holds open.
    int openConnections() const { return m_open; }

signals:
    void requestReceived();

private:
    struct Connection;

    void listen();
    void accept();
    void read(Connection* connection);
    void respond(Connection* connection);
    void writePiece(Connection* connection, qsizetype index);
    void finish(Connection* connection);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QList<LoopbackResponse> m_queue;
    QList<LoopbackRequest> m_requests;
    QList<Connection*> m_connections;
    int m_open = 0;
};
