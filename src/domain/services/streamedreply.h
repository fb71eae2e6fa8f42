#pragma once

#include "thinkingtagparser.h"

#include <QString>

// The reply and the thinking of a streamed completion as its chunks arrive. Thinking comes from
// the reasoning field of a chunk or from think tags in its content; when a chunk carries a
// reasoning field, tags in the same chunk's content are not taken as thinking. With thinking
// hidden, none is kept.
class StreamedReply {
public:
    explicit StreamedReply(bool showThinking);

    // Takes one chunk's delta; false when it brought nothing.
    bool add(const QString& content, const QString& reasoning);
    // Ends the reply: characters held back for a tag that never came are part of the reply,
    // unless they were inside a thinking block.
    void finish();

    const QString& content() const { return m_parse.content; }
    const QString& thinking() const { return m_thinking; }

private:
    bool m_showThinking;
    ThinkingTagParser::State m_parse;
    QString m_thinking;
};
