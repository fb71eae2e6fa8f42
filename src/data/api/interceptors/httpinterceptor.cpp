/*
 * Default hooks that do nothing, so a subclass overrides just those it needs.
 */
#include "httpinterceptor.h"

QCoro::Task<void> HttpInterceptor::onRequest(HttpRequest&)
{
    co_return;
}

void HttpInterceptor::onResponse(const HttpRequest&, const HttpResponse&)
{
}

void HttpInterceptor::onError(HttpException&)
{
}
