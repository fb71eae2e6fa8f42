#pragma once

#include <QString>

#include <variant>

// How one summary run ended.
namespace SummaryResult {

// A new summary was stored.
struct Success { };
// A run for this chat is already in progress; nothing was done.
struct AlreadyRunning { };
// No message is old enough to summarise.
struct NotEnoughMessages { };
// The model returned no text; nothing was stored.
struct EmptyResponse { };
// The chat or its summary changed while the model wrote; the result was dropped.
struct Outdated { };
// The run failed; `message` describes the error.
struct ApiError {
    QString message;
};

} // namespace SummaryResult

using SummaryGenerationResult = std::variant<SummaryResult::Success, SummaryResult::AlreadyRunning,
    SummaryResult::NotEnoughMessages, SummaryResult::EmptyResponse, SummaryResult::Outdated,
    SummaryResult::ApiError>;
