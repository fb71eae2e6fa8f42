#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/chatstable.h"
#include "data/database/tables/messagealternativestable.h"
#include "data/database/tables/messagestable.h"
#include "messageimportfeed.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppDatabase;
class Connection;

// A chat screen's view of a chat: every message from `floor` on (its sort order), oldest first,
// with what the screen shows about them and about the whole chat, read in one job so the parts
// agree with each other.
struct MessageWindow {
    QList<db::Message> messages;
    std::optional<qint64> floor; // none while the chat is empty
    bool hasOlder = false; // messages below the floor exist
    QHash<qint64, int> alternativeCounts; // by message id; absent means none
    qint64 totalTokenCount = 0; // over all the chat's messages, not only the window

    bool operator==(const MessageWindow&) const = default;
};

// A stored message as a chat file is written from: the texts as SQLite holds them (UTF-8), so
// that an export writes them without converting each to QString and back.
struct MessageForExport {
    bool isUser = false;
    QByteArray content; // left empty for an assistant message with alternatives: a copy of one
    std::optional<QByteArray> thinkingContent;
    qint64 activeAlternativeIndex = 0;
    QDateTime createdAt;
    QList<QByteArray> alternatives; // in alternative index order

    bool operator==(const MessageForExport&) const = default;
};

// Messages, their alternatives ("swipes"), forks and imports. Two rules hold after every write:
//
// - the message row carries a copy of its active alternative (content, thinking text, token
//   count), and the writes below keep alternative rows only for assistant messages;
// - the chat's cached `message_count`, `last_message_at` and `updated_at` are refreshed in the
//   same transaction as the message write, so the chat list never disagrees with the chat.
//
// The asynchronous methods run on the database worker, each write in one transaction; the
// static ones are their bodies for use inside a job already on the worker.
class MessagesDao {
public:
    explicit MessagesDao(AppDatabase& database);

    // Queries.
    QCoro::Task<QList<db::Message>> getMessagesForChat(qint64 chatId);
    Watch<QList<db::Message>> watchMessagesForChat(qint64 chatId);
    // For every chat with messages: the start (up to `length` characters) of its last message,
    // re-read after every change of the messages.
    Watch<QHash<qint64, QString>> watchLastMessageStarts(int length);
    // The newest `limit` messages, oldest first: the first page of the chat screen.
    QCoro::Task<QList<db::Message>> getLatestMessagesForChat(qint64 chatId, int limit);
    // Throws StateError when missing.
    QCoro::Task<db::Message> getMessageById(qint64 messageId);
    QCoro::Task<db::Chat> getChatById(qint64 chatId);
    QCoro::Task<qint64> getMessageCountForChat(qint64 chatId);
    QCoro::Task<qint64> getMessageCountUpTo(qint64 chatId, qint64 sortOrder);
    QCoro::Task<qint64> getUnsummarizedCount(qint64 chatId, qint64 sortOrder);
    QCoro::Task<qint64> getNextSortOrder(qint64 chatId);
    QCoro::Task<qint64> getNextAlternativeIndex(qint64 messageId);
    QCoro::Task<QList<db::MessageAlternative>> getAlternativesForMessage(qint64 messageId);
    Watch<QList<db::MessageAlternative>> watchAlternativesForMessage(qint64 messageId);
    QCoro::Task<QHash<qint64, QList<db::MessageAlternative>>> getAlternativesForChat(qint64 chatId);
    QCoro::Task<QList<MessageForExport>> getMessagesForExport(qint64 chatId);

    // Writes.
    QCoro::Task<qint64> insertMessage(db::MessagesCompanion message);
    QCoro::Task<qint64> insertAssistantMessageWithInitialAlternative(db::MessagesCompanion message,
        QString content, qint64 tokenCount, std::optional<QString> alternativeThinkingContent);
    QCoro::Task<bool> updateMessageAndActiveAlternative(qint64 messageId, QString content,
        std::optional<QString> thinkingContent, qint64 tokenCount);
    QCoro::Task<void> appendToMessageAndActiveAlternative(
        qint64 messageId, QString text, std::optional<QString> reasoning);
    QCoro::Task<qint64> saveAlternativeAndActivate(qint64 messageId, QString content,
        std::optional<QString> thinkingContent, qint64 tokenCount);
    QCoro::Task<bool> switchAlternative(qint64 messageId, qint64 alternativeIndex);
    QCoro::Task<int> deleteMessagesAfter(qint64 chatId, qint64 sortOrder);
    // Removes one message with its alternatives; false when there was no such message.
    QCoro::Task<bool> deleteMessage(qint64 messageId);
    QCoro::Task<qint64> forkChatWithMessages(
        db::ChatsCompanion chat, qint64 sourceChatId, bool summaryEnabled, qint64 lastSortOrder);
    // `alternatives` maps a position in `messages` to that message's alternatives.
    QCoro::Task<qint64> batchInsertChatWithMessages(db::ChatsCompanion chat,
        QList<db::MessagesCompanion> messages,
        QMap<int, QList<db::MessageAlternativesCompanion>> alternatives);
    // Stores a chat read from a file, its messages in the order `feed` delivers them, in one
    // transaction. The job is handed to the worker at the call, so the caller pushes the
    // batches into the feed while earlier ones are stored, then closes the feed and awaits.
    // The commit does not copy the log into the database file (that would be tens of
    // megabytes inside the import's time): call checkpointAfterImport once the import is done.
    // The transaction begins only once the previous such copy has finished, so a series of
    // imports keeps the log at one import's size.
    QCoro::Task<qint64> importChat(
        db::ChatsCompanion chat, std::shared_ptr<MessageImportFeed> feed);
    // That copy, on the checkpoint thread beside the worker (AppDatabase::checkpointInBackground).
    // Its failure is only logged; the automatic checkpoint is in force again either way.
    void checkpointAfterImport();

