#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <exception>

// A tagged logger, one constant instance per component ("ChatService", "SSE", ...). Records go
// to Qt's logging with the component name as the category, so they can be filtered with the
// usual QT_LOGGING_RULES. Nothing in the program reads the log back.
class Logger {
public:
    enum class Level { Info = 800, Warning = 900, Error = 1000 };

    explicit Logger(const char* name);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    QString name() const { return QString::fromUtf8(m_name); }
    const QLoggingCategory& category() const { return m_category; }

    void info(const QString& message) const;
    void warning(const QString& message) const;
    void error(
        const QString& message, const QString& error = {}, const QString& stackTrace = {}) const;
    // Convenience for a caught exception: logs its what() as the error.
    void error(const QString& message, const std::exception& error) const;

private:
    QByteArray m_name; // must outlive m_category, which keeps a pointer to it
    QLoggingCategory m_category;
};
