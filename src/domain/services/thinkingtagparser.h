#pragma once

#include <QString>

// Separates a model's thinking, written between tags such as <think>…</think>, from its reply.
namespace ThinkingTagParser {

// Where the streamed parse stands between two chunks.
struct State {
    QString content; // reply text so far
    QString thinking; // tag thinking so far
    bool inThinking = false;
    QString pending; // characters held back because they may start a tag
};

// Feeds one streamed piece of text. A tag split across pieces is still recognised; characters
// that turn out not to be a tag are released in order. Opening and closing tags need not agree
// on their name, and letter case does not matter.
State processDelta(State state, const QString& delta);

struct Extracted {
    QString content;
    QString thinking;
};

// The complete-reply form: every closed tag block is cut out of the text; the thinking is their
// trimmed inner texts joined by a blank line. An opening tag that is never closed stays in the
// content as it is. The content is trimmed unless `keepWhitespace`.
Extracted extractFromComplete(const QString& text, bool keepWhitespace = false);

} // namespace ThinkingTagParser
