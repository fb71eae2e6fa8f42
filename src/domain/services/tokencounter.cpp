/*
 * Builds message and request costs on one text estimate: two messages of 10 and 20 tokens give 3 +
 * 14 + 24 = 41.
 */
#include "tokencounter.h"

#include "core/utils/tokenestimate.h"

namespace TokenCounter {

qint64 countTokens(const QString& text)
{
    return TokenEstimate::count(text);
}

qint64 countMessageTokens(const ChatMessage& message)
{
    return countTokens(message.content) + 4;
}

qint64 countMessagesTokens(const QList<ChatMessage>& messages)
{
    qint64 total = 3;
    for (const ChatMessage& message : messages)
        total += countMessageTokens(message);
    return total;
}

} // namespace TokenCounter
