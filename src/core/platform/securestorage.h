#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

// The operating system's credential store: text entries by key. Failures throw
// SecureStorageException. Implementations never fall back to keeping a secret in the clear.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // None when there is no entry under `key`.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing an entry that does not exist succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
