#pragma once

#include "data/api/interceptors/httpinterceptor.h"

// Logs each request's method and URL and each outcome's status. Headers and bodies are never
// logged: they carry the key and the user's chats.
class LoggingInterceptor : public HttpInterceptor {
public:
    QCoro::Task<void> onRequest(HttpRequest& request) override;
    void onResponse(const HttpRequest& request, const HttpResponse& response) override;
    void onError(HttpException& error) override;
};
