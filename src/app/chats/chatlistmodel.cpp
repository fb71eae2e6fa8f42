/*
 * Keeps the chat list in step with several live sources: the stored filter, the chats it selects,
 * the starts of last messages, character names, folders and tags. A filter change goes through
 * watchChats, which asks for the chats again or only rearranges them. A change of chats,
 * characters, folders or row tags ends in rebuild, which joins the latest value of each source
 * into rows, groups them through arrange and hands them to the list model. New message previews
 * and the minute tick take a shorter path and touch only the affected field of the rows in place.
 */
#include "app/chats/chatlistmodel.h"

#include "app/appcontext.h"
#include "app/chats/chatfiltersnotifier.h"
#include "app/chats/chatselectionnotifier.h"
#include "app/chats/chattagvalues.h"
#include "app/common/minuteclock.h"
#include "core/extensions/datetimex.h"
#include "data/database/daos/messagesdao.h"
#include "domain/entities/characterentity.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/chattagsrepository.h"

#include <QSet>

#include <algorithm>

namespace {

// Enough of a message for an 80-character preview, whatever blanks it starts with.
constexpr int previewSource = 400;

} // namespace

// The role table reads each value from a ChatListRow, and the last function identifies a row by
// its chat id. Without a context the constructor stops after creating an empty list: the watches
// and the notifier pointers stay null, which is why the getters and setters below test them first.
ChatListModel::ChatListModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_list(new LiveListModel<ChatListRow>(
          {
              { "chatId", [](const ChatListRow& r) { return QVariant(r.chat.id()); } },
              { "folderId",
                  [](const ChatListRow& r) { return QVariant(r.chat.folderId().value_or(0)); } },
              { "title", [](const ChatListRow& r) { return QVariant(r.chat.title()); } },
              { "characterName", [](const ChatListRow& r) { return QVariant(r.characterName); } },
              { "avatarPath", [](const ChatListRow& r) { return QVariant(r.avatarPath); } },
              { "preview", [](const ChatListRow& r) { return QVariant(r.preview); } },
              { "tags",
                  [](const ChatListRow& r) {
                      return QVariant(ChatTagValues::toVariants(r.tags));
                  } },
              { "time",
                  [this](const ChatListRow& r) {
                      // A chat without a last message is dated by its last update instead.
                      const QDateTime at = r.chat.lastMessageAt().value_or(r.chat.updatedAt());
                      const AppContext* app = this->context();
                      return QVariant(app ? DateTimeX::relativeTime(at, app->minuteClock().now())
                                          : DateTimeX::relativeTime(at));
                  } },
              { "messageCount",
                  [](const ChatListRow& r) { return QVariant(r.chat.messageCount()); } },
              { "section", [](const ChatListRow& r) { return QVariant(r.section); } },
          },
          [](const ChatListRow& r) { return r.chat.id(); }, this))
{
    connect(m_list, &LiveListModelBase::emptyChanged, this, &ChatListModel::emptyChanged);
    followList(m_list);
    if (!context)
        return;
    m_filters = &context->chatFiltersNotifier();
    m_selection = &context->chatSelection();
    // The rows stay as they are; only their "5 minutes ago" is read again.
    connect(&context->minuteClock(), &MinuteClock::ticked, this,
        [this] { m_list->announceRole(QByteArrayLiteral("time")); });
    // A changed filter may need other chats, so this signal also leads to watchChats; the state
    // signal below only refreshes the properties and reports a load error.
    connect(m_filters, &ChatFiltersNotifier::changed, this, [this] {
        emit filterChanged();
        watchChats();
    });
    connect(m_filters, &ChatFiltersNotifier::stateChanged, this, [this] {
        emit filterChanged();
        if (m_filters->error())
            setFailed(m_filters->error(), QStringLiteral("Couldn't load your chat preferences."));
    });

    // Cut on the worker, once for each change of the messages rather than in every rebuild.
    m_previews = mapWatch(context->messagesDao().watchLastMessageStarts(previewSource),
        [](const QHash<qint64, QString>& starts) {
            QHash<qint64, QString> previews;
            previews.reserve(starts.size());
            for (auto start = starts.cbegin(); start != starts.cend(); ++start)
                previews.insert(start.key(), previewOf(start.value()));
            return previews;
        });
    // A new last message changes one preview: the rows are patched where they stand.
    connect(m_previews.get(), &LiveQueryBase::changed, this, [this] {
        const QHash<qint64, QString>& previews = m_previews->value();
        m_list->updateRows([&previews](ChatListRow& row) {
            // A chat missing from the hash gives an empty preview, which equals the one its row
            // already has if there was none. Returning false marks the row as untouched.
            QString preview = previews.value(row.chat.id());
            if (preview == row.preview)
                return false;
            row.preview = std::move(preview);
            return true;
        });
    });
    // Only the name and avatar of each character, taken on the worker.
    m_characters = mapWatch(context->characterRepository().watchAllCharacters(),
        [](const QList<CharacterEntity>& characters) {
            // A character without an avatar is stored with an empty path, so the rows need no
            // optional.
            CharacterLooks looks;
            for (const CharacterEntity& character : characters)
                looks.insert(character.id(),
                    { character.name(), character.avatarPath().value_or(QString()) });
            return looks;
        });
    connect(m_characters.get(), &LiveQueryBase::changed, this, &ChatListModel::rebuild);
    m_folders = context->chatFoldersRepository().watchAllFolders();
    connect(m_folders.get(), &LiveQueryBase::changed, this, [this] {
        // The filter is given the new folders before the screen is told and the rows are
        // regrouped, so both work from a filter that has already met the current folder list.
        m_filters->reconcileFolders(m_folders->value());
        emit foldersChanged();
        rebuild();
    });
    // A failure changes no rows, but foldersError is read again through foldersChanged.
    connect(m_folders.get(), &LiveQueryBase::failed, this, &ChatListModel::foldersChanged);
    m_allTags = context->chatTagsRepository().watchAllTags();
    connect(m_allTags.get(), &LiveQueryBase::failed, this, &ChatListModel::tagsChanged);
    // No rebuild here: this list feeds only the tag choices, while the tags on the rows come from
    // the query in watchTags.
    connect(m_allTags.get(), &LiveQueryBase::changed, this, [this] {
        m_filters->reconcileTags(m_allTags->value());
        emit tagsChanged();
    });
    // If the filter is already loaded, the chats are asked for at once; otherwise the query waits
    // for the filter's changed signal.
    if (m_filters->hasValue())
        watchChats();
}

