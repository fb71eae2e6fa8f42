#pragma once

#include "chatparseresult.h"

#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LocalTimeCache;

// Reads chat files: UTF-8 text with one JSON object per line, the first describing the chat,
// every further one a message with its swipes (SillyTavern's layout, plus this program's own
// summary and thinking keys). A message line that cannot be read is skipped; the file fails only
// when it has no metadata or no readable message. Touches no files and no database.
class ChatJsonlParser {
public:
    // Throws ChatImportException.
    static ChatParseResult parseJsonl(const QString& text);
    // The same from the file's UTF-8 bytes, read where they lie.
    static ChatParseResult parseJsonl(QByteArrayView utf8);
    static std::optional<ChatMetadata> parseMetadataLine(const QString& line);
    static std::optional<ChatMetadata> parseMetadataLine(QByteArrayView utf8Line);
    // With `times`, the date of the message is converted through it (see parseDate).
    static std::optional<ParsedMessage> parseMessageLine(
        const QString& line, LocalTimeCache* times = nullptr);
    static std::optional<ParsedMessage> parseMessageLine(
        QByteArrayView utf8Line, LocalTimeCache* times = nullptr);
    // The same through a whole JSON document: what parseMessageLine does with the lines that
    // MessageLineReader leaves to it, and what that reader must always agree with.
    static std::optional<ParsedMessage> parseMessageLineGenerally(
        QByteArrayView utf8Line, LocalTimeCache* times = nullptr);
    // ISO-8601 (with a zone, a UTC time; without, local), else the first short date
    // "YYYY-MM-DD@HHhMMm" anywhere in the text (local); else nothing. With `times`, a local
    // reading comes back as the same instant in UTC, converted through that cache.
    // Also "June 19, 2023 2:20pm", the display form older files carry (local, to the minute).
    static std::optional<QDateTime> parseDate(const QString& text, LocalTimeCache* times = nullptr);
    // A date key's value: a text read as above, or an integer of milliseconds since the epoch
    // (UTC), as chat files written before mid-2023 have it.
    static std::optional<QDateTime> parseDate(
        const QJsonValue& value, LocalTimeCache* times = nullptr);
};

// A chat file read a line at a time: the metadata when it is made, then the messages one by one,
// so that they can be stored while later lines are still being read. Reads as
// ChatJsonlParser::parseJsonl does, with the same failures.
class ChatJsonlReader {
public:
    // Throws ChatImportException when the file holds no metadata or no line after it. The
    // text must outlive the reader.
    explicit ChatJsonlReader(QByteArrayView utf8);

    const ChatMetadata& metadata() const { return m_metadata; }
    // The number of lines after the metadata, readable or not.
    qsizetype messageLineCount() const { return m_lines.size() - 1; }
    // Hands each readable message to `take`, in file order; lines that cannot be read are
    // logged and skipped. Returns how many were read; throws ChatImportException when none.
    qsizetype readMessages(const std::function<void(ParsedMessage&&)>& take);

private:
    QList<QByteArrayView> m_lines; // views into the text, blank lines left out
    ChatMetadata m_metadata;
};
