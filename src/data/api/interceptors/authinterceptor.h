#pragma once

#include "data/api/interceptors/httpinterceptor.h"
#include "data/api/waitqueue.h"

class SecureStorage;

// Adds the stored API key to every request as a bearer token. The key is read from the secret
// store for each request, so a new key applies at once; the client never keeps it. Requests
// pass one at a time: a second one waits until the first has its key.
class AuthInterceptor : public HttpInterceptor {
public:
    explicit AuthInterceptor(SecureStorage& storage);

    QCoro::Task<void> onRequest(HttpRequest& request) override;

private:
    friend class AuthTurn;

    SecureStorage& m_storage;
    bool m_busy = false;
    WaitQueue m_turns;
};
