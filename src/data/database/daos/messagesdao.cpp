/*
 * Keeps chat messages and their alternatives in SQLite and offers the reads, edits, forks and bulk
 * imports on them. Asynchronous forms pass a lambda to AppDatabase::run, which calls the static
 * body of the same name with a Connection. Two copies have to agree throughout: a message row
 * repeats the text of its active alternative, and the chat row repeats the message count and
 * latest time. Each write therefore changes both sides in one transaction and ends with
 * refreshChatMetadata when it has changed a message. The helpers RowsInsert and LargeWrite serve
 * the bulk writes.
 */
#include "messagesdao.h"

#include "chatsdao.h"
#include "chatsummariesdao.h"
#include "core/errors/stateerror.h"
#include "core/utils/tokenestimate.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/chatsummariestable.h"
#include "data/database/tables/tableinserter.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"

#include <QScopeGuard>

#include <array>
#include <optional>
#include <stdexcept>

namespace {

const QString messagesTable = QStringLiteral("messages");
const QString alternativesTable = QStringLiteral("message_alternatives");
const QString assistantRole = QStringLiteral("assistant");

// A text that is present but holds a null QString is swapped for a non-null one, so that only an
// absent text becomes the invalid QVariant that stands for NULL.
QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(text->isNull() ? QStringLiteral("") : *text) : QVariant();
}

// For queries that give exactly one number. The callers use an aggregate without GROUP BY, which
// returns a row even when nothing matches, and wrap SUM and MAX in COALESCE because those would be
// NULL then.
qint64 countOf(Connection& connection, const QString& sql, const QVariantList& arguments)
{
    return connection.selectValue(sql, arguments).toLongLong();
}

// One INSERT statement per number of rows (up to maxRows), each prepared once: `head` ends in
// VALUES, each row binds `columns` parameters, `tail` follows the rows.
class RowsInsert {
public:
    // Also bounds the parameters of one statement: 32 rows of 8 columns make 256 for messages, 32
    // rows of 6 make 192 for alternatives.
    static constexpr int maxRows = 32;

    RowsInsert(Connection& connection, QString head, int columns, QString tail = {})
        : m_connection(connection)
        , m_head(std::move(head))
        , m_columns(columns)
        , m_tail(std::move(tail))
    {
    }

    // Reset and ready for binding.
    Statement& forRows(int rows)
    {
        // The slot index is the row count less one, so `rows` must lie between 1 and maxRows; at()
        // throws for anything else, zero included. A batch of 70 rows uses the slot for 32 twice
        // and the slot for 6 once, which means two statements prepared for three runs.
        std::optional<Statement>& slot = m_statements.at(size_t(rows - 1));
        if (!slot) {
            // With 3 columns and 2 rows the text after the head becomes (?,?,?),(?,?,?).
            // Parameters are numbered straight through, so row r begins after r times m_columns
            // parameters.
            QString row = QStringLiteral("(?");
            row += QStringLiteral(",?").repeated(m_columns - 1);
            row += QLatin1Char(')');
            QStringList rowList;
            rowList.fill(row, rows);
            slot.emplace(m_connection.prepare(
                m_head + QLatin1Char(' ') + rowList.join(QLatin1Char(',')) + m_tail));
        } else {
            slot->reset();
        }
        // The reference points into this object. It stays usable while the RowsInsert lives, but
        // the next call with the same row count resets the very same statement.
        return *slot;
    }

private:
    // Held by reference, as the prepared statements below belong to it; the connection has to
    // outlive this object.
    Connection& m_connection;
    QString m_head;
    int m_columns;
    QString m_tail;
    std::array<std::optional<Statement>, maxRows> m_statements;
};

// Settings for a write of thousands of rows in one transaction, given back afterwards (also when
// the write fails).
class LargeWrite {
public:
    enum class Checkpoint {
        AsUsual,
        // The commit does not copy the log into the database file even past the automatic
        // threshold: the caller has it done beside the worker (checkpointAfterImport).
        // That copy is not needed for durability, only to keep the log short.
        //
        // Nor does the commit wait for the log to reach the disk (synchronous = NORMAL for this
        // one transaction): with a write-ahead log that keeps the file consistent through a
        // crash or power cut, and risks only this transaction itself, which may then be rolled
        // back as if it had not happened. The checkpoint that follows syncs the log before it
        // copies anything (synchronous is FULL again by then), as does the next ordinary
        // commit. An import is a copy of a file the user still has, so the few moments in
        // which a power cut could undo it are worth the wait for tens of megabytes of log.
        Deferred,
    };

    // Must be constructed before the transaction begins and destroyed after it ends: SQLite
    // refuses to change `synchronous` inside a transaction. Old values are read first, and the
    // optionals stay empty for settings that are not touched, which tells the destructor what to
    // put back.
    LargeWrite(Connection& connection, Checkpoint checkpoint)
        : m_connection(connection)
        // A chat of thousands of messages changes far more pages than the default page cache
        // holds; each page pushed out of it mid-batch would be written to the log again every
        // time it changes after that.
        , m_cacheSize(connection.selectValue(QStringLiteral("PRAGMA cache_size")).toLongLong())
    {
        if (checkpoint == Checkpoint::Deferred) {
            m_autoCheckpointPages = connection.autoCheckpointPages();
            // Only with the log: with a rollback journal, an unsynced commit cut short by a
            // power cut can corrupt the file.
            const QString journal
                = connection.selectValue(QStringLiteral("PRAGMA journal_mode")).toString();
            if (journal.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
                m_synchronous
                    = connection.selectValue(QStringLiteral("PRAGMA synchronous")).toInt();
            }
        }
        // A negative cache_size is an amount in KiB rather than a number of pages, so this allows
        // 65536 KiB, or 64 MiB, whatever the page size.
        connection.execute(QStringLiteral("PRAGMA cache_size = -65536"));
        if (m_synchronous)
            connection.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // Last: it cannot fail, so nothing is left changed without the destructor to undo it.
        if (m_autoCheckpointPages)
            connection.setAutoCheckpointPages(0);
    }
    // A copy would restore the settings twice, the first time while the write is still running.
    LargeWrite(const LargeWrite&) = delete;
    LargeWrite& operator=(const LargeWrite&) = delete;

