#include "offlinenetwork.h"

#include <QNetworkReply>
#include <QQmlEngine>
#include <QTimer>

namespace {

// A reply that has already failed: finished, with nothing to read. The signals come from the
// event loop, as a real reply's would, after the caller has connected to them.
class RefusedReply : public QNetworkReply {
    Q_OBJECT

public:
    RefusedReply(
        QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        setOpenMode(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(ContentAccessDenied,
            QStringLiteral("%1 was not loaded: the window never fetches from the network")
                .arg(request.url().toDisplayString()));
        setFinished(true);
        QTimer::singleShot(0, this, [this] {
            emit errorOccurred(error());
            emit finished();
        });
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace

bool OfflineNetworkAccessManager::isLocal(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

QNetworkReply* OfflineNetworkAccessManager::createRequest(
    Operation operation, const QNetworkRequest& request, QIODevice* body)
{
    if (isLocal(request.url()))
        return QNetworkAccessManager::createRequest(operation, request, body);
    return new RefusedReply(operation, request, this);
}

QNetworkAccessManager* OfflineNetworkFactory::create(QObject* parent)
{
    return new OfflineNetworkAccessManager(parent);
}

void OfflineNetworkFactory::install(QQmlEngine& engine)
{
    // The engine keeps the factory without owning it; one for the process outlives them all.
    static OfflineNetworkFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

#include "offlinenetwork.moc"
