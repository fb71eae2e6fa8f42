#pragma once

#include "core/errors/securestorageexception.h"
#include "core/platform/securestorage.h"

// A credential store that holds no key, for sending where no Secret Service can be reached
// (a server, a container): requests then go out without an API key, which local endpoints
// accept. Storing a key here fails rather than pretending to keep it.
class NoKeySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString key, QString) override
    {
        throw SecureStorageException(QStringLiteral("No secure store to keep \"%1\" in").arg(key));
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }
};