QAbstractItemModel* ChatListModel::chats()
{
    return m_list;
}

bool ChatListModel::filterReady() const
{
    return m_filters && m_filters->hasValue();
}

int ChatListModel::sortMode() const
{
    return filterReady() ? int(m_filters->filter().sortMode()) : 0;
}

bool ChatListModel::groupByFolder() const
{
    return filterReady() && m_filters->filter().groupByFolder();
}

QVariantMap ChatListModel::emptyState() const
{
    return emptyStateFor(filterReady() ? m_filters->filter() : ChatListFilter());
}

QVariantList ChatListModel::folders() const
{
    QVariantList shown;
    if (!m_folders || !m_folders->hasValue())
        return shown;
    for (const ChatFolder& folder : m_folders->value())
        shown.append(QVariantMap { { QStringLiteral("folderId"), folder.id() },
            { QStringLiteral("name"), folder.name() } });
    return shown;
}

QVariantList ChatListModel::allTags() const
{
    return m_allTags && m_allTags->hasValue() ? ChatTagValues::toVariants(m_allTags->value())
                                              : QVariantList();
}

QString ChatListModel::foldersError() const
{
    // An error is shown only while no folder list has arrived. Once there is a value, a later
    // failure leaves this text empty and the known folders in use.
    return m_folders && !m_folders->hasValue() && m_folders->error()
        ? QStringLiteral("Failed to load folders: ") + m_folders->errorMessage()
        : QString();
}

QString ChatListModel::folderFilter() const
{
    return filterReady() ? chatFolderFilterToStorageString(m_filters->filter().folderFilter())
                         : QStringLiteral("all");
}

