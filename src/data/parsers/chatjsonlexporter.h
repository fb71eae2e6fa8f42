#pragma once

#include "chatexportdata.h"

#include <QDateTime>
#include <QString>

// Writes chat files in the layout ChatJsonlParser reads: compact JSON lines joined by line
// feeds, with no line feed after the last. Touches no files and no database.
class ChatJsonlExporter {
public:
    static QString exportToJsonl(const ChatExportData& data);

    static QString buildMetadataLine(const ChatExportData& data);
    static QString buildMessageLine(const MessageExportData& message);
    // The local time as "YYYY-MM-DD@HHhMMm".
    static QString toStDate(const QDateTime& time);
    // The local time as ISO-8601 with milliseconds and no zone.
    static QString toIsoDate(const QDateTime& time);
};
