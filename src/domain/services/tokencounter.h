#pragma once

#include "data/api/models/chatmessage.h"

#include <QList>
#include <QString>

// The token estimate applied to prompt messages: every message costs its text plus 4 for the
// role and framing, every request 3 more for the reply's priming.
namespace TokenCounter {

qint64 countTokens(const QString& text);
qint64 countMessageTokens(const ChatMessage& message);
qint64 countMessagesTokens(const QList<ChatMessage>& messages);

} // namespace TokenCounter
