#pragma once

#include "data/api/models/chatmessage.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One chat-completion call as sent to the provider.
struct ChatCompletionRequest {
    QString model;
    QList<ChatMessage> messages;
    double temperature = 1.0;
    std::optional<double> topP;
    int maxTokens = 0;
    bool stream = false; // the client sets it; a caller's value is replaced
    // Set to true only when the user wants to see the model's thinking.
    std::optional<bool> includeReasoning;

    // The body as a map; the client may still drop keys a provider does not take.
    QJsonObject toJson() const;
    // The wire text of a body map: "model", "messages", "temperature", "top_p", "max_tokens",
    // "stream", "include_reasoning" in that order (absent ones left out), each message as "role"
    // then "content". Some providers are picky about order, and it keeps bodies comparable.
    static QByteArray encode(const QJsonObject& body);

    bool operator==(const ChatCompletionRequest&) const = default;
};
