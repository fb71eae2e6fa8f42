#pragma once

#include "chatexportdata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class LocalTimeCache;

// Writes chat files in the layout ChatJsonlParser reads: compact JSON lines joined by line
// feeds, with no line feed after the last. Touches no files and no database.
class ChatJsonlExporter {
public:
    static QString exportToJsonl(const ChatExportData& data);
    // The same text as UTF-8, the file's bytes.
    static QByteArray exportToUtf8(const ChatExportData& data);

    static QString buildMetadataLine(const ChatExportData& data);
    // With `times`, the date is converted to local time through it.
    static QString buildMessageLine(
        const MessageExportData& message, LocalTimeCache* times = nullptr);
    // Appends the message's line in UTF-8, without a line feed.
    static void appendMessageLine(
        QByteArray& out, const MessageExportData& message, LocalTimeCache* times);
    // The local time as "YYYY-MM-DD@HHhMMm".
    static QString toStDate(const QDateTime& time);
    // The local time as ISO-8601 with milliseconds and no zone.
    static QString toIsoDate(const QDateTime& time, LocalTimeCache* times = nullptr);

private:
    // About the length of the message's line, to reserve for it.
    static qsizetype lineSize(const MessageExportData& message);
};