QVariantList ChatListModel::requiredTagIds() const
{
    QVariantList ids;
    if (filterReady()) {
        for (const qint64 id : m_filters->filter().tagIdsAnd())
            ids.append(id);
    }
    return ids;
}

QVariantList ChatListModel::listedChatIds() const
{
    // The rows are read after arranging, so with grouping on the ids follow the groups, not the
    // order of the query.
    QVariantList ids;
    ids.reserve(m_list->rows().size());
    for (const ChatListRow& row : m_list->rows())
        ids.append(row.chat.id());
    return ids;
}

qint64 ChatListModel::sharedFolderOf(const QVariantList& chatIds) const
{
    QSet<qint64> wanted;
    for (const QVariant& id : chatIds)
        wanted.insert(id.toLongLong());
    // The outer optional tells whether a wanted chat was met yet, the inner one whether that chat
    // has a folder. Chats in folders 3 and 3 give 3; folders 3 and 5, or 3 and unfiled, differ at
    // the second chat and give 0. Ids that are not listed have no influence.
    std::optional<std::optional<qint64>> shared;
    for (const ChatListRow& row : m_list->rows()) {
        if (!wanted.contains(row.chat.id()))
            continue;
        if (shared && *shared != row.chat.folderId())
            return 0;
        shared = row.chat.folderId();
    }
    return shared ? shared->value_or(0) : 0;
}

void ChatListModel::applyFilter(const QString& folderFilter, const QVariantList& tagIds)
{
    if (!m_filters)
        return;
    QList<qint64> ids;
    for (const QVariant& id : tagIds)
        ids.append(id.toLongLong());
    m_filters->setFolderFilter(chatFolderFilterFromStorageString(folderFilter));
    m_filters->setTagFilters(ids);
}

void ChatListModel::setFolderFilter(const QString& filter)
{
    if (m_filters)
        m_filters->setFolderFilter(chatFolderFilterFromStorageString(filter));
}

void ChatListModel::toggleTagFilter(qint64 tagId)
{
    if (m_filters)
        m_filters->toggleTagFilter(tagId);
}

void ChatListModel::reload()
{
    // Until the filter has a value there is nothing to ask the chats with, so the filter itself is
    // loaded again; its signal then starts the chat query.
    if (m_filters && !m_filters->hasValue()) {
        m_filters->reload();
        return;
    }
    if (m_chats)
        m_chats->refresh();
}

void ChatListModel::setSortMode(int mode)
{
    // The check must come before the cast, and it relies on lastMessage being the first and
    // titleDesc the last value of the enum. Numbers outside that range are ignored.
    if (m_filters && mode >= int(ChatSortMode::lastMessage) && mode <= int(ChatSortMode::titleDesc))
        m_filters->setSortMode(ChatSortMode(mode));
}

void ChatListModel::toggleGroupByFolder()
{
    if (m_filters)
        m_filters->toggleGroupByFolder();
}

QString ChatListModel::sortModeLabel(int mode)
{
    switch (ChatSortMode(mode)) {
    case ChatSortMode::lastMessage:
        return QStringLiteral("Last message");
    case ChatSortMode::updated:
        return QStringLiteral("Recently updated");
    case ChatSortMode::created:
        return QStringLiteral("Recently created");
    case ChatSortMode::titleAsc:
        return QStringLiteral("Title A-Z");
    case ChatSortMode::titleDesc:
        return QStringLiteral("Title Z-A");
    }
    // Reached for a number that matches no sort mode; the label is then empty.
    return {};
}

