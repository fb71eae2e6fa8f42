#pragma once

#include "data/api/models/chatcompletionchunk.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// One server-sent event carrying a delta, as providers send them.
inline QByteArray sseEvent(const QByteArray& id, const std::optional<QByteArray>& content,
    const std::optional<QByteArray>& reasoning = std::nullopt, const QByteArray& end = "\n\n")
{
    QByteArray delta;
    if (reasoning)
        delta += "\"reasoning_content\":\"" + *reasoning + "\"";
    if (content)
        delta += QByteArray(delta.isEmpty() ? "" : ",") + "\"content\":\"" + *content + "\"";
    return "data: {\"id\":\"" + id
        + "\",\"object\":\"chat.completion.chunk\",\"created\":1,"
          "\"model\":\"m\",\"choices\":[{\"index\":0,\"delta\":{"
        + delta + "},\"finish_reason\":null}]}" + end;
}

// A chunk in a line that tests compare: id, reasoning and content of the first choice ("-"
// where absent).
inline QString describeChunk(const ChatCompletionChunk& chunk)
{
    if (chunk.choices.isEmpty())
        return chunk.id + QStringLiteral("/no choices");
    const ChatMessageDelta& delta = chunk.choices.first().delta;
    return chunk.id + QLatin1Char('/') + delta.reasoningContent.value_or(QStringLiteral("-"))
        + QLatin1Char('/') + delta.content.value_or(QStringLiteral("-"));
}

// What a chunk stream delivered before it ended, and how it ended.
struct ChunkOutcome {
    QStringList chunks;
    std::exception_ptr error;
};

inline QCoro::Task<ChunkOutcome> collectChunks(QCoro::AsyncGenerator<ChatCompletionChunk> chunks)
{
    ChunkOutcome outcome;
    try {
        auto chunk = co_await chunks.begin();
        while (chunk != chunks.end()) {
            outcome.chunks << describeChunk(*chunk);
            co_await ++chunk;
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
