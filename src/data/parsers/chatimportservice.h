#pragma once

#include "chatparseresult.h"

#include <QString>
#include <qcoro/qcorotask.h>

class MessagesDao;
class ChatSummariesDao;

// Reads chat files and stores them as new chats of a character the user chose. The chat, its
// messages and their swipes are written in one transaction; imported text is cleaned of HTML.
// Failures throw ChatImportException.
class ChatImportService {
public:
    // Without a summaries store, summaries in the file are left out.
    ChatImportService(MessagesDao& messages, ChatSummariesDao* summaries);

    // Checks the extension (.jsonl) and the size, then reads and parses the file.
    static ChatParseResult parseFile(const QString& path);
    // Returns the new chat's id.
    QCoro::Task<qint64> persistImport(ChatParseResult result, qint64 characterId);

private:
    MessagesDao& m_messages;
    ChatSummariesDao* m_summaries;
};
