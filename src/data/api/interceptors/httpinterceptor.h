#pragma once

#include "data/api/httpexception.h"
#include "data/api/httprequest.h"
#include "data/api/httpresponse.h"

#include <qcoro/qcorotask.h>

// A step every request, response and error of the HTTP client passes through, in the order the
// interceptors were given. The defaults pass everything on unchanged.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    // May change the request. An exception ends the request with that error.
    virtual QCoro::Task<void> onRequest(HttpRequest& request);
    virtual void onResponse(const HttpRequest& request, const HttpResponse& response);
    virtual void onError(HttpException& error);
};
