#pragma once

#include <QString>

#include <stdexcept>

// A broken precondition, such as a row that must exist and does not. The text reads
// "Bad state: " followed by the message.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message)
        : std::runtime_error(("Bad state: " + message).toStdString())
        , m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
