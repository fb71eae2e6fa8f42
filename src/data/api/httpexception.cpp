/*
 * Moves the parts of an error in, then strips the Authorization header from its own copy of the
 * request.
 */
#include "httpexception.h"

HttpException::HttpException(
    Kind kind, QString message, HttpRequest request, std::optional<HttpResponse> response)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_text(m_message.toUtf8())
    , m_request(std::move(request))
    , m_response(std::move(response))
{
    m_request.removeHeader("Authorization");
}
