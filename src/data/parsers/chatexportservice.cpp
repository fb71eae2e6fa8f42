/*
 * Turns a stored chat into JSONL text, bytes or a saved file. The exporting coroutines and the
 * file name suggestion all rest on gatherExportData, which collects what the stores hold into one
 * plain ChatExportData; ChatJsonlExporter then formats that value without going back to the
 * database. Both ways of saving end in writeFile. A chat, character or message list that cannot be
 * loaded ends the export, while a persona or summary that cannot be loaded only makes the result
 * poorer.
 */
#include "chatexportservice.h"

#include "chatjsonlexporter.h"
#include "core/errors/chatexportexception.h"
#include "core/platform/filepicker.h"
#include "core/utils/logger.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/personarepository.h"
#include "exportfilewriter.h"

#include <QRegularExpression>

namespace {

const Logger logger("ChatExportService");

} // namespace

// Keeps references and plain pointers only, so the stores and the picker must outlive the service
// and every task it has started.
ChatExportService::ChatExportService(MessagesDao& messages, ChatsDao& chats,
    CharacterRepository& characters, PersonaRepository& personas, ChatSummariesDao* summaries,
    FilePicker* picker)
    : m_messages(messages)
    , m_chats(chats)
    , m_characters(characters)
    , m_personas(personas)
    , m_summaries(summaries)
    , m_picker(picker)
{
}

QString ChatExportService::sanitizeFilename(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_]"));
    QString result = name;
    return result.replace(unsafe, QStringLiteral("_")).toLower();
}

QString ChatExportService::fileNameFor(const QString& characterName, const QDate& today)
{
    QString stem = sanitizeFilename(characterName);
    // Sanitizing replaces characters and never removes them, so only an empty name takes this
    // fallback; a name of two spaces gives "__".
    if (stem.isEmpty())
        stem = QStringLiteral("chat_export");
    // Month and day are padded to two digits: for "Ada B" in month 3 on day 5 the name is
    // "ada_b_", the year, then "0305.jsonl".
    return stem + QLatin1Char('_') + QString::number(today.year())
        + QStringLiteral("%1%2")
              .arg(today.month(), 2, 10, QLatin1Char('0'))
              .arg(today.day(), 2, 10, QLatin1Char('0'))
        + QStringLiteral(".jsonl");
}

QCoro::Task<QString> ChatExportService::suggestedFileName(qint64 chatId)
{
    // Loads the whole chat although only the name is used, so an empty chat throws here as well.
    const ChatExportData data = co_await gatherExportData(chatId);
    co_return fileNameFor(data.characterName, QDate::currentDate());
}

QCoro::Task<QString> ChatExportService::exportToText(qint64 chatId)
{
    // Results are named before use: GCC 12 destroys temporaries inside a co_await expression
    // twice.
    const ChatExportData data = co_await gatherExportData(chatId);
    co_return ChatJsonlExporter::exportToJsonl(data);
}

QCoro::Task<QByteArray> ChatExportService::exportToUtf8(qint64 chatId)
{
    const ChatExportData data = co_await gatherExportData(chatId);
    co_return ChatJsonlExporter::exportToUtf8(data);
}

// The path is taken by value because the coroutine suspends before using it; a reference could
// outlive the caller's string.
QCoro::Task<QString> ChatExportService::exportToPath(qint64 chatId, QString path)
{
    const QByteArray bytes = co_await exportToUtf8(chatId);
    writeFile(path, bytes);
    co_return path;
}

QCoro::Task<std::optional<QString>> ChatExportService::exportChat(qint64 chatId)
{
    // The chat is gathered and formatted before the dialog opens. A chat that cannot be exported
    // therefore throws without asking for a path, and changes made while the dialog is open do not
    // reach the file.
    const ChatExportData data = co_await gatherExportData(chatId);
    const QByteArray bytes = ChatJsonlExporter::exportToUtf8(data);
    const QString fileName = fileNameFor(data.characterName, QDate::currentDate());
    if (!m_picker)
        co_return std::nullopt;
    const QString title = QStringLiteral("Export Chat");
    const std::optional<QString> path = co_await m_picker->saveFile(title, fileName);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    writeFile(*path, bytes);
    co_return path;
}