    static QList<db::Message> getMessagesForChat(Connection& connection, qint64 chatId);
    static QHash<qint64, QString> getLastMessageStarts(Connection& connection, int length);
    static QList<db::Message> getLatestMessagesForChat(
        Connection& connection, qint64 chatId, int limit);
    // With a floor: the messages from the floor on, after lowering the floor past `extendBy`
    // older messages (0 keeps it). Without one, or when nothing is left from the floor on: the
    // newest `pageSize` messages.
    static MessageWindow getMessageWindow(Connection& connection, qint64 chatId,
        std::optional<qint64> floor, int extendBy, int pageSize);
    static QHash<qint64, int> getAlternativeCounts(
        Connection& connection, const QList<qint64>& messageIds);
    static qint64 getTotalTokenCount(Connection& connection, qint64 chatId);
    static db::Message getMessageById(Connection& connection, qint64 messageId);
    static db::Chat getChatById(Connection& connection, qint64 chatId);
    static qint64 getMessageCountForChat(Connection& connection, qint64 chatId);
    static qint64 getMessageCountUpTo(Connection& connection, qint64 chatId, qint64 sortOrder);
    static qint64 getUnsummarizedCount(Connection& connection, qint64 chatId, qint64 sortOrder);
    static qint64 getNextSortOrder(Connection& connection, qint64 chatId);
    static qint64 getNextAlternativeIndex(Connection& connection, qint64 messageId);
    static QList<db::MessageAlternative> getAlternativesForMessage(
        Connection& connection, qint64 messageId);
    // Every alternative of the chat's messages in one query, by message id, each list ordered by
    // alternative index: reading them message by message costs a statement per message.
    static QHash<qint64, QList<db::MessageAlternative>> getAlternativesForChat(
        Connection& connection, qint64 chatId);
    // The chat's messages in sort order, each with its alternatives, in one job.
    static QList<MessageForExport> getMessagesForExport(Connection& connection, qint64 chatId);

    static qint64 insertMessage(Connection& connection, const db::MessagesCompanion& message);
    static qint64 insertAssistantMessageWithInitialAlternative(Connection& connection,
        const db::MessagesCompanion& message, const QString& content, qint64 tokenCount,
        const std::optional<QString>& alternativeThinkingContent);
    static bool updateMessageAndActiveAlternative(Connection& connection, qint64 messageId,
        const QString& content, const std::optional<QString>& thinkingContent, qint64 tokenCount);
    static void appendToMessageAndActiveAlternative(Connection& connection, qint64 messageId,
        const QString& text, const std::optional<QString>& reasoning);
    static qint64 saveAlternativeAndActivate(Connection& connection, qint64 messageId,
        const QString& content, const std::optional<QString>& thinkingContent, qint64 tokenCount);
    static bool switchAlternative(
        Connection& connection, qint64 messageId, qint64 alternativeIndex);
    static int deleteMessagesAfter(Connection& connection, qint64 chatId, qint64 sortOrder);
    static bool deleteMessage(Connection& connection, qint64 messageId);
    static qint64 forkChatWithMessages(Connection& connection, const db::ChatsCompanion& chat,
        qint64 sourceChatId, bool summaryEnabled, qint64 lastSortOrder);
    static qint64 batchInsertChatWithMessages(Connection& connection,
        const db::ChatsCompanion& chat, const QList<db::MessagesCompanion>& messages,
        const QMap<int, QList<db::MessageAlternativesCompanion>>& alternatives);
    // The same rows as batchInsertChatWithMessages would write, bound straight into one
    // prepared statement per table; reads `feed` until it is finished, and marks it failed
    // when the import fails. Leaves the checkpoint to the caller (see importChat).
    static qint64 importChat(
        Connection& connection, const db::ChatsCompanion& chat, MessageImportFeed& feed);

private:
    // Recomputes the chat's cached message count and last message time and stamps
    // `updated_at`; runs inside the caller's transaction.
    static void refreshChatMetadata(Connection& connection, qint64 chatId);
    // Writes content, thinking text and token count to the message's active alternative,
    // creating that alternative when its row is missing.
    static void writeActiveAlternative(Connection& connection, const db::Message& message,
        const QString& content, const std::optional<QString>& thinkingContent, qint64 tokenCount);
    static void writeMessageText(Connection& connection, qint64 messageId, const QString& content,
        const std::optional<QString>& thinkingContent, qint64 tokenCount);

    AppDatabase& m_database;
};
