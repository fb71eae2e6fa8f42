#pragma once

#include "lorebookmatchresult.h"

#include <QString>

#include <exception>
#include <variant>

// What a generation reports as it goes. Every stream ends with exactly one of StreamDone,
// AlternativeSaved, StreamCancelled or StreamError.
namespace ChatStream {

// The user's message is stored (only when sending).
struct UserMessageSaved { };
// Which lorebook entries are active for this turn; empty when no lorebook applies.
struct LorebookMatched {
    LorebookMatchResult result;
};
// The prompt had to leave something out; generation goes on.
struct StreamWarning {
    QString message;
};
// The reply and the thinking received so far: whole texts, not deltas.
struct Generating {
    QString content;
    QString thinking;
};
// A new assistant message was stored, or a continuation appended.
struct StreamDone { };
// A regenerated reply was stored as a new alternative and made active.
struct AlternativeSaved { };
// The caller cancelled; nothing was stored.
struct StreamCancelled { };
// The operation failed; `message` describes the error. `error` is the error itself (none for the
// service's own refusals), so the screen can tell an expired key from a full context window.
struct StreamError {
    QString message;
    std::exception_ptr error;
};

} // namespace ChatStream

using ChatStreamState = std::variant<ChatStream::UserMessageSaved, ChatStream::LorebookMatched,
    ChatStream::StreamWarning, ChatStream::Generating, ChatStream::StreamDone,
    ChatStream::AlternativeSaved, ChatStream::StreamCancelled, ChatStream::StreamError>;

// True for the events that end a stream.
inline bool isTerminal(const ChatStreamState& state)
{
    return std::holds_alternative<ChatStream::StreamDone>(state)
        || std::holds_alternative<ChatStream::AlternativeSaved>(state)
        || std::holds_alternative<ChatStream::StreamCancelled>(state)
        || std::holds_alternative<ChatStream::StreamError>(state);
}
