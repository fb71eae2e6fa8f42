#pragma once

#include "data/api/models/chatcompletionchunk.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Reads server-sent events of a streamed completion, a piece of the body at a time. Lines end
// with CR, LF or CRLF, also when the CR and the LF arrive in different pieces. Only "data:" lines
// count; the data lines of one event (up to the blank line that ends it) are joined with a line
// feed, as the event-stream format has it, so a server may split one JSON object over several
// lines. An event is decoded as soon as its data so far is whole JSON, without waiting for the
// blank line, which some servers never send. "[DONE]" is ignored like a comment, as the stream
// ends when the server closes it.
class SseParser {
public:
    // A line, or the joined data of one event, that has not ended after this many bytes ends the
    // stream: no real event is that large, and the buffer must not grow without bound.
    static constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;

    void append(QByteArrayView bytes);
    // The next chunk of the lines received so far, or none when more bytes are needed. Throws
    // ServerFailure for an error the server sent instead of a chunk and for an over-long line.
    std::optional<ChatCompletionChunk> next();
    // At the end of the body: the chunk of a last line that had no line end, if any.
    std::optional<ChatCompletionChunk> finish();

private:
    std::optional<ChatCompletionChunk> processLine(QByteArrayView line);
    std::optional<ChatCompletionChunk> processData(QByteArrayView data);
    // Drops data of the current event that never became JSON, with the usual warning.
    void dropPending();
    void compact();

    QByteArray m_buffer;
    qsizetype m_lineStart = 0; // start of the line being read
    qsizetype m_scanned = 0; // bytes after m_lineStart already known to hold no line end
    bool m_afterCarriageReturn = false; // the last line ended with a CR last in its piece
    QByteArray m_pending; // data lines of the current event that are not whole JSON yet
};
