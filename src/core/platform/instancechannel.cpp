/*
 * Lets processes that use the same library find each other through a lock file and a local socket,
 * both named after a hash of the library's path. The process whose claim() gets the lock listens;
 * another can send it files with handOver(). A request is one line of JSON, answered with "ok\n":
 * accept() checks who is calling, read() parses the line, answers and emits requested(). The lock
 * stays held as long as m_lock lives, unless the process dies first.
 */
#include "core/platform/instancechannel.h"

#include "core/utils/logger.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const Logger logger("InstanceChannel");

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// The path is made absolute and cleaned before hashing, so "x/../a.db" and "a.db" given in the
// same folder lead to one name. The first 16 hex digits keep the name short, since the path of a
// local socket has a tight length limit.
QString baseName(const QString& library)
{
    const QByteArray digest
        = QCryptographicHash::hash(QDir::cleanPath(QFileInfo(library).absoluteFilePath()).toUtf8(),
            QCryptographicHash::Sha256);
    return QStringLiteral("loomwell-") + QString::fromLatin1(digest.toHex().left(16));
}

} // namespace

InstanceChannel::InstanceChannel(const QString& library, const QString& folder, QObject* parent)
    : QObject(parent)
{
    const QString base = folder.isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
        : folder;
    QDir().mkpath(base);
    const QString name = baseName(library);
    m_socketPath = QDir(base).filePath(name + QStringLiteral(".socket"));
    m_lock = std::make_unique<QLockFile>(QDir(base).filePath(name + QStringLiteral(".lock")));
    // A lock left by a process that died is taken over at once (its pid is gone); a live one
    // is never stale however old.
    m_lock->setStaleLockTime(0);
}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();
}

bool InstanceChannel::claim()
{
    // Only the lock decides who is first. The socket may be removed only once the lock is held, or
    // a second start would cut off the running instance.
    if (!m_lock->tryLock(0))
        return false;
    // A socket left by a first instance that crashed would keep listen() from working.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // Still the only instance: it just cannot be reached; files opened later start a
        // window of their own that will find the library locked.
        logger.warning(
            QStringLiteral("Cannot listen on %1: %2").arg(m_socketPath, m_server->errorString()));
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

bool InstanceChannel::reserve()
{
    return m_lock->tryLock(0);
}

bool InstanceChannel::sameUser(const QLocalSocket& socket)
{
    // The kernel fills in the peer's credentials, so the caller cannot choose them; a failed
    // lookup counts as another user.
    ucred peer {};
    socklen_t size = sizeof(peer);
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == getuid();
}

void InstanceChannel::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(*socket)) {
            logger.warning(QStringLiteral("Refused a request from another user"));
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceChannel::read(QLocalSocket* socket)
{
    // Part of a line stays in the socket's buffer and read() runs again when more arrives; the
    // size limit keeps a sender that never ends its line from filling memory.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestBytes) {
            logger.warning(
                QStringLiteral("Refused a request larger than %1 bytes").arg(maxRequestBytes));
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxRequestBytes);
    // One request per connection: later bytes must not start a second read().
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const QJsonDocument request = QJsonDocument::fromJson(line);
    QStringList files;
    // Unreadable JSON gives an empty list, and requested() is still emitted with it. Relative
    // paths are dropped, as they would be resolved against this process's working folder and not
    // the sender's.
    for (const QJsonValue& file : request.object().value(QLatin1String("files")).toArray()) {
        if (file.isString() && QDir::isAbsolutePath(file.toString()))
            files.append(file.toString());
    }
    // The answer goes out before the signal, so the sender does not wait for whatever the
    // connected slots do.
    socket->write(acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    emit requested(files);
}

bool InstanceChannel::handOver(const QStringList& files, int timeoutMs)
{
    const QByteArray request
        = QJsonDocument(
              QJsonObject { { QStringLiteral("files"), QJsonArray::fromStringList(files) } })
              .toJson(QJsonDocument::Compact)
        + '\n';
    // The size includes the line break, to match the limit the reader applies.
    if (request.size() > maxRequestBytes) {
        logger.warning(QStringLiteral("Too many files to hand over"));
        return false;
    }
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The first instance may still be starting: it holds the lock before it listens.
    while (true) {
        // A refused connection fails at once, so the pause below keeps the loop from spinning.
        // Attempts and the later waits all draw on the one deadline.
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(qMin<qint64>(500, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(request);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        // Ends on a time-out or when the peer closes; an incomplete answer then fails the
        // comparison below.
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    return answer == acknowledgement;
}
