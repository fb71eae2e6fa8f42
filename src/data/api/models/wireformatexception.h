#pragma once

#include <QString>

#include <stdexcept>

// A response or stream chunk from the provider did not have the shape of the protocol: a
// required key missing, null or of the wrong type.
class WireFormatException : public std::runtime_error {
public:
    explicit WireFormatException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
