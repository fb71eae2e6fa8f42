#pragma once

#include <QString>

#include <stdexcept>

// A write broke a column rule (a name of the wrong length, a required column left out). It is
// raised before the statement reaches SQLite, so nothing has been written.
class InvalidDataException : public std::runtime_error {
public:
    InvalidDataException(const QString& column, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_column(column)
    {
    }

    QString column() const { return m_column; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_column;
};
