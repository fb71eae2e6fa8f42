/*
 * Keeps one chat's loaded rows in step with the database. A write to the message tables, reload(),
 * loadOlder() and loadThrough() all lead to refresh(), which allows one read at a time; finish()
 * then records the error or hands the window to apply(). Requests made during a read are folded
 * into a single follow-up read through m_dirty and m_pendingExtend. How far back the list reaches
 * is held as a sort order, m_floor, so a repeated read covers the same part of the chat.
 */
#include "app/chat/chatmessagesmodel.h"

#include "core/errors/errordescription.h"
#include "data/database/appdatabase.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// Compared with the table names that tablesChanged reports; a spelling that differs from the
// schema would stop the list from updating without any error.
const QString messagesTable = QStringLiteral("messages");
const QString alternativesTable = QStringLiteral("message_alternatives");
const QString assistantRole = QStringLiteral("assistant");

} // namespace

// Shared by the read and its completion callback. After the read exactly one of the two is set:
// the window on success, the error otherwise.
struct ChatMessagesModel::Outcome {
    std::optional<MessageWindow> window;
    std::exception_ptr error;
};

// The role entries must stay in the order of the Role enum: "content" is the third entry, as
// ContentRole is the third value. A page size below 1 becomes 1.
ChatMessagesModel::ChatMessagesModel(
    AppDatabase& database, qint64 chatId, int pageSize, QObject* parent)
    : LiveListModel<MessageRow>(
        {
            { "messageId", [](const MessageRow& r) { return r.message.id; } },
            { "role", [](const MessageRow& r) { return r.message.role; } },
            { "content", [](const MessageRow& r) { return r.message.content; } },
            { "thinkingContent",
                [](const MessageRow& r) { return r.message.thinkingContent.value_or(QString()); } },
            { "activeAlternativeIndex",
                [](const MessageRow& r) { return r.message.activeAlternativeIndex; } },
            { "tokenCount", [](const MessageRow& r) { return r.message.tokenCount; } },
            { "sortOrder", [](const MessageRow& r) { return r.message.sortOrder; } },
            { "createdAt", [](const MessageRow& r) { return r.message.createdAt; } },
            { "alternativeCount", [](const MessageRow& r) { return r.alternativeCount; } },
            { "entering", [](const MessageRow& r) { return r.entering; } },
        },
        [](const MessageRow& r) { return r.message.id; }, parent)
    , m_database(database)
    , m_chatId(chatId)
    , m_pageSize(std::max(1, pageSize))
{
    // The signal carries table names and no chat id, so a write to another chat's messages causes
    // a read here too.
    connect(&database, &AppDatabase::tablesChanged, this, [this](const QSet<QString>& written) {
        if (written.contains(messagesTable) || written.contains(alternativesTable))
            refresh(0);
    });
    refresh(0);
}

QVariant ChatMessagesModel::data(const QModelIndex& index, int role) const
{
    return LiveListModel<MessageRow>::data(index, role == Qt::DisplayRole ? ContentRole : role);
}

// Searches from the end: the roles user, assistant, user give 1. Without an assistant message the
// result is -1.
int ChatMessagesModel::lastAssistantIndex() const
{
    for (qsizetype row = rows().size() - 1; row >= 0; --row) {
        if (rows().at(row).message.role == assistantRole)
            return int(row);
    }
    return -1;
}

QString ChatMessagesModel::lastMessageRole() const
{
    return rows().isEmpty() ? QString() : rows().last().message.role;
}

// 0 stands for an empty list, and markEntering() relies on that.
qint64 ChatMessagesModel::lastMessageId() const
{
    return rows().isEmpty() ? 0 : rows().last().message.id;
}

void ChatMessagesModel::loadOlder()
{
    if (!m_hasOlder || !m_floor)
        return;
    // Stays on until finish() has no follow-up read left to start.
    setLoading(true);
    refresh(m_pageSize);
}

void ChatMessagesModel::reload()
{
    refresh(0);
}

void ChatMessagesModel::refresh(int extendBy)
{
    if (m_running) {
        // One more read after the running one, reaching as far back as was asked for.
        m_dirty = true;
        // The larger request wins, they are not added up: two calls of loadOlder() during one read
        // extend the list by one page of 50, not by 100.
        m_pendingExtend = std::max(m_pendingExtend, extendBy);
        return;
    }
    m_running = true;
    auto outcome = std::make_shared<Outcome>();
    // The read works on copies taken here, so it touches no member of the model while it runs.
    const qint64 chatId = m_chatId;
    // The lower of the two floors is used: with 120 loaded and 40 wanted the read starts from 40,
    // with 150 wanted it stays at 120.
    std::optional<qint64> floor = m_floor;
    if (m_wantedFloor && (!floor || *m_wantedFloor < *floor))
        floor = m_wantedFloor;
    const int pageSize = m_pageSize;
    m_database.runDetached(
        this,
        [chatId, floor, extendBy, pageSize, outcome](Connection& connection) {
            try {
                outcome->window
                    = MessagesDao::getMessageWindow(connection, chatId, floor, extendBy, pageSize);
            } catch (...) {
                outcome->error = std::current_exception();
            }
        },
        [this, outcome] { finish(*outcome); });
}

