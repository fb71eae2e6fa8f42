/*
 * Writes messages to Qt's logging under the component's category, each call as one record.
 */
#include "logger.h"

Logger::Logger(const char* name)
    : m_name(name)
    , m_category(m_name.constData(), QtDebugMsg)
{
}

void Logger::info(const QString& message) const
{
    qCInfo(m_category).noquote() << message;
}

void Logger::warning(const QString& message) const
{
    qCWarning(m_category).noquote() << message;
}

void Logger::error(const QString& message, const QString& error, const QString& stackTrace) const
{
    // Error and stack trace go on lines of their own in the same record; empty ones are left out.
    QString text = message;
    if (!error.isEmpty())
        text += QStringLiteral("\nerror: ") + error;
    if (!stackTrace.isEmpty())
        text += QStringLiteral("\nstack trace:\n") + stackTrace;
    qCCritical(m_category).noquote() << text;
}

void Logger::error(const QString& message, const std::exception& error) const
{
    // `this->` is needed because the parameter hides the method's name.
    this->error(message, QString::fromUtf8(error.what()));
}
