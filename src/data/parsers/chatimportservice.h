#pragma once

#include "chatparseresult.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class MessagesDao;
class ChatSummariesDao;
class FilePicker;
class MappedTextFile;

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
    // parseFile and persistImport in one, with the same checks, failures and rows, except that
    // the messages are stored while later lines of the file are still being read. For callers
    // that know the character before the file is read.
    QCoro::Task<qint64> importFile(QString path, qint64 characterId);

private:
    // Hands each message, in order, to the function it is given; returns how many there are.
    // May throw: the import then stores nothing and fails with that error.
    using MessageSource
        = std::function<qsizetype(const std::function<void(const ParsedMessage&)>& take)>;

    // The extension, size and UTF-8 checks of parseFile; the file's bytes.
    static std::unique_ptr<MappedTextFile> readFile(const QString& path);
    // Stores the chat, its messages as `source` delivers them, and its summary.
    QCoro::Task<qint64> store(ChatMetadata metadata, qint64 characterId, MessageSource source);

    MessagesDao& m_messages;
    ChatSummariesDao* m_summaries;
    FilePicker* m_picker;
};
