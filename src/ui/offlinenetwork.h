#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

class QQmlEngine;

// What the views fetch: files of the app and of the user's disk, nothing from the network.
// Texts drawn from cards, lorebooks and chats can name remote images, style sheets and links;
// a view that renders one as rich text by mistake must still load nothing, so every request
// for a scheme other than file: or qrc: fails at once. The API client has a network manager of
// its own and is not affected.
class OfflineNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

    static bool isLocal(const QUrl& url);

protected:
    QNetworkReply* createRequest(
        Operation operation, const QNetworkRequest& request, QIODevice* body) override;
};

// Hands every QML engine's loaders an offline manager. The engine asks from its loader threads
// too, so create() keeps no state.
class OfflineNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;

    // Gives `engine` offline managers from then on: call it before anything is loaded.
    static void install(QQmlEngine& engine);
};
