#pragma once

#include "domain/services/lorebookmatchresult.h"

#include <QString>

#include <exception>
#include <optional>

// One chat's generation as the chat screen sees it.
struct ChatState {
    bool isGenerating = false;
    // During a continuation: the assistant message being continued.
    std::optional<qint64> continuingMessageId;
    QString streamingContent; // the whole reply received so far
    QString streamingThinking; // the whole thinking text received so far
    std::optional<QString> errorMessage;
    // The original failure behind errorMessage, when there was one, so the screen can classify
    // an expired key or a full context window rather than the kind name alone.
    std::exception_ptr error;
    std::optional<QString> warningMessage;
    std::optional<LorebookMatchResult> lastLorebookResult;
    // Set on the idle state after a generation that stored what it wrote (a new message, an
    // alternative or a continuation); a stop or a failure stores nothing.
    bool replyStored = false;

    // Keeps the generation fields; each optional replaces its field only when given (a new
    // errorMessage drops the failure behind the old one), and clearError removes the error.
    ChatState copyWith(std::optional<QString> errorMessage = std::nullopt,
        std::optional<QString> warningMessage = std::nullopt,
        std::optional<LorebookMatchResult> lastLorebookResult = std::nullopt,
        bool clearError = false) const;
};
