#pragma once

#include "chatparseresult.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class MessagesDao;
class ChatSummariesDao;
class FilePicker;

// Reads chat files and stores them as new chats of a character the user chose. The chat, its
// messages and their swipes are written in one transaction; imported text is cleaned of HTML.
// Failures throw ChatImportException.
class ChatImportService {
public:
    // Without a summaries store, summaries in the file are left out.
    // Without a file picker (no window to show one in) every pick finds nothing.
    ChatImportService(
        MessagesDao& messages, ChatSummariesDao* summaries, FilePicker* picker = nullptr);

    // Lets the user choose a file and parses it; nothing when they choose none.
    QCoro::Task<std::optional<ChatParseResult>> pickAndParseFile();

    // Checks the extension (.jsonl) and the size, then reads and parses the file.
    static ChatParseResult parseFile(const QString& path);
    // Returns the new chat's id.
    QCoro::Task<qint64> persistImport(ChatParseResult result, qint64 characterId);

private:
    MessagesDao& m_messages;
    ChatSummariesDao* m_summaries;
    FilePicker* m_picker;
};
