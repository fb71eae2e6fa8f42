#pragma once

#include <QString>

#include <exception>

// An error of the app's own making with a message for the user. Its text form is
// "AppException: " followed by the message.
class AppException : public std::exception {
public:
    explicit AppException(QString message)
        : m_message(std::move(message))
        , m_text(("AppException: " + m_message).toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QString m_message;
    QByteArray m_text;
};
