/*
 * Holds the key as a loading, loaded or failed state and announces each change with changed().
 * Reads and writes are coroutines on the secure store, and both end in setState() if the object
 * still exists.
 */
#include "app/settings/apikeynotifier.h"

#include "core/platform/securestorage.h"
#include "core/utils/logger.h"

#include <QPointer>

namespace {

const Logger logger("ApiKeyNotifier");

} // namespace

ApiKeyNotifier::ApiKeyNotifier(SecureStorage& storage, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
{
    load();
}

void ApiKeyNotifier::setState(AsyncValue<QString> state)
{
    m_state = std::move(state);
    emit changed();
}

void ApiKeyNotifier::reload()
{
    setState(AsyncValue<QString>::loading());
    load();
}

QCoro::Task<void> ApiKeyNotifier::load()
{
    QPointer<ApiKeyNotifier> self(this);
    // The outer optional tells whether the read returned at all, the inner one whether an entry
    // exists. A missing entry is therefore data (the empty key), not an error.
    std::optional<std::optional<QString>> stored;
    std::exception_ptr failure;
    QString message;
    try {
        stored = co_await m_storage.read(storageKey());
    } catch (...) {
        failure = std::current_exception();
        message = currentExceptionMessage();
    }
    // The object may have been destroyed while the read was suspended.
    if (!self)
        co_return;
    if (stored) {
        setState(AsyncValue<QString>::data(stored->value_or(QString())));
    } else {
        logger.error(QStringLiteral("Failed to read the API key"), message);
        setState(AsyncValue<QString>::error(failure, message));
    }
}

QCoro::Task<void> ApiKeyNotifier::setApiKey(QString key)
{
    QPointer<ApiKeyNotifier> self(this);
    co_await m_storage.write(storageKey(), key);
    if (self)
        setState(AsyncValue<QString>::data(std::move(key)));
}
