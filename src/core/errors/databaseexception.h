#pragma once

#include <QString>

#include <stdexcept>

// A statement failed inside SQLite: constraint violations, I/O errors, a busy file. Carries
// SQLite's primary and extended result codes so callers can tell the kinds apart.
class DatabaseException : public std::runtime_error {
public:
    DatabaseException(int code, int extendedCode, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
        , m_extendedCode(extendedCode)
    {
    }

    int code() const { return m_code; }
    int extendedCode() const { return m_extendedCode; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int m_code;
    int m_extendedCode;
};
