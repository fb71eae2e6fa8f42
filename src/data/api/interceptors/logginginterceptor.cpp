/*
 * Writes one info line per hook call, such as "--> GET <url>" on the way out and "<-- 200 GET
 * <url>" on the way back. describe() builds the shared part from the method and URL alone.
 */
#include "logginginterceptor.h"

#include "core/utils/logger.h"

namespace {

const Logger& logger()
{
    // Built on first use and then shared by all the hooks.
    static const Logger instance("OpenAIClient");
    return instance;
}

// The display form drops a password written into the URL.
QString describe(const HttpRequest& request)
{
    return QString::fromLatin1(request.method) + QLatin1Char(' ') + request.url.toDisplayString();
}

} // namespace

QCoro::Task<void> LoggingInterceptor::onRequest(HttpRequest& request)
{
    logger().info(QStringLiteral("--> ") + describe(request));
    co_return;
}

void LoggingInterceptor::onResponse(const HttpRequest& request, const HttpResponse& response)
{
    logger().info(QStringLiteral("<-- %1 ").arg(response.statusCode) + describe(request));
}

void LoggingInterceptor::onError(HttpException& error)
{
    // Without a response there is no status to show, so the line says "failed" instead.
    const std::optional<HttpResponse>& response = error.response();
    logger().info((response ? QStringLiteral("<-- %1 ").arg(response->statusCode)
                            : QStringLiteral("<-- failed "))
        + describe(error.request()));
}
