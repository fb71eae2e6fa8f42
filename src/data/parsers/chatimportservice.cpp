#include "chatimportservice.h"

#include "chatjsonlparser.h"
#include "core/constants/importlimits.h"
#include "core/errors/chatimportexception.h"
#include "core/errors/storagefault.h"
#include "core/platform/filepicker.h"
#include "core/utils/htmlsanitizer.h"
#include "core/utils/importfileguard.h"
#include "core/utils/logger.h"
#include "core/utils/tokenestimate.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/timestamp.h"
#include "mappedtextfile.h"

#include <QDateTime>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace {

const Logger logger("ChatImportService");
constexpr qsizetype maxSwipes = ImportLimits::maxImportedSwipes;
// Messages handed to the worker at a time: small enough that it starts storing at once, large
// enough that handing over costs nothing next to the batch.
constexpr qsizetype batchSize = 256;

// The text as UTF-8 in a block of its own size. The conversion reserves three bytes for every
// character; kept until the chat is stored, those reserves took three times the memory, every
// page of it new to the process.
QByteArray keptUtf8(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.squeeze();
    return utf8;
}

std::optional<QByteArray> sanitizedUtf8(const std::optional<QString>& text)
{
    return text ? std::optional<QByteArray>(keptUtf8(sanitizeHtml(*text))) : std::nullopt;
}

// The message as it is stored; `createdAt` is the time stamp for a message without a date.
ImportedMessage imported(const ParsedMessage& parsed, const QByteArray& createdAt)
{
    ImportedMessage message;
    message.isUser = parsed.isUser;
    const QString content = sanitizeHtml(parsed.mes);
    message.content = keptUtf8(content);
    message.thinkingContent = sanitizedUtf8(parsed.thinking);
    message.activeAlternativeIndex = parsed.swipeId;
    message.tokenCount = TokenEstimate::count(content);
    message.createdAt = parsed.sendDate ? Timestamp::encodeUtf8(*parsed.sendDate) : createdAt;
    if (parsed.isUser)
        return message;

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
        alternative.thinkingContent = j == parsed.swipeId ? message.thinkingContent : std::nullopt;
        // The shown swipe is usually the message's own text, cleaned once above.
        if (j == parsed.swipeId && parsed.swipes.at(j) == parsed.mes) {
            alternative.content = message.content;
            alternative.tokenCount = message.tokenCount;
            continue;
        }
        const QString swipe = sanitizeHtml(parsed.swipes.at(j));
        alternative.content = keptUtf8(swipe);
        alternative.tokenCount = TokenEstimate::count(swipe);
    }
    return message;
}

ChatImportException tooManyMessages(qsizetype count)
{
    return ChatImportException(
        QStringLiteral("Too many messages (%1). Maximum is 10000.").arg(count));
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

std::unique_ptr<MappedTextFile> ChatImportService::readFile(const QString& path)
{
    // Before the name is judged: a device or a FIFO is no chat file, whatever it is called.
    if (const auto refusal = ImportFileGuard::notRegularMessage(path))
        throw ChatImportException(*refusal);
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (extension != QLatin1String("jsonl")) {
        throw ChatImportException(
            QStringLiteral("Unsupported file type: .%1 (expected .jsonl)").arg(extension));
    }
    ImportFileGuard::throwIfNotImportable<ChatImportException>(
        QString::fromLatin1(ImportLimits::chatLabel), path, ImportLimits::chatBytes);
    try {
        return std::make_unique<MappedTextFile>(path, ImportLimits::chatBytes);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Error reading JSONL file"), error);
        throw ChatImportException(QStringLiteral("Could not read the selected file"));
    }
}

ChatParseResult ChatImportService::parseFile(const QString& path)
{
    const std::unique_ptr<MappedTextFile> file = readFile(path);
    ChatParseResult result = ChatJsonlParser::parseJsonl(file->utf8());
    if (result.messages.size() > ImportLimits::maxChatMessages)
        throw tooManyMessages(result.messages.size());
    return result;
}

QCoro::Task<qint64> ChatImportService::persistImport(ChatParseResult result, qint64 characterId)
{
    MessageSource source = [&result](const std::function<void(const ParsedMessage&)>& take) {
        for (const ParsedMessage& message : std::as_const(result.messages))
            take(message);
        return result.messages.size();
    };
    const qint64 chatId = co_await store(result.metadata, characterId, std::move(source));
    co_return chatId;
}

QCoro::Task<qint64> ChatImportService::importFile(QString path, qint64 characterId)
{
    const std::unique_ptr<MappedTextFile> file = readFile(path);
    ChatJsonlReader reader { file->utf8() };
    MessageSource source = [&reader](const std::function<void(const ParsedMessage&)>& take) {
        // Past the limit the rest is only counted, for the message; what went to the store is
        // rolled back.
        qsizetype count = 0;
        reader.readMessages([&take, &count](ParsedMessage&& message) {
            if (++count <= ImportLimits::maxChatMessages)
                take(message);
        });
        if (count > ImportLimits::maxChatMessages)
            throw tooManyMessages(count);
        return count;
    };
    const qint64 chatId = co_await store(reader.metadata(), characterId, std::move(source));
    co_return chatId;
}

QCoro::Task<qint64> ChatImportService::store(
    ChatMetadata metadata, qint64 characterId, MessageSource source)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    db::ChatsCompanion chat = db::ChatsCompanion::insert(characterId);
    chat.title = metadata.title.value_or(QStringLiteral("Imported: ") + metadata.characterName);
    chat.createdAt = metadata.createDate.value_or(now);
    chat.updatedAt = now;

    // The job is handed to the worker here: it stores each batch while the next is prepared,
    // all in one transaction.
    const auto feed = std::make_shared<MessageImportFeed>();
    QCoro::Task<qint64> stored = m_messages.importChat(chat, feed);
    qsizetype count = 0;
    std::exception_ptr preparing;
    try {
        const MessageImportFeed::Closer closer(*feed);
        const QByteArray undated = Timestamp::encodeUtf8(now);
        QList<ImportedMessage> batch;
        count = source([&](const ParsedMessage& parsed) {
            // Once the store has failed, the source still runs to its end: its own failures
            // (a file with too many messages) are the ones reported.
            if (feed->failed())
                return;
            batch.append(imported(parsed, undated));
            if (batch.size() == batchSize) {
                feed->push(std::move(batch));
                batch = {};
                batch.reserve(batchSize);
            }
        });
        if (!batch.isEmpty())
            feed->push(std::move(batch));
    } catch (...) {
        // The closer has abandoned the feed, so the worker rolls back; its job is still
        // awaited below, then this error goes on as it is.
        preparing = std::current_exception();
    }

    qint64 chatId = 0;
    try {
        chatId = co_await stored;
    } catch (const std::exception& error) {
        if (!preparing) {
            logger.error(QStringLiteral("Failed to persist imported chat"), error);
            // A full disk says so: the user can do something about it.
            if (const auto fault = StorageFaults::of(error))
                throw ChatImportException(StorageFaults::message(*fault));
            throw ChatImportException(QStringLiteral("Failed to save the imported chat"));
        }
    }
    if (preparing)
        std::rethrow_exception(preparing);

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
                    .arg(count)
                    .arg(chatId));
    co_return chatId;
}
