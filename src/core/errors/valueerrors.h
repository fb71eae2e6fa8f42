#pragma once

#include <QString>

#include <stdexcept>

// A stored JSON text could not be parsed.
class JsonFormatException : public std::runtime_error {
public:
    explicit JsonFormatException(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A stored value had another JSON type than the reader asked for.
class ValueTypeError : public std::runtime_error {
public:
    explicit ValueTypeError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};
