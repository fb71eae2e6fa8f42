#pragma once

#include "chatexportdata.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class MessagesDao;
class ChatsDao;
class ChatSummariesDao;
class CharacterRepository;
class FilePicker;
class PersonaRepository;

// Writes a stored chat, with its swipes, thinking text and summary, as a chat file. Failures
// throw ChatExportException.
class ChatExportService {
public:
    static constexpr const char* appVersion = "0.3.0";

    // Without a summaries store, summaries are left out of the file. Without a file picker
    // (no window to show one in) the save dialog always counts as cancelled.
    ChatExportService(MessagesDao& messages, ChatsDao& chats, CharacterRepository& characters,
        PersonaRepository& personas, ChatSummariesDao* summaries, FilePicker* picker = nullptr);

    // Asks where to save the chat and writes it there; returns the path, or nothing when the
    // user cancelled the save dialog.
    QCoro::Task<std::optional<QString>> exportChat(qint64 chatId);

    // The chat as a file's text.
    QCoro::Task<QString> exportToText(qint64 chatId);
    // The same as the file's bytes (UTF-8).
    QCoro::Task<QByteArray> exportToUtf8(qint64 chatId);
    // Writes the chat to `path`, replacing any file there; returns the path.
    QCoro::Task<QString> exportToPath(qint64 chatId, QString path);
    // The name offered in the save dialog: the character's name made safe, and today's date.
    QCoro::Task<QString> suggestedFileName(qint64 chatId);

    // Every character outside A–Z, a–z, 0–9 and "_" becomes "_", then lower case.
    static QString sanitizeFilename(const QString& name);
    static QString fileNameFor(const QString& characterName, const QDate& today);

private:
    QCoro::Task<ChatExportData> gatherExportData(qint64 chatId);
    // Replaces any file at `path`.
    static void writeFile(const QString& path, const QByteArray& bytes);

    MessagesDao& m_messages;
    ChatsDao& m_chats;
    CharacterRepository& m_characters;
    PersonaRepository& m_personas;
    ChatSummariesDao* m_summaries;
    FilePicker* m_picker;
};