void ChatListModel::watchChats()
{
    // Needs m_filters to hold a value, as its callers ensure by running on its changed signal or
    // after hasValue.
    const ChatListFilter filter = m_filters->filter();
    // Grouping only arranges the rows: the same chats are shown at once, without a new query.
    if (m_chats && !m_chats->error()
        && filter.withGroupByFolder(false) == m_chatsFilter.withGroupByFolder(false)) {
        // The stored m_chatsFilter may keep the old grouping flag: the comparison sets it to false
        // on both sides, and rebuild reads grouping from m_filters. A query that failed is not
        // reused, so it is asked again even with an equal filter.
        rebuild();
        return;
    }
    // Kept beside the query so that the next filter change can be compared with what was really
    // asked.
    m_chatsFilter = filter;
    m_chats = context()->chatRepository().watchFilteredChats(filter);
    connect(m_chats.get(), &LiveQueryBase::changed, this, &ChatListModel::rebuild);
    connect(m_chats.get(), &LiveQueryBase::failed, this,
        [this](const QString& text) { setFailed(m_chats->error(), text); });
}

// The ids must be sorted ascending, because std::includes requires it of both ranges. With 2, 5
// and 9 already asked about, 2 and 9 return early, while 2 and 7 start a new query.
void ChatListModel::watchTags(const QList<qint64>& chatIds)
{
    // A narrower filter shows some of the chats already asked about: their tags are known, and
    // a new query would only cost a second pass over the rows.
    if ((m_tags || m_nextTags)
        && std::includes(
            m_tagChatIds.cbegin(), m_tagChatIds.cend(), chatIds.cbegin(), chatIds.cend()))
        return;
    m_tagChatIds = chatIds;
    // Until the new answer is in, the rows keep the tags known so far instead of showing none.
    // It is made a hash on the worker: a rebuild looks up every chat's tags.
    m_nextTags = mapWatch(context()->chatTagsRepository().watchTagsForChats(chatIds),
        [](const QMap<qint64, QList<ChatTag>>& byChat) {
            QHash<qint64, QList<ChatTag>> tags;
            tags.reserve(byChat.size());
            for (auto chat = byChat.cbegin(); chat != byChat.cend(); ++chat)
                tags.insert(chat.key(), chat.value());
            return tags;
        });
    // The first answer moves the pending query into m_tags, replacing the old one. On later
    // changes m_nextTags is empty or holds a newer query, so the pointers differ and only the rows
    // are rebuilt.
    connect(m_nextTags.get(), &LiveQueryBase::changed, this, [this, next = m_nextTags.get()] {
        if (m_nextTags.get() == next)
            m_tags = std::move(m_nextTags);
        rebuild();
    });
}

void ChatListModel::rebuild()
{
    // Only the chats are required. Any other source that has no value yet is replaced by an empty
    // one below, so rows appear early with "Unknown", no preview or no tags, and are completed
    // when that source answers.
    if (!m_chats || !m_chats->hasValue())
        return;
    const QList<ChatEntity>& chats = m_chats->value();
    QList<qint64> ids;
    ids.reserve(chats.size());
    for (const ChatEntity& chat : chats)
        ids.append(chat.id());
    // The tags follow the chats shown: a new set of chats is a new question.
    QList<qint64> sortedIds = ids;
    // A sorted copy serves watchTags, while ids keeps the list order for the selection.
    std::sort(sortedIds.begin(), sortedIds.end());
    watchTags(sortedIds);

    const CharacterLooks noLooks;
    const CharacterLooks& looks
        = m_characters && m_characters->hasValue() ? m_characters->value() : noLooks;
    const QHash<qint64, QString> noPreviews;
    const QHash<qint64, QString>& previews
        = m_previews && m_previews->hasValue() ? m_previews->value() : noPreviews;
    const QHash<qint64, QList<ChatTag>> noTags;
    const QHash<qint64, QList<ChatTag>>& tags
        = m_tags && m_tags->hasValue() ? m_tags->value() : noTags;
    const std::pair<QString, QString> unknown { QStringLiteral("Unknown"), QString() };
    QList<ChatListRow> rows;
    rows.reserve(chats.size());
    for (const ChatEntity& chat : chats) {
        const auto look = looks.constFind(chat.characterId());
        const auto& [name, avatarPath] = look != looks.cend() ? *look : unknown;
        // The section stays empty here; arrange fills it, and only when grouping is on.
        rows.append(
            { chat, name, avatarPath, previews.value(chat.id()), tags.value(chat.id()), {} });
    }
    const QList<ChatFolder> noFolders;
    const bool grouped = m_filters->hasValue() && m_filters->filter().groupByFolder();
    m_list->setRows(arrange(std::move(rows),
        m_folders && m_folders->hasValue() ? m_folders->value() : noFolders, grouped));
    // Comes after setRows, so the selection is matched against the chats the list now shows.
    m_selection->retainListed(ids);
}

