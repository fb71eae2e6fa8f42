/*
 * Keeps request headers as a list of pairs in which every lookup and removal ignores the case of
 * the name.
 */
#include "httprequest.h"

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Setting "authorization" over an existing "Authorization" therefore leaves one entry, not
    // two.
    removeHeader(name);
    headers.append({ name, value });
}

void HttpRequest::removeHeader(QByteArrayView name)
{
    headers.removeIf([name](const std::pair<QByteArray, QByteArray>& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QByteArray HttpRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
