#pragma once

#include "data/api/models/chatcompletionchoice.h"
#include "data/api/models/usage.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The body of a complete (non-streamed) chat completion.
struct ChatCompletionResponse {
    QString id;
    QString object;
    qint64 created = 0;
    QString model;
    QList<ChatCompletionChoice> choices;
    std::optional<Usage> usage;

    // Throws WireFormatException when a required key is missing, null or mistyped.
    static ChatCompletionResponse fromJson(const QJsonObject& json);

    bool operator==(const ChatCompletionResponse&) const = default;
};
