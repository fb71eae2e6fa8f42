#include "authinterceptor.h"

#include "core/platform/securestorage.h"

// Frees the turn however the request leaves it: with its key, with a store error, or dropped.
class AuthTurn {
public:
    explicit AuthTurn(AuthInterceptor& owner)
        : m_owner(owner)
    {
        m_owner.m_busy = true;
    }
    ~AuthTurn()
    {
        m_owner.m_busy = false;
        m_owner.m_turns.wakeOne();
    }
    AuthTurn(const AuthTurn&) = delete;
    AuthTurn& operator=(const AuthTurn&) = delete;

private:
    AuthInterceptor& m_owner;
};

AuthInterceptor::AuthInterceptor(SecureStorage& storage)
    : m_storage(storage)
{
}

QCoro::Task<void> AuthInterceptor::onRequest(HttpRequest& request)
{
    // Waiters resume one per finished turn, in the order they started waiting.
    while (m_busy) {
        auto turnEnded = m_turns.wait();
        co_await turnEnded;
    }
    const AuthTurn turn(*this);
    const QString entry = QStringLiteral("api_key");
    const std::optional<QString> key = co_await m_storage.read(entry);
    if (key && !key->isEmpty())
        request.setHeader("Authorization", "Bearer " + key->toUtf8());
}