QString ChatListModel::previewOf(const QString& text)
{
    // Each run of blanks (space, tab, line and page breaks, as a regular expression's \s) as one
    // space, by hand: a regular expression over every chat's last message took ten times as long.
    QString preview;
    preview.reserve(text.size());
    // True while the previous character was a blank, so only the first blank of a run is written.
    // "a", tab, line break, "b" becomes "a b".
    bool inBlanks = false;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        const bool blank = code == u' ' || (code >= u'\t' && code <= u'\r');
        if (!blank || !inBlanks)
            preview.append(blank ? QChar(u' ') : character);
        inBlanks = blank;
    }
    // Trimming comes before the length check, so blanks at the ends do not count. A text of 80
    // characters stays whole; one of 81 becomes its first 80 plus "...".
    preview = std::move(preview).trimmed();
    if (preview.size() > previewLength)
        preview = preview.left(previewLength) + QStringLiteral("...");
    return preview;
}

QList<ChatListRow> ChatListModel::arrange(
    QList<ChatListRow> rows, const QList<ChatFolder>& folders, bool groupByFolder)
{
    if (!groupByFolder)
        return rows;
    // Maps a folder id to its position in the folder list. Group 0 is for unfiled chats, so a
    // folder's group is its position plus one: with folders 7 and 4, a chat in folder 4 goes to
    // group 2.
    QHash<qint64, qsizetype> folderPlace;
    for (qsizetype i = 0; i < folders.size(); ++i)
        folderPlace.insert(folders.at(i).id(), i);
    QList<QList<ChatListRow>> groups(folders.size() + 1); // unfiled first
    for (ChatListRow& row : rows) {
        // A chat whose folder is not in the list, such as one whose folder has not been loaded
        // yet, lands in "Unfiled" rather than vanishing. The reference points into the row, so the
        // place and section are settled before the row is moved away.
        const std::optional<qint64>& folder = row.chat.folderId();
        const qsizetype place
            = folder && folderPlace.contains(*folder) ? folderPlace.value(*folder) + 1 : 0;
        row.section = place == 0 ? QStringLiteral("Unfiled") : folders.at(place - 1).name();
        groups[place].append(std::move(row));
    }
    QList<ChatListRow> arranged;
    // Moving the rows out emptied the elements but not the list, so its size is still the full
    // count.
    arranged.reserve(rows.size());
    // Chats keep their incoming order within a group, and a folder without chats adds nothing.
    for (QList<ChatListRow>& group : groups)
        arranged.append(std::move(group));
    return arranged;
}

QVariantMap ChatListModel::emptyStateFor(const ChatListFilter& filter)
{
    // The combined case has to be tested first, or the folder text would also answer when tags are
    // set.
    const bool folderSet = !(filter.folderFilter() == ChatFolderFilter::all());
    const bool tagsSet = !filter.tagIdsAnd().isEmpty();
    const auto state = [](const char* icon, const char* title, const char* subtitle) {
        return QVariantMap { { QStringLiteral("icon"), QString::fromLatin1(icon) },
            { QStringLiteral("title"), QString::fromLatin1(title) },
            { QStringLiteral("subtitle"), QString::fromLatin1(subtitle) } };
    };
    if (folderSet && tagsSet)
        return state("filter_alt_off", "No chats match your filters",
            "Try clearing the folder or tag filters.");
    if (folderSet)
        return state("filter_alt_off", "No chats match this folder",
            "Try a different folder or clear the filter.");
    if (tagsSet)
        return state("filter_alt_off", "No chats match these tags",
            "Try removing a tag or clearing the filter.");
    return state("chat_bubble_outline", "No chats yet",
        "Start a conversation from the character gallery to see it here.");
}