void ChatExportService::writeFile(const QString& path, const QByteArray& bytes)
{
    try {
        ExportFileWriter::write(path, bytes);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to save file"), error);
        // Callers get this general message; the cause goes to the log only.
        throw ChatExportException(QStringLiteral("Failed to save the exported file"));
    }
    logger.info(QStringLiteral("Chat exported successfully"));
}

QCoro::Task<ChatExportData> ChatExportService::gatherExportData(qint64 chatId)
{
    ChatExportData data;
    // Only noted inside the try and thrown after it, so the handler there cannot replace the
    // message about an empty chat with the one about loading.
    bool empty = false;
    try {
        const db::Chat chat = co_await m_chats.getChatById(chatId);
        const CharacterEntity character = co_await m_characters.getCharacterById(chat.characterId);
        const QList<MessageForExport> messages = co_await m_messages.getMessagesForExport(chatId);
        empty = messages.isEmpty();
        if (!empty) {
            QString userName = QStringLiteral("User");
            if (chat.personaId) {
                // A persona that fails to load costs only its name: the inner try keeps the
                // failure from ending the export.
                try {
                    const PersonaEntity persona
                        = co_await m_personas.getPersonaById(*chat.personaId);
                    userName = persona.name();
                } catch (const std::exception&) {
                    userName = QStringLiteral("User");
                }
            }
            data.characterName = character.name();
            data.userName = userName;
            data.title = chat.title;
            data.createDate = chat.createdAt;
            data.appVersion = QString::fromLatin1(appVersion);
            data.messages.reserve(messages.size());
            for (const MessageForExport& message : messages) {
                MessageExportData line { .name = message.isUser ? userName : data.characterName,
                    .isUser = message.isUser,
                    .sendDate = message.createdAt,
                    .swipeId = 0,
                    .swipes = { ExportText::fromUtf8(message.content) } };
                if (message.thinkingContent)
                    line.thinking = ExportText::fromUtf8(*message.thinkingContent);
                // Alternatives take the place of the message's own content rather than joining it.
                // User messages keep their single swipe even if alternatives are stored.
                if (!message.isUser && !message.alternatives.isEmpty()) {
                    line.swipes.clear();
                    line.swipes.reserve(message.alternatives.size());
                    for (const QByteArray& alternative : message.alternatives)
                        line.swipes.append(ExportText::fromUtf8(alternative));
                    // A stored index outside the list is pulled to the nearest end: with three
                    // alternatives, 5 becomes 2 and -1 becomes 0. The list is not empty here, so
                    // the upper bound is never below 0.
                    line.swipeId = std::clamp<qint64>(
                        message.activeAlternativeIndex, 0, line.swipes.size() - 1);
                }
                // Copied from the chosen swipe, so the exported text and the swipe at swipeId
                // always agree.
                line.mes = line.swipes.at(line.swipeId);
                data.messages.append(std::move(line));
            }
        }
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to gather export data"), error);
        throw ChatExportException(QStringLiteral("Could not load chat data for export"));
    }
    if (empty)
        throw ChatExportException(QStringLiteral("Cannot export an empty chat"));

    if (m_summaries) {
        // Has its own try because the chat is already complete: on failure the summary stays unset
        // and the exporter leaves it out.
        try {
            if (const auto summary = co_await m_summaries->getSummaryForChat(chatId)) {
                data.summary = SummaryExportData { .content = summary->content,
                    .enabled = summary->enabled,
                    .lastSummarizedSortOrder = summary->lastSummarizedSortOrder,
                    .summarizedMessageCount = summary->summarizedMessageCount,
                    .lastSummarizedAt = summary->lastSummarizedAt };
            }
        } catch (const std::exception& error) {
            logger.warning(QStringLiteral("Could not load summary for export: ")
                + QString::fromUtf8(error.what()));
        }
    }
    co_return data;
}
