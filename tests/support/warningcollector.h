#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every warning the program logs while a UI test runs (QML errors included), so that
// a test can insist on none; the messages still reach the usual output.
namespace WarningCollector {

inline QStringList& warnings()
{
    static QStringList collected;
    return collected;
}

inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings() << message;
    previousHandler()(type, context, message);
}

inline void install()
{
    previousHandler() = qInstallMessageHandler(collect);
}

} // namespace WarningCollector