    ~LargeWrite()
    {
        // First, and it cannot fail: without it the log would grow with every later write.
        if (m_autoCheckpointPages)
            m_connection.setAutoCheckpointPages(*m_autoCheckpointPages);
        // A destructor that runs during unwinding must not let another exception out, since that
        // would end the program.
        try {
            // Only sets a flag of the connection; it fails only when memory runs out.
            if (m_synchronous)
                m_connection.execute(QStringLiteral("PRAGMA synchronous = %1").arg(*m_synchronous));
            m_connection.execute(QStringLiteral("PRAGMA cache_size = %1").arg(m_cacheSize));
        } catch (const std::exception&) {
            // The write's own outcome stands.
        }
    }

private:
    Connection& m_connection;
    qint64 m_cacheSize;
    // Empty unless the checkpoint is deferred.
    std::optional<int> m_autoCheckpointPages;
    // Empty unless the checkpoint is deferred and the journal mode is WAL; otherwise the setting
    // is neither changed nor restored.
    std::optional<int> m_synchronous;
};

QList<db::Message> readMessages(Statement& statement)
{
    QList<db::Message> messages;
    while (statement.step())
        messages.append(db::Message::fromStatement(statement));
    return messages;
}

} // namespace

MessagesDao::MessagesDao(AppDatabase& database)
    : m_database(database)
{
}

// --- asynchronous forms ----------------------------------------------------------------------

