#pragma once

#include "core/platform/securestorage.h"

// The OS credential store through QtKeychain (Secret Service on Linux). Entries live under one
// service name, so the app's secrets are grouped in the user's keyring.
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(QString service = QStringLiteral("Loomwell"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
