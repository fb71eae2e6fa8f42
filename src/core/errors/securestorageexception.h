#pragma once

#include <QString>

#include <stdexcept>

// The OS credential store refused or failed an operation. The message names the entry and the
// store's reason, never the secret itself.
class SecureStorageException : public std::runtime_error {
public:
    explicit SecureStorageException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
