#include "authinterceptor.h"

#include "core/platform/securestorage.h"

#include <qcoro/qcorosignal.h>

namespace {

// Frees the turn however the request leaves it: with its key, with a store error, or dropped.
class Turn {
public:
    explicit Turn(AuthInterceptor& owner, bool& busy)
        : m_owner(owner)
        , m_busy(busy)
    {
        m_busy = true;
    }
    ~Turn()
    {
        m_busy = false;
        emit m_owner.turnEnded();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

private:
    AuthInterceptor& m_owner;
    bool& m_busy;
};

} // namespace

AuthInterceptor::AuthInterceptor(SecureStorage& storage)
    : m_storage(storage)
{
}

QCoro::Task<void> AuthInterceptor::onRequest(HttpRequest& request)
{
    // Waiters resume in the order they started waiting; the first takes the turn and the others
    // wait again behind it.
    while (m_busy)
        co_await qCoro(this, &AuthInterceptor::turnEnded);
    const Turn turn(*this, m_busy);
    const std::optional<QString> key = co_await m_storage.read(QStringLiteral("api_key"));
    if (key && !key->isEmpty())
        request.setHeader("Authorization", "Bearer " + key->toUtf8());
}
