/*
 * Feeds each piece to the parser and yields every chunk it completes before reading on, then asks
 * finish() for a last unterminated line.
 */
#include "streaminghandler.h"

#include "data/api/sseparser.h"

QCoro::AsyncGenerator<ChatCompletionChunk> StreamingHandler::parseSSEStream(
    QCoro::AsyncGenerator<QByteArray> bytes)
{
    SseParser parser;
    auto piece = co_await bytes.begin();
    while (piece != bytes.end()) {
        parser.append(*piece);
        while (auto chunk = parser.next())
            co_yield std::move(*chunk);
        co_await ++piece;
    }
    if (auto chunk = parser.finish())
        co_yield std::move(*chunk);
}
