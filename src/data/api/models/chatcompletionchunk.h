#pragma once

#include "data/api/models/chatcompletionchunkchoice.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// One event of a streamed completion. Every key may be missing here; a trailing usage-only
// event parses as a chunk with no choices.
struct ChatCompletionChunk {
    QString id;
    QString object;
    qint64 created = 0;
    QString model;
    QList<ChatCompletionChunkChoice> choices;

    // Throws WireFormatException when a key has the wrong type or a choice has no delta.
    static ChatCompletionChunk fromJson(const QJsonObject& json);

    bool operator==(const ChatCompletionChunk&) const = default;
};
