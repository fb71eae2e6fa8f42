/*
 * Lets tests see how code copes with a failing credential store: read, write and remove each count
 * the call, then throw an exception that names the key.
 */
#pragma once

#include "core/errors/securestorageexception.h"
#include "core/platform/securestorage.h"

// A credential store that refuses everything, as a locked or missing keyring does.
class FailingSecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++m_calls;
        throw SecureStorageException(QStringLiteral("The keyring refused to read %1").arg(key));
        // Never reached, but co_return is what makes this a coroutine: the exception is kept in
        // the task and rethrown when it is awaited, not thrown straight at the caller.
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString) override
    {
        ++m_calls;
        throw SecureStorageException(QStringLiteral("The keyring refused to write %1").arg(key));
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        ++m_calls;
        throw SecureStorageException(QStringLiteral("The keyring refused to delete %1").arg(key));
        co_return;
    }

    int calls() const { return m_calls; }

private:
    int m_calls = 0;
};
