#include "streamedreply.h"

StreamedReply::StreamedReply(bool showThinking)
    : m_showThinking(showThinking)
{
}

bool StreamedReply::add(const QString& content, const QString& reasoning)
{
    if (!reasoning.isEmpty() && m_showThinking)
        m_thinking += reasoning;
    if (!content.isEmpty()) {
        // The parser appends to its own thinking text: hand it the one buffer (moved, so the
        // append does not copy it) and take it back afterwards.
        const bool tagThinking = reasoning.isEmpty();
        m_parse.thinking = tagThinking ? std::move(m_thinking) : QString();
        m_parse = ThinkingTagParser::processDelta(std::move(m_parse), content);
        if (tagThinking)
            m_thinking = m_showThinking ? std::move(m_parse.thinking) : QString();
    }
    return !content.isEmpty() || !reasoning.isEmpty();
}

void StreamedReply::finish()
{
    if (!m_parse.inThinking)
        m_parse.content += m_parse.pending;
    m_parse.pending.clear();
}
