#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An exception that carries one message for the user. Its text form is the type's name, ": "
// and the message; screens show the message alone.
class NamedException : public std::exception {
public:
    NamedException(const char* typeName, QString message)
        : m_message(std::move(message))
        , m_text(QByteArray(typeName) + ": " + m_message.toUtf8())
    {
    }

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QString m_message;
    QByteArray m_text;
};
