#pragma once

#include "app/chats/chatselectionnotifier.h"
#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/chatentity.h"
#include "domain/entities/chatfolder.h"
#include "domain/entities/chatlistfilter.h"
#include "domain/entities/chattag.h"

#include <QHash>
#include <QVariantList>

class ChatFiltersNotifier;
class QAbstractItemModel;

// One row of the chat list: the chat and what the row shows of it.
struct ChatListRow {
    ChatEntity chat;
    QString characterName;
    QString avatarPath;
    QString preview;
    QList<ChatTag> tags;
    QString section; // the folder group, when grouping by folder

    bool operator==(const ChatListRow&) const = default;
};

// The chat list: the chats that pass the stored filter, in its order, flat or grouped by folder
// (roles chatId, folderId, title, characterName, avatarPath, preview, tags, time, messageCount,
// section), following every change of the chats, their last messages, characters, tags and folders;
// and the filter's sort and grouping choices.
class ChatListModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* chats READ chats CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(bool filterReady READ filterReady NOTIFY filterChanged)
    Q_PROPERTY(int sortMode READ sortMode NOTIFY filterChanged)
    Q_PROPERTY(bool groupByFolder READ groupByFolder NOTIFY filterChanged)
    // The empty state for the current filter: { icon, title, subtitle }.
    Q_PROPERTY(QVariantMap emptyState READ emptyState NOTIFY filterChanged)
    // The pill rows: every folder { folderId, name } and tag { tagId, name, color }, and which
    // folder filter ("all", "unfiled" or "folder:<id>") and tags are chosen.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QVariantList allTags READ allTags NOTIFY tagsChanged)
    Q_PROPERTY(bool foldersLoaded READ foldersLoaded NOTIFY foldersChanged)
    Q_PROPERTY(QString foldersError READ foldersError NOTIFY foldersChanged)
    Q_PROPERTY(bool tagsLoaded READ tagsLoaded NOTIFY tagsChanged)
    Q_PROPERTY(bool tagsFailed READ tagsFailed NOTIFY tagsChanged)
    Q_PROPERTY(QString folderFilter READ folderFilter NOTIFY filterChanged)
    Q_PROPERTY(QVariantList requiredTagIds READ requiredTagIds NOTIFY filterChanged)
    // The ticked chats of selection mode (one for the app).
    Q_PROPERTY(ChatSelectionNotifier* selection READ selection CONSTANT)

public:
    // The longest preview before it is cut and "..." added.
    static constexpr int previewLength = 80;

    explicit ChatListModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* chats();
    bool empty() const { return m_list->empty(); }
    bool filterReady() const;
    int sortMode() const;
    bool groupByFolder() const;
    QVariantMap emptyState() const;

    void reload() override;

    QVariantList folders() const;
    QVariantList allTags() const;
    bool foldersLoaded() const { return m_folders && m_folders->hasValue(); }
    QString foldersError() const;
    bool tagsLoaded() const { return m_allTags && m_allTags->hasValue(); }
    bool tagsFailed() const { return m_allTags && !m_allTags->hasValue() && m_allTags->error(); }
    QString folderFilter() const;
    QVariantList requiredTagIds() const;
    ChatSelectionNotifier* selection() const { return m_selection; }

    // The ids of the chats listed now, in list order.
    Q_INVOKABLE QVariantList listedChatIds() const;
    // The folder the given listed chats share: its id, 0 when some are unfiled, in different
    // folders, or none of them is listed.
    Q_INVOKABLE qint64 sharedFolderOf(const QVariantList& chatIds) const;
    // Shows the chats of a folder filter and the tags given, as the filter sheet applies them.
    Q_INVOKABLE void applyFilter(const QString& folderFilter, const QVariantList& tagIds);

    // Shows the chats of a folder filter in its stored form ("all", "unfiled", "folder:3").
    Q_INVOKABLE void setFolderFilter(const QString& filter);
    Q_INVOKABLE void toggleTagFilter(qint64 tagId);
    Q_INVOKABLE void setSortMode(int mode);
    Q_INVOKABLE void toggleGroupByFolder();
    // The label of a sort mode in the sort menu.
    Q_INVOKABLE static QString sortModeLabel(int mode);

    // The last message as the row shows it: runs of white space as one blank, trimmed, cut to
    // 80 characters and "..." when longer.
    static QString previewOf(const QString& text);
    // The chats in list order, or grouped: unfiled first (when any), then each folder with chats
    // in the folders' order; `section` names the group.
    static QList<ChatListRow> arrange(
        QList<ChatListRow> rows, const QList<ChatFolder>& folders, bool groupByFolder);
    static QVariantMap emptyStateFor(const ChatListFilter& filter);

signals:
    void emptyChanged();
    void filterChanged();
    void foldersChanged();
    void tagsChanged();

private:
    void watchChats();
    void rebuild();
    void watchTags(const QList<qint64>& chatIds);

    ChatFiltersNotifier* m_filters = nullptr;
    ChatSelectionNotifier* m_selection = nullptr;
    LiveListModel<ChatListRow>* m_list;
    Watch<QList<ChatEntity>> m_chats;
    ChatListFilter m_chatsFilter; // the filter m_chats was asked with
    Watch<QHash<qint64, QString>> m_previews;
    using CharacterLooks = QHash<qint64, std::pair<QString, QString>>; // name, avatar path
    Watch<CharacterLooks> m_characters;
    Watch<QList<ChatFolder>> m_folders;
    Watch<QList<ChatTag>> m_allTags;
    Watch<QHash<qint64, QList<ChatTag>>> m_tags;
    Watch<QHash<qint64, QList<ChatTag>>> m_nextTags; // the tags of new chats, on their way
    QList<qint64> m_tagChatIds;
};
