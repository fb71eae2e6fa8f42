/*
 * Derives a new chat state from a copy, so streamed text and other fields without a parameter
 * carry over.
 */
#include "app/chat/chatstate.h"

ChatState ChatState::copyWith(std::optional<QString> errorMessage,
    std::optional<QString> warningMessage, std::optional<LorebookMatchResult> lastLorebookResult,
    bool clearError) const
{
    ChatState next = *this;
    if (errorMessage) {
        next.errorMessage = std::move(errorMessage);
        next.error = nullptr;
    }
    if (warningMessage)
        next.warningMessage = std::move(warningMessage);
    if (lastLorebookResult)
        next.lastLorebookResult = std::move(lastLorebookResult);
    // Runs last, so it beats an errorMessage given alongside.
    if (clearError) {
        next.errorMessage.reset();
        next.error = nullptr;
    }
    return next;
}
