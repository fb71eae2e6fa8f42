#pragma once

#include "data/api/models/chatcompletionchunk.h"

#include <QByteArray>
#include <qcoro/qcoroasyncgenerator.h>

// Turns the body of a streamed completion into its chunks.
class StreamingHandler {
public:
    // Reads `bytes` as server-sent events and yields each chunk in order, reading the next piece
    // only after the previous chunk was taken. Stopping the pull stops the reading. Throws
    // ServerFailure when the server sends an error event or an over-long line.
    static QCoro::AsyncGenerator<ChatCompletionChunk> parseSSEStream(
        QCoro::AsyncGenerator<QByteArray> bytes);
};
