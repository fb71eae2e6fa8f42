/*
 * Maps each kind to a string literal, so what() allocates nothing and its pointer stays valid
 * after the exception is gone.
 */
#include "failure.h"

const char* Failure::what() const noexcept
{
    switch (m_kind) {
    case Kind::Network:
        return "NetworkFailure";
    case Kind::Auth:
        return "AuthFailure";
    case Kind::RateLimit:
        return "RateLimitFailure";
    case Kind::ContextLength:
        return "ContextLengthFailure";
    case Kind::Server:
        return "ServerFailure";
    case Kind::Unknown:
        break;
    }
    return "UnknownFailure";
}
