#pragma once

#include <QtGlobal>

// Silences the readers' log records: a fuzzer feeds millions of bad inputs, and writing a line
// for each would be most of its time.
inline void silenceLogs()
{
    static const bool once = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    Q_UNUSED(once)
}