QCoro::Task<QList<db::Message>> MessagesDao::getMessagesForChat(qint64 chatId)
{
    // Calling with the Connection picks the static overload, so no `this` is captured. The named
    // lambda stays in the coroutine frame while the run is awaited, and it holds the arguments by
    // value. The other asynchronous forms below work alike.
    auto body = [chatId](Connection& c) { return getMessagesForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::Message>> MessagesDao::watchMessagesForChat(qint64 chatId)
{
    return watch<QList<db::Message>>(m_database, { messagesTable },
        [chatId](Connection& c) { return getMessagesForChat(c, chatId); });
}

Watch<QHash<qint64, QString>> MessagesDao::watchLastMessageStarts(int length)
{
    return watch<QHash<qint64, QString>>(m_database, { QStringLiteral("messages") },
        [length](Connection& c) { return getLastMessageStarts(c, length); });
}

QCoro::Task<QList<db::Message>> MessagesDao::getLatestMessagesForChat(qint64 chatId, int limit)
{
    auto body
        = [chatId, limit](Connection& c) { return getLatestMessagesForChat(c, chatId, limit); };
    co_return co_await m_database.run(body);
}

QCoro::Task<db::Message> MessagesDao::getMessageById(qint64 messageId)
{
    auto body = [messageId](Connection& c) { return getMessageById(c, messageId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<db::Chat> MessagesDao::getChatById(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getChatById(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::getMessageCountForChat(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getMessageCountForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::getMessageCountUpTo(qint64 chatId, qint64 sortOrder)
{
    auto body
        = [chatId, sortOrder](Connection& c) { return getMessageCountUpTo(c, chatId, sortOrder); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::getUnsummarizedCount(qint64 chatId, qint64 sortOrder)
{
    auto body
        = [chatId, sortOrder](Connection& c) { return getUnsummarizedCount(c, chatId, sortOrder); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::getNextSortOrder(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getNextSortOrder(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::getNextAlternativeIndex(qint64 messageId)
{
    auto body = [messageId](Connection& c) { return getNextAlternativeIndex(c, messageId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QList<db::MessageAlternative>> MessagesDao::getAlternativesForMessage(qint64 messageId)
{
    auto body = [messageId](Connection& c) { return getAlternativesForMessage(c, messageId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QHash<qint64, QList<db::MessageAlternative>>> MessagesDao::getAlternativesForChat(
    qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getAlternativesForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QList<MessageForExport>> MessagesDao::getMessagesForExport(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getMessagesForExport(c, chatId); };
    co_return co_await m_database.run(body);
}

Watch<QList<db::MessageAlternative>> MessagesDao::watchAlternativesForMessage(qint64 messageId)
{
    return watch<QList<db::MessageAlternative>>(m_database, { alternativesTable },
        [messageId](Connection& c) { return getAlternativesForMessage(c, messageId); });
}

QCoro::Task<qint64> MessagesDao::insertMessage(db::MessagesCompanion message)
{
    auto body = [message](Connection& c) { return insertMessage(c, message); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::insertAssistantMessageWithInitialAlternative(
    db::MessagesCompanion message, QString content, qint64 tokenCount,
    std::optional<QString> alternativeThinkingContent)
{
    // The message record and both texts are copied into the lambda, so the body does not depend on
    // the caller's objects when it comes to run.
    auto body = [message, content, tokenCount, alternativeThinkingContent](Connection& c) {
        return insertAssistantMessageWithInitialAlternative(
            c, message, content, tokenCount, alternativeThinkingContent);
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> MessagesDao::updateMessageAndActiveAlternative(
    qint64 messageId, QString content, std::optional<QString> thinkingContent, qint64 tokenCount)
{
    auto body = [messageId, content, thinkingContent, tokenCount](Connection& c) {
        return updateMessageAndActiveAlternative(
            c, messageId, content, thinkingContent, tokenCount);
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> MessagesDao::appendToMessageAndActiveAlternative(
    qint64 messageId, QString text, std::optional<QString> reasoning)
{
    auto body = [messageId, text, reasoning](Connection& c) {
        appendToMessageAndActiveAlternative(c, messageId, text, reasoning);
    };
    co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::saveAlternativeAndActivate(
    qint64 messageId, QString content, std::optional<QString> thinkingContent, qint64 tokenCount)
{
    auto body = [messageId, content, thinkingContent, tokenCount](Connection& c) {
        return saveAlternativeAndActivate(c, messageId, content, thinkingContent, tokenCount);
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> MessagesDao::switchAlternative(qint64 messageId, qint64 alternativeIndex)
{
    auto body = [messageId, alternativeIndex](
                    Connection& c) { return switchAlternative(c, messageId, alternativeIndex); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> MessagesDao::deleteMessagesAfter(qint64 chatId, qint64 sortOrder)
{
    auto body
        = [chatId, sortOrder](Connection& c) { return deleteMessagesAfter(c, chatId, sortOrder); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> MessagesDao::deleteMessage(qint64 messageId)
{
    auto body = [messageId](Connection& c) { return deleteMessage(c, messageId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::forkChatWithMessages(
    db::ChatsCompanion chat, qint64 sourceChatId, bool summaryEnabled, qint64 lastSortOrder)
{
    auto body = [chat, sourceChatId, summaryEnabled, lastSortOrder](Connection& c) {
        return forkChatWithMessages(c, chat, sourceChatId, summaryEnabled, lastSortOrder);
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> MessagesDao::importChat(
    db::ChatsCompanion chat, std::shared_ptr<MessageImportFeed> feed)
{
    // The copied shared_ptr keeps the feed alive for as long as the body exists, even if the
    // preparing side has already let go of it. The database is captured as a pointer because the
    // body needs it for the wait.
    auto body = [chat, feed, database = &m_database](Connection& c) {
        // Comes before importChat, and so before the import changes any setting or opens its
        // transaction.
        database->waitForCheckpoint();
        return importChat(c, chat, *feed);
    };
    co_return co_await m_database.run(body);
}

void MessagesDao::checkpointAfterImport()
{
    // Makes up for the checkpoint that importChat leaves out of its commit through
    // LargeWrite::Checkpoint::Deferred. It belongs after the import has ended, as by then
    // `synchronous` and the automatic threshold have their old values again.
    m_database.checkpointInBackground();
}

QCoro::Task<qint64> MessagesDao::batchInsertChatWithMessages(db::ChatsCompanion chat,
    QList<db::MessagesCompanion> messages,
    QMap<int, QList<db::MessageAlternativesCompanion>> alternatives)
{
    auto body = [chat, messages, alternatives](Connection& c) {
        return batchInsertChatWithMessages(c, chat, messages, alternatives);
    };
    co_return co_await m_database.run(body);
}

// --- queries ---------------------------------------------------------------------------------

QHash<qint64, QString> MessagesDao::getLastMessageStarts(Connection& connection, int length)
{
    // The newest message of each chat by the (chat_id, sort_order) index.
    Statement statement = connection.prepare(QStringLiteral(
        "SELECT m.chat_id, substr(m.content, 1, ?) FROM messages m"
        " JOIN (SELECT chat_id, MAX(sort_order) AS newest FROM messages GROUP BY chat_id) last"
        " ON m.chat_id = last.chat_id AND m.sort_order = last.newest"));
    // The length is the first parameter because substr stands in the select list, ahead of
    // everything else. SQLite counts characters of a text here, not bytes, starting at 1: length 4
    // turns "Good morning" into "Good". A chat without messages has no group and so no key.
    statement.bindInt64(1, length);
    QHash<qint64, QString> starts;
    while (statement.step())
        starts.insert(statement.int64(0), statement.text(1));
    return starts;
}

QList<db::Message> MessagesDao::getMessagesForChat(Connection& connection, qint64 chatId)
{
    // `id` only breaks ties between equal sort orders; the index (chat_id, sort_order) holds
    // the row id too, so the order still comes straight from the index.
    Statement statement = connection.prepare(
        QStringLiteral("SELECT * FROM messages WHERE chat_id = ? ORDER BY sort_order, id"));
    statement.bind(1, chatId);
    return readMessages(statement);
}

// With sort orders 0 to 9 and a limit of 3, the inner query gives 9, 8, 7 and the outer one
// returns 7, 8, 9. `id` takes part in both orders, so messages with equal sort orders come out the
// same way as in getMessagesForChat.
QList<db::Message> MessagesDao::getLatestMessagesForChat(
    Connection& connection, qint64 chatId, int limit)
{
    // The inner query walks idx_messages_chat_sort backwards and stops after `limit` rows; only
    // those few are turned around.
    Statement statement = connection.prepare(
        QStringLiteral("SELECT * FROM (SELECT * FROM messages WHERE chat_id = ? "
                       "ORDER BY sort_order DESC, id DESC LIMIT ?) ORDER BY sort_order, id"));
    statement.bind(1, chatId);
    // SQLite reads a negative LIMIT as no limit, so a value below zero would return the whole
    // chat.
    statement.bind(2, qint64(limit));
    return readMessages(statement);
}

// Builds the visible part of a chat: the messages from `floor` to the end, where the floor is a
// sort order and not an id. A positive extendBy first moves the floor down by that many rows.
// Without a usable floor the newest pageSize messages are taken and the floor is derived from
// them. The floor that was finally used goes back in the window, ready to be passed in next time.
MessageWindow MessagesDao::getMessageWindow(
    Connection& connection, qint64 chatId, std::optional<qint64> floor, int extendBy, int pageSize)
{
    MessageWindow window;
    if (floor) {
        // With sort orders 0 to 99, floor 80 and extendBy 30, the inner query reads 79 down to 50
        // and the floor becomes 50. Counting rows instead of subtracting 30 keeps the step the
        // same size when deletions have left gaps. If fewer rows are left, the lowest of them
        // becomes the floor.
        if (extendBy > 0) {
            // The sort order `extendBy` rows below the floor, read backwards along the index.
            const QVariant lowered = connection.selectValue(
                QStringLiteral("SELECT MIN(sort_order) FROM (SELECT sort_order FROM messages "
                               "WHERE chat_id = ? AND sort_order < ? "
                               "ORDER BY sort_order DESC LIMIT ?)"),
                { chatId, *floor, extendBy });
            // MIN over no rows is NULL: nothing lies below the floor, so it stays where it is.
            if (!lowered.isNull())
                floor = lowered.toLongLong();
        }
        window.floor = floor;
        Statement statement = connection.prepare(
            QStringLiteral("SELECT * FROM messages WHERE chat_id = ? AND sort_order >= ? "
                           "ORDER BY sort_order, id"));
        statement.bind(1, chatId);
        // There is no upper bound and no limit here, so messages added since the last call are
        // included and the window grows with them.
        statement.bind(2, *floor);
        window.messages = readMessages(statement);
    }
    // Without a floor, or when every message from it on is gone (so that new ones, numbered
    // after what is left, may lie below it): the newest page.
    if (window.messages.isEmpty()) {
        // The old floor and extendBy no longer count from here on. The messages come in ascending
        // order, so the first one holds the lowest sort order of the page and becomes the new
        // floor.
        window.messages = getLatestMessagesForChat(connection, chatId, pageSize);
        window.floor = window.messages.isEmpty()
            ? std::nullopt
            : std::optional<qint64>(window.messages.first().sortOrder);
    }
    // An empty chat has no floor, and there is nothing older to ask for. Otherwise EXISTS stops at
    // the first older row instead of counting them all.
    if (window.floor) {
        window.hasOlder = connection
                              .selectValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM messages "
                                                          "WHERE chat_id = ? AND sort_order < ?)"),
                                  { chatId, *window.floor })
                              .toBool();
    }
    // The alternative counts cover just the messages in the window, whereas the token total below
    // covers the whole chat, older messages included.
    QList<qint64> ids;
    ids.reserve(window.messages.size());
    for (const db::Message& message : std::as_const(window.messages))
        ids.append(message.id);
    window.alternativeCounts = getAlternativeCounts(connection, ids);
    window.totalTokenCount = getTotalTokenCount(connection, chatId);
    return window;
}

QHash<qint64, int> MessagesDao::getAlternativeCounts(
    Connection& connection, const QList<qint64>& messageIds)
{
    // Grouped per slice of ids rather than one statement per message; slices keep each
    // statement well inside SQLite's limit on bound parameters.
    constexpr qsizetype slice = 500;
    QHash<qint64, int> counts;
    // 1200 ids are handled as 500, 500 and 200, since mid() shortens the last slice. An empty list
    // never enters the loop, so no statement with an empty IN list is built.
    for (qsizetype start = 0; start < messageIds.size(); start += slice) {
        const QList<qint64> part = messageIds.mid(start, slice);
        QStringList marks(part.size(), QStringLiteral("?"));
        Statement statement = connection.prepare(
            QStringLiteral("SELECT message_id, COUNT(*) FROM message_alternatives "
                           "WHERE message_id IN (%1) GROUP BY message_id")
                .arg(marks.join(QLatin1Char(','))));
        QVariantList values;
        for (const qint64 id : part)
            values.append(id);
        statement.bindAll(values);
        // Messages without alternatives form no group and are absent from the result, so a lookup
        // has to treat a missing id as zero.
        while (statement.step())
            counts.insert(statement.int64(0), int(statement.int64(1)));
    }
    return counts;
}

qint64 MessagesDao::getTotalTokenCount(Connection& connection, qint64 chatId)
{
    return countOf(connection,
        QStringLiteral("SELECT COALESCE(SUM(token_count), 0) FROM messages WHERE chat_id = ?"),
        { chatId });
}

db::Message MessagesDao::getMessageById(Connection& connection, qint64 messageId)
{
    Statement statement = connection.prepare(QStringLiteral("SELECT * FROM messages WHERE id = ?"));
    statement.bind(1, messageId);
    // The editing methods rely on this throw to stop inside their transaction before they write
    // anything for an unknown id.
    if (!statement.step())
        throw StateError(QStringLiteral("No message with id %1").arg(messageId));
    return db::Message::fromStatement(statement);
}

db::Chat MessagesDao::getChatById(Connection& connection, qint64 chatId)
{
    return ChatsDao::getChatById(connection, chatId);
}

qint64 MessagesDao::getMessageCountForChat(Connection& connection, qint64 chatId)
{
    return countOf(connection,
        QStringLiteral("SELECT COUNT(*) AS cnt FROM messages WHERE chat_id = ?"), { chatId });
}

qint64 MessagesDao::getMessageCountUpTo(Connection& connection, qint64 chatId, qint64 sortOrder)
{
    // Includes the message at sortOrder itself; getUnsummarizedCount uses the strict comparison,
    // so for the same arguments the two add up to getMessageCountForChat.
    return countOf(connection,
        QStringLiteral(
            "SELECT COUNT(*) AS cnt FROM messages WHERE chat_id = ? AND sort_order <= ?"),
        { chatId, sortOrder });
}

qint64 MessagesDao::getUnsummarizedCount(Connection& connection, qint64 chatId, qint64 sortOrder)
{
    return countOf(connection,
        QStringLiteral("SELECT COUNT(*) AS cnt FROM messages WHERE chat_id = ? AND sort_order > ?"),
        { chatId, sortOrder });
}

qint64 MessagesDao::getNextSortOrder(Connection& connection, qint64 chatId)
{
    // An empty chat gives -1 + 1 = 0, so numbering starts at 0. Sort orders 0, 1 and 4 give 5:
    // gaps left by deletions are not filled, which keeps a new message behind all the others.
    return countOf(connection,
        QStringLiteral("SELECT COALESCE(MAX(sort_order), -1) + 1 AS next_order FROM messages "
                       "WHERE chat_id = ?"),
        { chatId });
}

qint64 MessagesDao::getNextAlternativeIndex(Connection& connection, qint64 messageId)
{
    // Gives 0 for a message without alternatives, the same index
    // insertAssistantMessageWithInitialAlternative uses for the first one. Indexes 0, 1 and 2 give
    // 3.
    return countOf(connection,
        QStringLiteral("SELECT COALESCE(MAX(alternative_index), -1) + 1 AS next_idx "
                       "FROM message_alternatives WHERE message_id = ?"),
        { messageId });
}

QHash<qint64, QList<db::MessageAlternative>> MessagesDao::getAlternativesForChat(
    Connection& connection, qint64 chatId)
{
    // Ordered like the messages (see getMessagesForExport): no temporary sort of every text.
    Statement statement = connection.prepare(
        QStringLiteral("SELECT a.* FROM messages m JOIN message_alternatives a "
                       "ON a.message_id = m.id WHERE m.chat_id = ? "
                       "ORDER BY m.sort_order, m.id, a.alternative_index"));
    statement.bind(1, chatId);
    QHash<qint64, QList<db::MessageAlternative>> byMessage;
    while (statement.step()) {
        db::MessageAlternative alternative = db::MessageAlternative::fromStatement(statement);
        // The key is read before append() moves the record away. operator[] creates the list on a
        // message's first row, so messages without alternatives have no key. The hash itself keeps
        // no message order, but each list is in alternative_index order.
        byMessage[alternative.messageId].append(std::move(alternative));
    }
    return byMessage;
}

QList<MessageForExport> MessagesDao::getMessagesForExport(Connection& connection, qint64 chatId)
{
    // One walk over the chat: each message with its alternatives, one row per alternative, in
    // the order of the (chat_id, sort_order) and (message_id, alternative_index) indexes, so
    // nothing is sorted. An assistant message's own text is a copy of its active alternative
    // and is only taken when it has none.
    Statement statement = connection.prepare(
        QStringLiteral("SELECT m.id, m.role, m.content, m.thinking_content, "
                       "m.active_alternative_index, m.created_at, a.content "
                       "FROM messages m LEFT JOIN message_alternatives a ON a.message_id = m.id "
                       "WHERE m.chat_id = ? ORDER BY m.sort_order, m.id, a.alternative_index"));
    statement.bind(1, chatId);
    QList<MessageForExport> messages;
    qint64 currentId = 0;
    while (statement.step()) {
        const qint64 id = statement.int64(0);
        // The left join returns a message without alternatives once, with NULL for the
        // alternative's columns.
        const bool hasAlternative = !statement.isNull(6);
        // A message with three alternatives arrives as three rows in a row, because m.id comes
        // before a.alternative_index in the order; only the first of them makes a new entry. The
        // isEmpty() test covers the first row, when currentId holds no id read from the table yet.
        if (messages.isEmpty() || id != currentId) {
            currentId = id;
            MessageForExport& message = messages.emplace_back();
            message.isUser = statement.utf8(1) == "user";
            // For an assistant message with alternatives the content is left empty on purpose, and
            // readers take the text from `alternatives`. toByteArray makes a copy of its own, as
            // the text SQLite gives for a column lasts only until the next step.
            if (message.isUser || !hasAlternative)
                message.content = statement.utf8(2).toByteArray();
            if (!statement.isNull(3))
                message.thinkingContent = statement.utf8(3).toByteArray();
            message.activeAlternativeIndex = statement.int64(4);
            message.createdAt = statement.dateTime(5);
        }
        if (hasAlternative)
            messages.last().alternatives.append(statement.utf8(6).toByteArray());
    }
    return messages;
}

QList<db::MessageAlternative> MessagesDao::getAlternativesForMessage(
    Connection& connection, qint64 messageId)
{
    Statement statement = connection.prepare(QStringLiteral(
        "SELECT * FROM message_alternatives WHERE message_id = ? ORDER BY alternative_index"));
    statement.bind(1, messageId);
    QList<db::MessageAlternative> alternatives;
    while (statement.step())
        alternatives.append(db::MessageAlternative::fromStatement(statement));
    return alternatives;
}

// --- writes ----------------------------------------------------------------------------------

qint64 MessagesDao::insertMessage(Connection& connection, const db::MessagesCompanion& message)
{
    // The row and the chat's count are written in one transaction, so neither is stored without
    // the other. The refresh follows the insert because it counts the rows that are there. The
    // record must carry its chat id, which is read from it here.
    return inTransaction(connection, [&] {
        const qint64 id = TableWriter::insert(connection, messagesTable, message);
        refreshChatMetadata(connection, message.chatId.value());
        return id;
    });
}

qint64 MessagesDao::insertAssistantMessageWithInitialAlternative(Connection& connection,
    const db::MessagesCompanion& message, const QString& content, qint64 tokenCount,
    const std::optional<QString>& alternativeThinkingContent)
{
    return inTransaction(connection, [&] {
        // The message row is stored just as the record describes it. `content` and the token count
        // go only into the alternative, so the caller has to put the matching text, and an active
        // index of 0, into the record itself.
        const qint64 id = TableWriter::insert(connection, messagesTable, message);
        auto alternative = db::MessageAlternativesCompanion::insert(id, 0, content);
        alternative.thinkingContent = alternativeThinkingContent;
        alternative.tokenCount = tokenCount;
        TableWriter::insert(connection, alternativesTable, alternative);
        refreshChatMetadata(connection, message.chatId.value());
        return id;
    });
}

bool MessagesDao::updateMessageAndActiveAlternative(Connection& connection, qint64 messageId,
    const QString& content, const std::optional<QString>& thinkingContent, qint64 tokenCount)
{
    return inTransaction(connection, [&] {
        const db::Message message = getMessageById(connection, messageId);
        // Saving an unchanged text writes nothing and leaves the chat's updated_at alone. An
        // absent thinking text differs from an empty one here, so a change between these two is
        // still written.
        if (message.content == content && message.thinkingContent == thinkingContent
            && message.tokenCount == tokenCount)
            return false;
        writeMessageText(connection, messageId, content, thinkingContent, tokenCount);
        // Only assistant messages have their text mirrored in an alternative. `message` was read
        // before the update, but writeActiveAlternative takes just its id and active index, which
        // the update does not touch.
        if (message.role == assistantRole)
            writeActiveAlternative(connection, message, content, thinkingContent, tokenCount);
        refreshChatMetadata(connection, message.chatId);
        return true;
    });
}

void MessagesDao::appendToMessageAndActiveAlternative(Connection& connection, qint64 messageId,
    const QString& text, const std::optional<QString>& reasoning)
{
    // Reasoning that consists of nothing but white space counts as none. `text` is not trimmed,
    // because its spaces and line breaks belong at the join. With neither to add, the method
    // returns before opening a transaction, even for an unknown message id.
    const QString trimmedReasoning = reasoning ? reasoning->trimmed() : QString();
    const bool hasReasoning = !trimmedReasoning.isEmpty();
    if (text.isEmpty() && !hasReasoning)
        return;
    inTransaction(connection, [&] {
        const db::Message message = getMessageById(connection, messageId);
        // Content "Hello" and text " world" give "Hello world". Existing thinking "a" and
        // reasoning " b " give "a", a blank line and "b"; without new reasoning the stored
        // thinking is kept as it is.
        const QString content = message.content + text;
        std::optional<QString> thinking = message.thinkingContent;
        if (hasReasoning) {
            thinking = thinking && !thinking->isEmpty()
                ? *thinking + QStringLiteral("\n\n") + trimmedReasoning
                : trimmedReasoning;
        }
        // Estimated anew from the joined content rather than added to the old count, since the
        // estimates of two pieces need not sum to that of the whole. Reasoning is not part of it.
        const qint64 tokenCount = TokenEstimate::count(content);
        writeMessageText(connection, messageId, content, thinking, tokenCount);
        if (message.role == assistantRole)
            writeActiveAlternative(connection, message, content, thinking, tokenCount);
        refreshChatMetadata(connection, message.chatId);
    });
}

qint64 MessagesDao::saveAlternativeAndActivate(Connection& connection, qint64 messageId,
    const QString& content, const std::optional<QString>& thinkingContent, qint64 tokenCount)
{
    return inTransaction(connection, [&] {
        // Gives the chat id for the refresh and, by throwing, keeps an alternative from being
        // added to a message that does not exist.
        const db::Message message = getMessageById(connection, messageId);
        // Read inside the transaction that also inserts the row, so the index is still free when
        // it is used. Alternatives 0 to 2 lead to index 3, and the earlier ones stay as they are.
        const qint64 next = getNextAlternativeIndex(connection, messageId);
        auto alternative = db::MessageAlternativesCompanion::insert(messageId, next, content);
        alternative.thinkingContent = thinkingContent;
        alternative.tokenCount = tokenCount;
        TableWriter::insert(connection, alternativesTable, alternative);
        // The text and the active index change in one statement, so the message row never points
        // to one alternative while showing the text of another.
        connection.execute(QStringLiteral("UPDATE messages SET content = ?, thinking_content = ?, "
                                          "token_count = ?, active_alternative_index = ? "
                                          "WHERE id = ?"),
            { content, optionalText(thinkingContent), tokenCount, next, messageId });
        refreshChatMetadata(connection, message.chatId);
        return next;
    });
}

bool MessagesDao::switchAlternative(
    Connection& connection, qint64 messageId, qint64 alternativeIndex)
{
    return inTransaction(connection, [&] {
        const db::Message message = getMessageById(connection, messageId);
        // False covers two cases that leave the database untouched: the alternative is already
        // active, or, further down, the message has none with that index. An unknown message
        // throws instead.
        if (message.activeAlternativeIndex == alternativeIndex)
            return false;
        Statement lookup
            = connection.prepare(QStringLiteral("SELECT * FROM message_alternatives "
                                                "WHERE message_id = ? AND alternative_index = ?"));
        lookup.bind(1, messageId);
        lookup.bind(2, alternativeIndex);
        // Checked before the update, so the active index cannot be set to an alternative that is
        // not there.
        if (!lookup.step())
            return false;
        // The alternative's text, thinking and token count are copied into the message row,
        // because readers such as getMessagesForChat do not look at the alternatives. The one
        // active until now keeps its own copy, which is what makes switching back possible.
        const db::MessageAlternative chosen = db::MessageAlternative::fromStatement(lookup);
        connection.execute(QStringLiteral("UPDATE messages SET content = ?, thinking_content = ?, "
                                          "token_count = ?, active_alternative_index = ? "
                                          "WHERE id = ?"),
            { chosen.content, optionalText(chosen.thinkingContent), chosen.tokenCount,
                alternativeIndex, messageId });
        refreshChatMetadata(connection, message.chatId);
        return true;
    });
}

int MessagesDao::deleteMessagesAfter(Connection& connection, qint64 chatId, qint64 sortOrder)
{
    return inTransaction(connection, [&] {
        // The comparison is strict, so the message at sortOrder stays. With sort orders 0 to 9 and
        // sortOrder 6, messages 7, 8 and 9 go and 3 is returned; in a chat numbered from 0, -1
        // deletes them all.
        const int deleted = connection.execute(
            QStringLiteral("DELETE FROM messages WHERE chat_id = ? AND sort_order > ?"),
            { chatId, sortOrder });
        // Skipped when nothing was deleted, as the refresh would otherwise move the chat's
        // updated_at without a change.
        if (deleted > 0)
            refreshChatMetadata(connection, chatId);
        return deleted;
    });
}

bool MessagesDao::deleteMessage(Connection& connection, qint64 messageId)
{
    return inTransaction(connection, [&] {
        // The chat id has to be read before the row is deleted, since the refresh needs it
        // afterwards. A null result also tells that the message does not exist.
        const QVariant chatId = connection.selectValue(
            QStringLiteral("SELECT chat_id FROM messages WHERE id = ?"), { messageId });
        if (chatId.isNull())
            return false;
        // Named, not left to the foreign key: a connection without foreign keys switched on
        // would otherwise keep the alternatives of a message that is gone.
        connection.execute(
            QStringLiteral("DELETE FROM message_alternatives WHERE message_id = ?"), { messageId });
        connection.execute(QStringLiteral("DELETE FROM messages WHERE id = ?"), { messageId });
        refreshChatMetadata(connection, chatId.toLongLong());
        return true;
    });
}

// Makes a new chat from the source chat's messages up to and including lastSortOrder, with their
// alternatives and the chat's lorebook links. The work goes from the chat row to the messages to
// the alternatives, since each level needs the new id of the one above. An exception at any point
// undoes the whole fork.
qint64 MessagesDao::forkChatWithMessages(Connection& connection, const db::ChatsCompanion& chat,
    qint64 sourceChatId, bool summaryEnabled, qint64 lastSortOrder)
{
    return inTransaction(connection, [&] {
        const qint64 newChatId = ChatsDao::insertChat(connection, chat);

        // All ids are gathered first, and the inner block ends the SELECT before copying starts.
        // The loop below inserts into the table this query reads, which must not happen while it
        // is still being stepped.
        QList<qint64> sourceIds;
        {
            Statement select = connection.prepare(
                QStringLiteral("SELECT id FROM messages WHERE chat_id = ? AND sort_order <= ? "
                               "ORDER BY sort_order, id"));
            select.bind(1, sourceChatId);
            select.bind(2, lastSortOrder);
            while (select.step())
                sourceIds.append(select.int64(0));
        }

        // Copied inside SQLite so the stored texts, time stamps included, stay byte for byte
        // what they were. Both statements are prepared once for the whole fork.
        Statement copyMessage = connection.prepare(QStringLiteral(
            "INSERT INTO messages (chat_id, role, content, thinking_content, "
            "active_alternative_index, token_count, sort_order, created_at) "
            "SELECT ?, role, content, thinking_content, active_alternative_index, token_count, "
            "sort_order, created_at FROM messages WHERE id = ?"));
        Statement copyAlternatives = connection.prepare(QStringLiteral(
            "INSERT INTO message_alternatives (message_id, alternative_index, content, "
            "thinking_content, token_count, created_at) "
            "SELECT ?, alternative_index, content, thinking_content, token_count, created_at "
            "FROM message_alternatives WHERE message_id = ? ORDER BY alternative_index"));
        for (const qint64 sourceId : sourceIds) {
            copyMessage.reset();
            // The bound chat id replaces the source's in the copied row. The sort order is copied
            // as it is, gaps included, so getNextSortOrder continues after the last copied
            // message.
            copyMessage.bind(1, newChatId);
            copyMessage.bind(2, sourceId);
            copyMessage.execute();
            // Has to be read straight after the message insert: the alternatives inserted next
            // change the connection's last row id.
            const qint64 copyId = connection.lastInsertRowId();
            copyAlternatives.reset();
            // Alternative indexes are copied unchanged, so the active_alternative_index copied
            // with the message still points to the same text.
            copyAlternatives.bind(1, copyId);
            copyAlternatives.bind(2, sourceId);
            copyAlternatives.execute();
        }

        connection.execute(
            QStringLiteral("INSERT OR IGNORE INTO chat_lorebook_links (chat_id, lorebook_id) "
                           "SELECT ?, lorebook_id FROM chat_lorebook_links WHERE chat_id = ?"),
            { newChatId, sourceChatId });

        // The fork starts with a summary of its own that covers nothing, instead of a copy of the
        // source's. That one may include messages after lastSortOrder, which the fork does not
        // have.
        auto summary = db::ChatSummariesCompanion::insert(newChatId);
        summary.content = QString();
        summary.enabled = summaryEnabled;
        // Assigning an empty optional sets the column to null explicitly, which is not the same as
        // leaving the field out of the record.
        summary.lastSummarizedSortOrder = std::optional<qint64>();
        summary.summarizedMessageCount = qint64(0);
        ChatSummariesDao::upsertSummary(connection, summary);

        // Comes after the copying, so the count and the last message time describe the messages
        // the fork has, not the values in the record passed in.
        refreshChatMetadata(connection, newChatId);
        return newChatId;
    });
}

qint64 MessagesDao::batchInsertChatWithMessages(Connection& connection,
    const db::ChatsCompanion& chat, const QList<db::MessagesCompanion>& messages,
    const QMap<int, QList<db::MessageAlternativesCompanion>>& alternatives)
{
    // Declared outside the transaction, so it is destroyed only after inTransaction has committed
    // or failed. The checkpoint mode leaves the commit's syncing as it is.
    const LargeWrite settings(connection, LargeWrite::Checkpoint::AsUsual);
    return inTransaction(connection, [&] {
        const qint64 chatId = ChatsDao::insertChat(connection, chat);
        // Statements prepared once for the whole batch.
        TableInserter messageInserter(connection, messagesTable);
        TableInserter alternativeInserter(connection, alternativesTable);
        // `alternatives` is keyed by a message's position in the list, not by an id or sort order:
        // key 2 belongs to messages.at(2). Sort orders come from the records themselves, unlike in
        // importChat, which numbers the messages on its own.
        for (int position = 0; position < messages.size(); ++position) {
            db::MessagesCompanion message = messages.at(position);
            message.chatId = chatId;
            const qint64 messageId = messageInserter.insertRecord(message);
            const auto found = alternatives.constFind(position);
            if (found == alternatives.cend())
                continue;
            // Record and alternatives are edited as copies, because the ids they need exist only
            // after the inserts above; any chat or message id they carried is overwritten.
            for (db::MessageAlternativesCompanion alternative : *found) {
                alternative.messageId = messageId;
                alternativeInserter.insertRecord(alternative);
            }
        }
        refreshChatMetadata(connection, chatId);
        return chatId;
    });
}

// Stores one chat from a feed that another thread is still filling. Each batch is cut into groups
// of up to 32 messages; a group is inserted with one statement, its new ids are read back by sort
// order, and those ids tie the alternatives to their messages. All batches share one transaction,
// so an abandoned feed, whose next() throws, leaves no part of the chat behind.
qint64 MessagesDao::importChat(
    Connection& connection, const db::ChatsCompanion& chat, MessageImportFeed& feed)
{
    try {
        // Built before the transaction and destroyed after it. When something throws, its
        // destructor runs before the catch block below, so the old settings are back by the time
        // the feed is told.
        const LargeWrite settings(connection, LargeWrite::Checkpoint::Deferred);
        return inTransaction(connection, [&] {
            const qint64 chatId = ChatsDao::insertChat(connection, chat);
            // Every value is known to fit its column here, so the rows skip the checks and the
            // column lists of TableInserter. Several rows go into each statement: most of
            // SQLite's cost for rows this small is per statement run, not per row.
            RowsInsert messageInsert(connection,
                QStringLiteral("INSERT INTO messages (chat_id, role, content, thinking_content, "
                               "active_alternative_index, token_count, sort_order, created_at) "
                               "VALUES"),
                8);
            // The new messages' ids, read back through the (chat_id, sort_order) index, which
            // holds both. A RETURNING clause gathered them in a temporary table of its own for
            // every statement, whose pages were allocated, cleared and given back each time.
            Statement newIds = connection.prepare(
                QStringLiteral("SELECT id, sort_order FROM messages "
                               "WHERE chat_id = ? AND sort_order BETWEEN ? AND ?"));
            RowsInsert alternativeInsert(connection,
                QStringLiteral("INSERT INTO message_alternatives (message_id, alternative_index, "
                               "content, thinking_content, token_count, created_at) VALUES"),
                6);
            const QByteArray user = QByteArrayLiteral("user");
            const QByteArray assistant = QByteArrayLiteral("assistant");
            const auto bindOptional
                = [](Statement& statement, int index, const std::optional<QByteArray>& text) {
                      if (text)
                          statement.bindUtf8(index, *text);
                      else
                          statement.bindNull(index);
                  };
            // `message` points into the batch being stored, which avoids copying texts. The list
            // must therefore be emptied before that batch is given up.
            struct PendingAlternative {
                const ImportedMessage* message;
                qsizetype index;
                qint64 messageId;
            };
            QList<PendingAlternative> pending;
            pending.reserve(RowsInsert::maxRows);
            const auto storeAlternatives = [&] {
                // Without this, forRows(0) would ask for a slot that does not exist, as happens
                // after a batch of user messages only.
                if (pending.isEmpty())
                    return;
                Statement& insert = alternativeInsert.forRows(int(pending.size()));
                int base = 0;
                for (const PendingAlternative& row : std::as_const(pending)) {
                    // One statement may mix alternatives of several messages; each row carries its
                    // own message id. The creation time is the message's, as alternatives have
                    // none of their own.
                    const ImportedMessage::Alternative& alternative
                        = row.message->alternatives.at(row.index);
                    insert.bindInt64(base + 1, row.messageId)
                        .bindInt64(base + 2, row.index)
                        .bindUtf8(base + 3, alternative.content);
                    bindOptional(insert, base + 4, alternative.thinkingContent);
                    insert.bindInt64(base + 5, alternative.tokenCount)
                        .bindUtf8(base + 6, row.message->createdAt);
                    // Six parameters per row: the third row starts after 12, so its content is
                    // parameter 15.
                    base += 6;
                }
                insert.execute();
                pending.clear();
            };

            // The sort order of the next message. It runs on across batches: after a first batch
            // of 70 messages the second starts at 70.
            qint64 position = 0;
            // Filled anew for each group; only the first `rows` places belong to the current one.
            std::array<qint64, RowsInsert::maxRows> ids {};
            // Batches already stored are let go only at the end: freed here while the other
            // thread allocates the next ones, their memory (allocated there) had both threads
            // queueing for the allocator's lock.
            std::vector<QList<ImportedMessage>> spent;
            // Waits while the feed is open and empty, with the transaction already begun. An empty
            // optional means the feed was finished and fully read.
            while (std::optional<QList<ImportedMessage>> batch = feed.next()) {
                for (qsizetype first = 0; first < batch->size(); first += RowsInsert::maxRows) {
                    // A batch of 70 gives groups of 32, 32 and 6. An empty batch does not enter
                    // the loop, so `rows` is at least 1, as forRows requires.
                    const int rows
                        = int(std::min<qsizetype>(RowsInsert::maxRows, batch->size() - first));
                    Statement& insert = messageInsert.forRows(rows);
                    for (int row = 0; row < rows; ++row) {
                        const ImportedMessage& message = batch->at(first + row);
                        // Parameters count from 1, eight for each row. In the third row `base` is
                        // 16, so its content is parameter 19 and its sort order is 23.
                        const int base = row * 8;
                        insert.bindInt64(base + 1, chatId)
                            .bindUtf8(base + 2, message.isUser ? user : assistant)
                            .bindUtf8(base + 3, message.content);
                        bindOptional(insert, base + 4, message.thinkingContent);
                        insert.bindInt64(base + 5, message.activeAlternativeIndex)
                            .bindInt64(base + 6, message.tokenCount)
                            .bindInt64(base + 7, position + row)
                            .bindUtf8(base + 8, message.createdAt);
                    }
                    insert.execute();
                    // Each row's sort order says which message it is.
                    newIds.reset();
                    // BETWEEN includes both ends, hence the -1: position 64 with 6 rows asks for
                    // sort orders 64 to 69.
                    newIds.bindInt64(1, chatId)
                        .bindInt64(2, position)
                        .bindInt64(3, position + rows - 1);
                    int returned = 0;
                    while (newIds.step()) {
                        // The query has no ORDER BY, so a row's place is worked out from its sort
                        // order: 66 at position 64 belongs to ids[2]. The range is checked before
                        // it is used as an index.
                        const qint64 row = newIds.int64(1) - position;
                        if (row < 0 || row >= rows)
                            throw std::logic_error("an inserted message came back out of range");
                        ids[size_t(row)] = newIds.int64(0);
                        ++returned;
                    }
                    // A place that was not filled would still hold an id from the group before,
                    // and alternatives would be attached to the wrong message.
                    if (returned != rows)
                        throw std::logic_error("not every inserted message came back");
                    for (int row = 0; row < rows; ++row) {
                        const ImportedMessage& message = batch->at(first + row);
                        if (message.isUser)
                            continue;
                        for (qsizetype index = 0; index < message.alternatives.size(); ++index) {
                            // Written as soon as 32 have gathered, the most that forRows accepts.
                            // Otherwise they wait, so messages with few alternatives share a
                            // statement across groups of the same batch.
                            pending.append({ &message, index, ids[size_t(row)] });
                            if (pending.size() == RowsInsert::maxRows)
                                storeAlternatives();
                        }
                    }
                    // Moves on only now, because the id lookup above still counts from the group's
                    // first sort order.
                    position += rows;
                }
                // The texts belong to the batch: its rows are stored before it goes.
                storeAlternatives();
                spent.push_back(std::move(*batch));
            }
            // Run once for the whole import rather than per message, as it aggregates over all the
            // chat's rows each time.
            refreshChatMetadata(connection, chatId);
            return chatId;
        });
    } catch (...) {
        // Whoever prepares the messages stops: nothing more will be stored.
        feed.fail();
        // The caller gets the original exception. This path also covers the one next() throws for
        // an abandoned feed.
        throw;
    }
}

// --- helpers ---------------------------------------------------------------------------------

void MessagesDao::refreshChatMetadata(Connection& connection, qint64 chatId)
{
    // `last_message_at` is the created_at of the chat's latest message by (created_at DESC,
    // sort_order DESC, id DESC); the tie-breakers only choose among rows with that same
    // created_at, so it is simply MAX(created_at) (NULL for an empty chat; MAX compares the
    // text as ORDER BY does). One aggregate pass instead of a count plus a sorted read: this
    // runs on every message write, and on a chat of 10,000 messages it halves an append.
    qint64 count = 0;
    // Stays null for an empty chat, which clears last_message_at when the last message is deleted.
    QVariant lastMessageAt;
    {
        Statement statement = connection.prepare(
            QStringLiteral("SELECT COUNT(*) AS cnt, MAX(created_at) AS latest FROM messages "
                           "WHERE chat_id = ?"));
        statement.bind(1, chatId);
        // An aggregate without GROUP BY returns one row even for an empty chat, so the result
        // needs no check.
        statement.step();
        count = statement.int64(0);
        lastMessageAt = statement.value(1);
    }
    // updated_at moves on every call, even when count and time stay the same, as after an edited
    // text. Callers therefore skip the refresh when they changed nothing.
    connection.execute(QStringLiteral("UPDATE chats SET message_count = ?, last_message_at = ?, "
                                      "updated_at = ? WHERE id = ?"),
        { count, lastMessageAt, Timestamp::now(), chatId });
}

// Changes the message row alone. The caller has to bring the active alternative into line, refresh
// the chat, and supply the transaction that holds these steps together.
void MessagesDao::writeMessageText(Connection& connection, qint64 messageId, const QString& content,
    const std::optional<QString>& thinkingContent, qint64 tokenCount)
{
    connection.execute(QStringLiteral("UPDATE messages SET content = ?, thinking_content = ?, "
                                      "token_count = ? WHERE id = ?"),
        { content, optionalText(thinkingContent), tokenCount, messageId });
}

void MessagesDao::writeActiveAlternative(Connection& connection, const db::Message& message,
    const QString& content, const std::optional<QString>& thinkingContent, qint64 tokenCount)
{
    // SQLite counts matched rows even when the values stay the same, so 0 means that there is no
    // alternative at the active index.
    const int updated = connection.execute(
        QStringLiteral("UPDATE message_alternatives SET content = ?, thinking_content = ?, "
                       "token_count = ? WHERE message_id = ? AND alternative_index = ?"),
        { content, optionalText(thinkingContent), tokenCount, message.id,
            message.activeAlternativeIndex });
    if (updated > 0)
        return;
    // A message without a row for its active index gets one now, holding the new text, so that
    // later switches and exports find it. Its index is the one the message already names, which
    // leaves the message row as it is.
    auto alternative = db::MessageAlternativesCompanion::insert(
        message.id, message.activeAlternativeIndex, content);
    alternative.thinkingContent = thinkingContent;
    alternative.tokenCount = tokenCount;
    TableWriter::insert(connection, alternativesTable, alternative);
}
