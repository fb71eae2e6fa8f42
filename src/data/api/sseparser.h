#pragma once

#include "data/api/models/chatcompletionchunk.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Reads server-sent events of a streamed completion, a piece of the body at a time. Lines end
// with CR, LF or CRLF (a CR at the end of one piece and the LF at the start of the next are two
// line ends, the second giving an empty line). Only "data:" lines count; "[DONE]" is ignored
// like a comment, as the stream ends when the server closes it.
class SseParser {
public:
    // A line that has not ended after this many bytes ends the stream: no real event is that
    // large, and the buffer must not grow without bound.
    static constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;

    void append(QByteArrayView bytes);
    // The next chunk of the lines received so far, or none when more bytes are needed. Throws
    // ServerFailure for an error the server sent instead of a chunk and for an over-long line.
    std::optional<ChatCompletionChunk> next();
    // At the end of the body: the chunk of a last line that had no line end, if any.
    std::optional<ChatCompletionChunk> finish();

private:
    std::optional<ChatCompletionChunk> processLine(QByteArrayView line) const;
    void compact();

    QByteArray m_buffer;
    qsizetype m_lineStart = 0; // start of the line being read
    qsizetype m_scanned = 0; // bytes after m_lineStart already known to hold no line end
};
