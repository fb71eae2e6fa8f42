#pragma once

#include "app/common/livelistmodel.h"
#include "data/database/daos/messagesdao.h"

#include <QSet>
#include <QString>

#include <exception>
#include <optional>

class AppDatabase;

// One message as the list shows it.
struct MessageRow {
    db::Message message;
    int alternativeCount = 0;
    // It arrived at the end of the list while the list was open (see EnteringRole).
    bool entering = false;

    bool operator==(const MessageRow&) const = default;
};

// One chat's messages for the chat screen's list, in sort order: the paged use of
// LiveListModel. Only the newest page is read when the chat opens; loadOlder() reaches further
// back. After every write to the messages the loaded part is read again and applied as inserts,
// removals and changes by message id, never as a reset, so the list keeps its scroll position
// and its delegates.
class ChatMessagesModel : public LiveListModel<MessageRow> {
    Q_OBJECT
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)
    Q_PROPERTY(qint64 totalTokenCount READ totalTokenCount NOTIFY totalTokenCountChanged)
    Q_PROPERTY(int lastAssistantIndex READ lastAssistantIndex NOTIFY lastMessageChanged)
    Q_PROPERTY(QString lastMessageRole READ lastMessageRole NOTIFY lastMessageChanged)
    Q_PROPERTY(qint64 lastMessageId READ lastMessageId NOTIFY lastMessageChanged)

public:
    // In the order the roles are declared.
    enum Role {
        MessageIdRole = firstRole,
        RoleRole,
        ContentRole,
        ThinkingContentRole,
        ActiveAlternativeIndexRole,
        TokenCountRole,
        SortOrderRole,
        CreatedAtRole,
        AlternativeCountRole,
        // The message arrived at the end of the list while it was open (a message just sent),
        // so it enters with the theme's animation. Messages there when the chat opened, older
        // pages and a streamed reply (its bubble was already on screen) do not.
        EnteringRole,
    };
    Q_ENUM(Role)

    static constexpr int defaultPageSize = 50;

    ChatMessagesModel(AppDatabase& database, qint64 chatId, int pageSize = defaultPageSize,
        QObject* parent = nullptr);

    qint64 chatId() const { return m_chatId; }

    // The display role is the content.
    QVariant data(const QModelIndex& index, int role) const override;

    bool hasOlder() const { return m_hasOlder; }
    qint64 totalTokenCount() const { return m_totalTokenCount; }
    int lastAssistantIndex() const;
    QString lastMessageRole() const;
    qint64 lastMessageId() const;

    // Extends the list by a page of older messages (after a read already running); does
    // nothing when there are none.
    Q_INVOKABLE void loadOlder();
    // Reads the loaded part again, for a retry after a failure.
    Q_INVOKABLE void reload() override;
    // The ids of the loaded messages, oldest first.
    Q_INVOKABLE QVariantList messageIds() const;
    // The row of a loaded message, or -1.
    Q_INVOKABLE int rowOfMessage(qint64 messageId) const;
    // Extends the list back to the given message in one read (a search result far up the
    // chat), then reports refreshed(); a message of another chat or gone changes nothing.
    Q_INVOKABLE void loadThrough(qint64 messageId);
    // The reply that was streaming has been stored: when its row comes in (the next reply
    // appended by a read), it takes the place of the streaming bubble and does not enter.
    void expectStreamedReply() { m_streamedReplyExpected = true; }

signals:
    void hasOlderChanged();
    void totalTokenCountChanged();
    void lastMessageChanged();
    // A read has been applied (the first one included).
    void refreshed();

private:
    struct Outcome;

    void refresh(int extendBy);
    void finish(Outcome& outcome);
    void apply(MessageWindow window);
    // Marks the messages of `next` that arrive after every row shown so far.
    void markEntering(const QList<db::Message>& next);

    AppDatabase& m_database;
    qint64 m_chatId;
    int m_pageSize;
    std::optional<qint64> m_floor;
    // A floor asked for by loadThrough(), kept until a read has reached it.
    std::optional<qint64> m_wantedFloor;
    bool m_hasOlder = false;
    qint64 m_totalTokenCount = 0;
    bool m_running = false;
    bool m_dirty = false; // written while a read ran: read again
    int m_pendingExtend = 0; // a loadOlder() that waits for the running read
    bool m_seeded = false; // the first read is applied
    bool m_streamedReplyExpected = false;
    QSet<qint64> m_entering;
};