void ChatMessagesModel::finish(Outcome& outcome)
{
    // Cleared first, because the refresh() below would otherwise only set m_dirty again and start
    // nothing.
    m_running = false;
    if (outcome.error) {
        setError(outcome.error, ErrorDescription::describe(outcome.error));
    } else {
        setError(nullptr, {});
        // Even when a write has already made it stale, the window is a consistent picture; the
        // read that follows brings the rest.
        apply(std::move(*outcome.window));
    }
    if (m_dirty) {
        m_dirty = false;
        // The pending extension is taken out as it is used, so a later read does not extend the
        // list again. Loading stays on and refreshed() waits for that read.
        refresh(std::exchange(m_pendingExtend, 0));
        return;
    }
    setLoading(false);
    // Moving the window's contents out does not empty the optional, so has_value() still tells
    // whether the read succeeded.
    m_seeded = m_seeded || outcome.window.has_value();
    // A reply that was announced but never arrived (it failed after all) claims nothing later.
    m_streamedReplyExpected = false;
    emit refreshed();
}

void ChatMessagesModel::markEntering(const QList<db::Message>& next)
{
    if (!m_seeded)
        return;
    // Only messages after every row shown so far are new to the chat; those before them are an
    // older page (or a message written back in time).
    const qint64 lastShown = lastMessageId();
    qsizetype from = 0;
    if (lastShown != 0) {
        // If the last shown message is no longer in the window, nothing counts as new. Otherwise,
        // with 7 and 8 shown and 7, 8, 9 read, only 9 is marked.
        from = next.size();
        for (qsizetype at = next.size() - 1; at >= 0; --at) {
            if (next.at(at).id == lastShown) {
                from = at + 1;
                break;
            }
        }
    }
    for (qsizetype at = from; at < next.size(); ++at) {
        const db::Message& arrived = next.at(at);
        if (m_streamedReplyExpected && arrived.role == assistantRole)
            m_streamedReplyExpected = false;
        else
            m_entering.insert(arrived.id);
    }
}

void ChatMessagesModel::apply(MessageWindow window)
{
    // Taken before the rows are replaced, to be compared at the end. markEntering() also has to
    // run before that, since it looks up the last row still shown.
    const int oldAssistant = lastAssistantIndex();
    const qint64 oldLastId = lastMessageId();
    const QString oldLastRole = lastMessageRole();

    markEntering(window.messages);
    QList<MessageRow> next;
    next.reserve(window.messages.size());
    for (db::Message& message : window.messages) {
        // Copied before the message is moved into the row, as the id is needed for both lookups.
        const qint64 id = message.id;
        next.append(
            { std::move(message), window.alternativeCounts.value(id, 0), m_entering.contains(id) });
    }
    replaceRows(std::move(next));

    m_floor = window.floor;
    // A wanted floor of 40 is dropped once a window reaches 40 or lower; until then each refresh()
    // asks for it again.
    if (m_wantedFloor && m_floor && *m_floor <= *m_wantedFloor)
        m_wantedFloor.reset();
    if (m_hasOlder != window.hasOlder) {
        m_hasOlder = window.hasOlder;
        emit hasOlderChanged();
    }
    if (m_totalTokenCount != window.totalTokenCount) {
        m_totalTokenCount = window.totalTokenCount;
        emit totalTokenCountChanged();
    }
    // One signal serves three properties, so a change in one of them is enough.
    if (lastAssistantIndex() != oldAssistant || lastMessageId() != oldLastId
        || lastMessageRole() != oldLastRole)
        emit lastMessageChanged();
}

QVariantList ChatMessagesModel::messageIds() const
{
    QVariantList ids;
    ids.reserve(rows().size());
    for (const MessageRow& row : rows())
        ids.append(row.message.id);
    return ids;
}

// Only loaded rows are searched, so a message on an older page gives -1 until loadThrough() has
// brought it in.
int ChatMessagesModel::rowOfMessage(qint64 messageId) const
{
    for (qsizetype row = 0; row < rows().size(); ++row) {
        if (rows().at(row).message.id == messageId)
            return int(row);
    }
    return -1;
}

void ChatMessagesModel::loadThrough(qint64 messageId)
{
    // Stays empty when the message isn't found. The sort order is needed because floors are sort
    // orders, not message ids.
    auto sortOrder = std::make_shared<std::optional<qint64>>();
    const qint64 chatId = m_chatId;
    m_database.runDetached(
        this,
        [messageId, chatId, sortOrder](Connection& connection) {
            try {
                const QVariant value = connection.selectValue(
                    QStringLiteral("SELECT sort_order FROM messages WHERE id = ? AND chat_id = ?"),
                    { messageId, chatId });
                if (value.isValid())
                    *sortOrder = value.toLongLong();
            } catch (...) {
                // Read as missing: the list stays as it is and the refresh reports any fault.
            }
        },
        [this, sortOrder] {
            if (*sortOrder && (!m_floor || **sortOrder < *m_floor)) {
                // Stored in a member instead of passed on, because refresh() may only queue a read
                // while another is running.
                m_wantedFloor = *sortOrder;
                setLoading(true);
            }
            // Runs even when the floor does not move, so that the caller still gets refreshed().
            refresh(0);
        });
}
