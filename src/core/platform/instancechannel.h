#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running window per library. The first start takes a lock in the user's runtime folder
// and listens on a local socket beside it; a later start for the same library hands its files
// over that socket and ends, so the database keeps one writer and the user sees the window
// already open. Only processes of the same user are listened to.
class InstanceChannel : public QObject {
    Q_OBJECT

public:
    // At most this much is read from one request.
    static constexpr qint64 maxRequestBytes = 1024 * 1024;

    // `library` names what the instances share (the database path): starts for other
    // libraries never meet. `folder` is where the lock and the socket go (the runtime folder
    // when empty).
    explicit InstanceChannel(
        const QString& library, const QString& folder = {}, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // True when this process is the first for the library; it then listens for later ones.
    bool claim();
    // Takes the library without listening, for a tool that must have it to itself for a while
    // (a restore): false while the app, or another such tool, has it.
    bool reserve();
    // Sends the files (absolute paths) to the first instance and waits for it to take them;
    // false when none answered within the time. The first listens from the moment it starts,
    // before its window is loaded, so the time allows for a slow start of the first.
    bool handOver(const QStringList& files, int timeoutMs = 20000);

    QString socketPath() const { return m_socketPath; }

signals:
    // A later start asked for the window, with the files it was given.
    void requested(const QStringList& files);

private:
    void accept();
    void read(QLocalSocket* socket);
    static bool sameUser(const QLocalSocket& socket);

    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
