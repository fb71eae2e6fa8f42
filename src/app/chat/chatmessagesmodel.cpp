#include "app/chat/chatmessagesmodel.h"

#include "core/errors/errordescription.h"
#include "data/database/appdatabase.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

const QString messagesTable = QStringLiteral("messages");
const QString alternativesTable = QStringLiteral("message_alternatives");
const QString assistantRole = QStringLiteral("assistant");

} // namespace

struct ChatMessagesModel::Outcome {
    std::optional<MessageWindow> window;
    std::exception_ptr error;
};

ChatMessagesModel::ChatMessagesModel(
    AppDatabase& database, qint64 chatId, int pageSize, QObject* parent)
    : LiveListModelBase(parent)
    , m_database(database)
    , m_chatId(chatId)
    , m_pageSize(std::max(1, pageSize))
{
    connect(&database, &AppDatabase::tablesChanged, this, [this](const QSet<QString>& written) {
        if (written.contains(messagesTable) || written.contains(alternativesTable))
            refresh(0);
    });
    refresh(0);
}

int ChatMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant ChatMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_messages.size())
        return {};
    const db::Message& message = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id;
    case RoleRole:
        return message.role;
    case Qt::DisplayRole:
    case ContentRole:
        return message.content;
    case ThinkingContentRole:
        return message.thinkingContent.value_or(QString());
    case ActiveAlternativeIndexRole:
        return message.activeAlternativeIndex;
    case TokenCountRole:
        return message.tokenCount;
    case SortOrderRole:
        return message.sortOrder;
    case CreatedAtRole:
        return message.createdAt;
    case AlternativeCountRole:
        return m_alternativeCounts.value(message.id, 0);
    case EnteringRole:
        return m_entering.contains(message.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessagesModel::roleNames() const
{
    return {
        { MessageIdRole, "messageId" },
        { RoleRole, "role" },
        { ContentRole, "content" },
        { ThinkingContentRole, "thinkingContent" },
        { ActiveAlternativeIndexRole, "activeAlternativeIndex" },
        { TokenCountRole, "tokenCount" },
        { SortOrderRole, "sortOrder" },
        { CreatedAtRole, "createdAt" },
        { AlternativeCountRole, "alternativeCount" },
        { EnteringRole, "entering" },
    };
}

int ChatMessagesModel::lastAssistantIndex() const
{
    for (qsizetype row = m_messages.size() - 1; row >= 0; --row) {
        if (m_messages.at(row).role == assistantRole)
            return int(row);
    }
    return -1;
}

QString ChatMessagesModel::lastMessageRole() const
{
    return m_messages.isEmpty() ? QString() : m_messages.last().role;
}

qint64 ChatMessagesModel::lastMessageId() const
{
    return m_messages.isEmpty() ? 0 : m_messages.last().id;
}

void ChatMessagesModel::loadOlder()
{
    if (!m_hasOlder || !m_floor)
        return;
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
        m_pendingExtend = std::max(m_pendingExtend, extendBy);
        return;
    }
    m_running = true;
    auto outcome = std::make_shared<Outcome>();
    const qint64 chatId = m_chatId;
    const std::optional<qint64> floor = m_floor;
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
        refresh(std::exchange(m_pendingExtend, 0));
        return;
    }
    setLoading(false);
    m_seeded = m_seeded || outcome.window.has_value();
    // A reply that was announced but never arrived (it failed after all) claims nothing later.
    m_streamedReplyExpected = false;
    emit refreshed();
}

void ChatMessagesModel::apply(MessageWindow window)
{
    const Change change(*this);
    const int oldAssistant = lastAssistantIndex();
    const qint64 oldLastId = lastMessageId();
    const QString oldLastRole = lastMessageRole();
    const QList<db::Message>& next = window.messages;

    QHash<qint64, qsizetype> nextRows;
    nextRows.reserve(next.size());
    for (qsizetype row = 0; row < next.size(); ++row)
        nextRows.insert(next.at(row).id, row);

    // Removals first, each contiguous run in one step, from the end so rows keep their numbers.
    for (qsizetype row = m_messages.size() - 1; row >= 0; --row) {
        if (nextRows.contains(m_messages.at(row).id))
            continue;
        const qsizetype last = row;
        while (row > 0 && !nextRows.contains(m_messages.at(row - 1).id))
            --row;
        beginRemoveRows({}, int(row), int(last));
        m_messages.remove(row, last - row + 1);
        endRemoveRows();
    }

    // Messages never change places, but should a store ever reorder them, the list starts over
    // rather than showing them in a wrong order.
    const bool ordered = std::is_sorted(m_messages.cbegin(), m_messages.cend(),
        [&nextRows](const db::Message& a, const db::Message& b) {
            return nextRows.value(a.id) < nextRows.value(b.id);
        });
    const QHash<qint64, int> oldAlternatives
        = std::exchange(m_alternativeCounts, std::move(window.alternativeCounts));
    if (!ordered) {
        beginResetModel();
        m_messages = next;
        endResetModel();
    } else {
        qsizetype row = 0;
        for (qsizetype at = 0; at < next.size();) {
            const db::Message& incoming = next.at(at);
            if (row < m_messages.size() && m_messages.at(row).id == incoming.id) {
                if (m_messages.at(row) != incoming
                    || oldAlternatives.value(incoming.id)
                        != m_alternativeCounts.value(incoming.id)) {
                    m_messages[row] = incoming;
                    const QModelIndex changed = index(int(row));
                    emit dataChanged(changed, changed);
                }
                ++row;
                ++at;
                continue;
            }
            // A run of new messages up to the next one already shown (or the end).
            const qint64 stop = row < m_messages.size() ? m_messages.at(row).id : -1;
            qsizetype end = at;
            while (end < next.size() && next.at(end).id != stop)
                ++end;
            // Only a run after every row shown so far is new to the chat; a run before them is
            // an older page or a message written back in time.
            if (m_seeded && stop == -1) {
                for (qsizetype k = at; k < end; ++k) {
                    const db::Message& arrived = next.at(k);
                    if (m_streamedReplyExpected && arrived.role == assistantRole)
                        m_streamedReplyExpected = false;
                    else
                        m_entering.insert(arrived.id);
                }
            }
            beginInsertRows({}, int(row), int(row + end - at - 1));
            for (qsizetype k = at; k < end; ++k)
                m_messages.insert(row + (k - at), next.at(k));
            endInsertRows();
            row += end - at;
            at = end;
        }
    }

    m_floor = window.floor;
    if (m_hasOlder != window.hasOlder) {
        m_hasOlder = window.hasOlder;
        emit hasOlderChanged();
    }
    if (m_totalTokenCount != window.totalTokenCount) {
        m_totalTokenCount = window.totalTokenCount;
        emit totalTokenCountChanged();
    }
    if (lastAssistantIndex() != oldAssistant || lastMessageId() != oldLastId
        || lastMessageRole() != oldLastRole)
        emit lastMessageChanged();
}

QVariantList ChatMessagesModel::messageIds() const
{
    QVariantList ids;
    ids.reserve(m_messages.size());
    for (const db::Message& message : m_messages)
        ids.append(message.id);
    return ids;
}
