/*
 * Finds a response header by a linear scan in which the first match wins.
 */
#include "httpresponse.h"

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}
