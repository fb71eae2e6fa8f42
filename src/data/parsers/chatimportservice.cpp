#include "chatimportservice.h"

#include "chatjsonlparser.h"
#include "core/constants/importlimits.h"
#include "core/errors/chatimportexception.h"
#include "core/platform/filepicker.h"
#include "core/utils/htmlsanitizer.h"
#include "core/utils/importfileguard.h"
#include "core/utils/logger.h"
#include "core/utils/tokenestimate.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "textfilereader.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

const Logger logger("ChatImportService");
constexpr qsizetype maxSwipes = ImportLimits::maxImportedSwipes;

std::optional<QString> sanitized(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(sanitizeHtml(*text)) : std::nullopt;
}

} // namespace

ChatImportService::ChatImportService(
    MessagesDao& messages, ChatSummariesDao* summaries, FilePicker* picker)
    : m_messages(messages)
    , m_summaries(summaries)
    , m_picker(picker)
{
}

QCoro::Task<std::optional<ChatParseResult>> ChatImportService::pickAndParseFile()
{
    if (!m_picker)
        co_return std::nullopt;
    // Any type: a chat file saved by another program may carry another extension, and
    // parseFile names the one it found.
    const FileFilter anyFile = FileFilter::any();
    const std::optional<QString> path = co_await m_picker->pickFile(anyFile);
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return parseFile(*path);
}

ChatParseResult ChatImportService::parseFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension != QLatin1String("jsonl")) {
        throw ChatImportException(
            QStringLiteral("Unsupported file type: .%1 (expected .jsonl)").arg(extension));
    }
    ImportFileGuard::throwIfFileTooLarge<ChatImportException>(
        QString::fromLatin1(ImportLimits::chatLabel), path, ImportLimits::chatBytes);
    QByteArray text;
    try {
        text = TextFileReader::readUtf8Bytes(path);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Error reading JSONL file"), error);
        throw ChatImportException(QStringLiteral("Could not read the selected file"));
    }
    ChatParseResult result = ChatJsonlParser::parseJsonl(QByteArrayView(text));
    if (result.messages.size() > ImportLimits::maxChatMessages) {
        throw ChatImportException(QStringLiteral("Too many messages (%1). Maximum is 10000.")
                                      .arg(result.messages.size()));
    }
    return result;
}

QCoro::Task<qint64> ChatImportService::persistImport(ChatParseResult result, qint64 characterId)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ChatMetadata& metadata = result.metadata;
    db::ChatsCompanion chat = db::ChatsCompanion::insert(characterId);
    chat.title = metadata.title.value_or(QStringLiteral("Imported: ") + metadata.characterName);
    chat.createdAt = metadata.createDate.value_or(now);
    chat.updatedAt = now;

    QList<ImportedMessage> messages;
    messages.reserve(result.messages.size());
    for (const ParsedMessage& parsed : std::as_const(result.messages)) {
        ImportedMessage& message = messages.emplace_back();
        message.isUser = parsed.isUser;
        message.content = sanitizeHtml(parsed.mes);
        message.thinkingContent = sanitized(parsed.thinking);
        message.activeAlternativeIndex = parsed.swipeId;
        message.tokenCount = TokenEstimate::count(message.content);
        message.createdAt = parsed.sendDate.value_or(now);
        if (parsed.isUser)
            continue;

        // At most 100 swipes are kept. When the shown one lies beyond them it takes the last
        // place, so the message still shows the text the file chose and its row stays a copy of
        // its active alternative.
        QList<qsizetype> kept;
        for (qsizetype j = 0; j < std::min<qsizetype>(parsed.swipes.size(), maxSwipes); ++j)
            kept.append(j);
        if (parsed.swipeId >= maxSwipes) {
            kept.last() = parsed.swipeId;
            message.activeAlternativeIndex = maxSwipes - 1;
        }
        message.alternatives.reserve(kept.size());
        for (const qsizetype j : std::as_const(kept)) {
            ImportedMessage::Alternative& alternative = message.alternatives.emplace_back();
            alternative.content = sanitizeHtml(parsed.swipes.at(j));
            alternative.thinkingContent
                = j == parsed.swipeId ? message.thinkingContent : std::nullopt;
            alternative.tokenCount = TokenEstimate::count(alternative.content);
        }
    }

    qint64 chatId = 0;
    try {
        chatId = co_await m_messages.importChat(chat, messages);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to persist imported chat"), error);
        throw ChatImportException(QStringLiteral("Failed to save the imported chat"));
    }

    if (metadata.summary && m_summaries) {
        const ParsedSummaryData& data = *metadata.summary;
        db::ChatSummariesCompanion summary = db::ChatSummariesCompanion::insert(chatId);
        summary.content = data.content;
        summary.enabled = data.enabled;
        summary.lastSummarizedSortOrder = data.lastSummarizedSortOrder;
        summary.summarizedMessageCount = data.summarizedMessageCount;
        summary.lastSummarizedAt = data.lastSummarizedAt;
        try {
            co_await m_summaries->upsertSummary(summary);
        } catch (const std::exception& error) {
            logger.warning(QStringLiteral("Could not import summary data: ")
                + QString::fromUtf8(error.what()));
        }
    }
    m_messages.checkpointAfterImport();
    logger.info(QStringLiteral("Imported chat \"%1\" with %2 messages (id: %3)")
                    .arg(metadata.characterName)
                    .arg(result.messages.size())
                    .arg(chatId));
    co_return chatId;
}
