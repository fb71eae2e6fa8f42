#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

// A failed call to the model provider, with a message ready to show. The kinds are closed: the
// error interceptor picks one for every HTTP-layer error. An error reported as text (a stored
// stream error, for instance) shows only the kind name, so what() is the kind name and the
// message is read from message().
class Failure : public std::exception {
public:
    enum class Kind { Network, Auth, RateLimit, ContextLength, Server, Unknown };

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override;

    // Throws a copy of this failure as its own kind, so callers can catch it by kind.
    [[noreturn]] virtual void raise() const = 0;

protected:
    Failure(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

private:
    Kind m_kind;
    QString m_message;
};

// Time-outs and connection errors.
class NetworkFailure : public Failure {
public:
    explicit NetworkFailure(QString message)
        : Failure(Kind::Network, std::move(message))
    {
    }
    [[noreturn]] void raise() const override { throw *this; }
};

// The provider refused the key (401, 403).
class AuthFailure : public Failure {
public:
    explicit AuthFailure(QString message)
        : Failure(Kind::Auth, std::move(message))
    {
    }
    [[noreturn]] void raise() const override { throw *this; }
};

// 429, with the wait the provider asked for when it said so in whole seconds.
class RateLimitFailure : public Failure {
public:
    RateLimitFailure(QString message, std::optional<std::chrono::seconds> retryAfter)
        : Failure(Kind::RateLimit, std::move(message))
        , m_retryAfter(retryAfter)
    {
    }
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    [[noreturn]] void raise() const override { throw *this; }

private:
    std::optional<std::chrono::seconds> m_retryAfter;
};

// A 400 that says the prompt does not fit the model's context window.
class ContextLengthFailure : public Failure {
public:
    explicit ContextLengthFailure(QString message)
        : Failure(Kind::ContextLength, std::move(message))
    {
    }
    [[noreturn]] void raise() const override { throw *this; }
};

// Any other HTTP error status, an empty answer, or an error the server sent inside a stream
// (then without a status).
class ServerFailure : public Failure {
public:
    explicit ServerFailure(QString message, std::optional<int> statusCode = std::nullopt)
        : Failure(Kind::Server, std::move(message))
        , m_statusCode(statusCode)
    {
    }
    std::optional<int> statusCode() const { return m_statusCode; }
    [[noreturn]] void raise() const override { throw *this; }

private:
    std::optional<int> m_statusCode;
};

// Everything else: TLS errors, a closed client, errors without a better kind.
class UnknownFailure : public Failure {
public:
    explicit UnknownFailure(QString message)
        : Failure(Kind::Unknown, std::move(message))
    {
    }
    [[noreturn]] void raise() const override { throw *this; }
};
