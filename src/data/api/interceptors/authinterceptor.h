#pragma once

#include "data/api/interceptors/httpinterceptor.h"

#include <QObject>

class SecureStorage;

// Adds the stored API key to every request as a bearer token. The key is read from the secret
// store for each request, so a new key applies at once; the client never keeps it. Requests
// pass one at a time: a second one waits until the first has its key.
class AuthInterceptor : public QObject, public HttpInterceptor {
    Q_OBJECT

public:
    explicit AuthInterceptor(SecureStorage& storage);

    QCoro::Task<void> onRequest(HttpRequest& request) override;

signals:
    void turnEnded();

private:
    SecureStorage& m_storage;
    bool m_busy = false;
};
