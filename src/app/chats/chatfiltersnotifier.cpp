/*
 * Holds the chat list's filter, sort mode and grouping in memory and mirrors each change to the
 * settings store. A queued load fills m_filter first; until then the setters and reconcile methods
 * do nothing. Afterwards a change replaces m_filter, emits changed at once and is then written in
 * the background, so listeners don't wait for the database. Folders and tags that no longer exist
 * are dropped both on load and when the reconcile methods receive the current lists.
 */
#include "app/chats/chatfiltersnotifier.h"

#include "core/errors/errordescription.h"
#include "data/database/daos/settingsdao.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chattagsrepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

ChatFiltersNotifier::ChatFiltersNotifier(SettingsDao& settings, ChatFoldersRepository& folders,
    ChatTagsRepository& tags, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_folders(folders)
    , m_tags(tags)
{
    // Queued, so the first load begins from the event loop after construction, when the creator
    // has had a chance to connect to the signals.
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

void ChatFiltersNotifier::reload()
{
    m_loading = true;
    // Only the error and the loading flag are reset; a filter from an earlier load stays in place
    // and readable meanwhile.
    m_error = nullptr;
    emit stateChanged();
    load();
}

QCoro::Task<void> ChatFiltersNotifier::load()
{
    QPointer<ChatFiltersNotifier> self(this);
    // Each load takes its own number so that only the latest may publish. If reload runs twice,
    // the first load holds 1 while m_generation is 2, and it leaves at the check below without
    // changing anything.
    const int generation = ++m_generation;
    try {
        const std::optional<QString> sortKey
            = co_await m_settings.getString(QString::fromLatin1(SettingKeys::chatListSortMode));
        const std::optional<bool> grouped
            = co_await m_settings.getBool(QString::fromLatin1(SettingKeys::chatListGroupByFolder));
        const std::optional<QString> folderText = co_await m_settings.getString(
            QString::fromLatin1(SettingKeys::chatListFilterFolderId));
        const std::optional<QString> tagText
            = co_await m_settings.getString(QString::fromLatin1(SettingKeys::chatListFilterTagIds));

        ChatFolderFilter folder = chatFolderFilterFromStorageString(folderText);
        // Only noted here; the filter is replaced and stored again after the generation check, so
        // an outdated load repairs nothing.
        bool folderGone = false;
        if (folder.kind == ChatFolderFilter::Kind::folder) {
            const std::optional<ChatFolder> found
                = co_await m_folders.getFolderById(folder.folderId);
            folderGone = !found.has_value();
        }
        QList<qint64> tagIds = tagIdsFromText(tagText);
        bool tagsGone = false;
        if (!tagIds.isEmpty()) {
            const QSet<qint64> known = co_await m_tags.getAllTagIds();
            const qsizetype before = tagIds.size();
            // With stored ids 3, 7, 9 and known ids 3 and 9, the list shrinks from three to two,
            // which marks it for storing again.
            tagIds.removeIf([&known](qint64 id) { return !known.contains(id); });
            tagsGone = tagIds.size() != before;
        }
        // self is tested first because m_generation belongs to the notifier, which may have been
        // destroyed during an await.
        if (!self || generation != m_generation)
            co_return;
        if (folderGone)
            folder = ChatFolderFilter::all();
        m_filter = ChatListFilter({ .folderFilter = folder,
            .tagIdsAnd = tagIds,
            .sortMode = chatSortModeFromKey(sortKey),
            .groupByFolder = grouped.value_or(false) });
        m_loading = false;
        emit stateChanged();
        emit changed();
        // The filter named what is no longer there: store it repaired.
        if (folderGone)
            persist(SettingKeys::chatListFilterFolderId, QStringLiteral("all"));
        if (tagsGone)
            persist(SettingKeys::chatListFilterTagIds, tagIdsText(tagIds));
    } catch (...) {
        // A failure of an outdated load is dropped as well, so it can't replace the state of a
        // newer one. A current failure sets the error but leaves m_filter as it was, hence no
        // changed signal.
        if (!self || generation != m_generation)
            co_return;
        m_error = std::current_exception();
        m_loading = false;
        emit stateChanged();
    }
}

void ChatFiltersNotifier::set(ChatListFilter filter)
{
    m_filter = std::move(filter);
    emit changed();
}

void ChatFiltersNotifier::persist(const char* key, QJsonValue value)
{
    write(QString::fromLatin1(key), std::move(value));
}

// Key and value are taken by value so they live in the coroutine frame. After the await only the
// key is used, not the notifier, so no QPointer is needed. A failed write is just logged, and the
// filter in memory keeps the new choice.
QCoro::Task<void> ChatFiltersNotifier::write(QString key, QJsonValue value)
{
    try {
        co_await m_settings.setValue(key, value);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("ChatFiltersNotifier persist failed for \"%1\": %2")
                                    .arg(key, ErrorDescription::describe(std::current_exception()));
    }
}

void ChatFiltersNotifier::setFolderFilter(const ChatFolderFilter& filter)
{
    if (!m_filter || m_filter->folderFilter() == filter)
        return;
    set(m_filter->withFolderFilter(filter));
    persist(SettingKeys::chatListFilterFolderId, chatFolderFilterToStorageString(filter));
}

void ChatFiltersNotifier::setTagFilters(const QList<qint64>& tagIds)
{
    if (!m_filter)
        return;
    // Duplicates are removed with the first occurrence kept: 5, 2, 5 becomes 5, 2.
    QList<qint64> unique;
    for (const qint64 id : tagIds) {
        if (!unique.contains(id))
            unique.append(id);
    }
    const QList<qint64>& current = m_filter->tagIdsAnd();
    // Order doesn't count as a change: 5, 2 against a current 2, 5 returns here. The size test
    // catches what the sets hide, such as a current list holding 2 twice against a single 2.
    if (QSet<qint64>(unique.cbegin(), unique.cend())
            == QSet<qint64>(current.cbegin(), current.cend())
        && unique.size() == current.size())
        return;
    set(m_filter->withTagIdsAnd(unique));
    persist(SettingKeys::chatListFilterTagIds, tagIdsText(unique));
}

void ChatFiltersNotifier::toggleTagFilter(qint64 tagId)
{
    if (!m_filter)
        return;
    QList<qint64> ids = m_filter->tagIdsAnd();
    // removeAll takes out every copy, so a duplicated id is switched off by one toggle.
    if (ids.contains(tagId))
        ids.removeAll(tagId);
    else
        ids.append(tagId);
    set(m_filter->withTagIdsAnd(ids));
    persist(SettingKeys::chatListFilterTagIds, tagIdsText(ids));
}

void ChatFiltersNotifier::clearTagFilters()
{
    if (!m_filter || m_filter->tagIdsAnd().isEmpty())
        return;
    set(m_filter->withTagIdsAnd({}));
    persist(SettingKeys::chatListFilterTagIds, QStringLiteral("[]"));
}

void ChatFiltersNotifier::setSortMode(ChatSortMode mode)
{
    if (!m_filter || m_filter->sortMode() == mode)
        return;
    set(m_filter->withSortMode(mode));
    persist(SettingKeys::chatListSortMode, chatSortModeKey(mode));
}

void ChatFiltersNotifier::toggleGroupByFolder()
{
    if (!m_filter)
        return;
    const bool grouped = !m_filter->groupByFolder();
    set(m_filter->withGroupByFolder(grouped));
    // Stored as a JSON boolean, which load reads with getBool; the other settings are written as
    // strings and read with getString.
    persist(SettingKeys::chatListGroupByFolder, grouped);
}

// Expects the complete folder list. A partial or empty one makes the chosen folder look deleted
// and resets the filter to all, in the store too.
void ChatFiltersNotifier::reconcileFolders(const QList<ChatFolder>& folders)
{
    if (!m_filter || m_filter->folderFilter().kind != ChatFolderFilter::Kind::folder)
        return;
    const qint64 id = m_filter->folderFilter().folderId;
    if (std::any_of(folders.cbegin(), folders.cend(),
            [id](const ChatFolder& folder) { return folder.id() == id; }))
        return;
    set(m_filter->withFolderFilter(ChatFolderFilter::all()));
    persist(SettingKeys::chatListFilterFolderId, QStringLiteral("all"));
}

// Also needs the complete list, since selected tags missing from it are dropped. Remaining ids
// keep their order, and nothing is emitted or written when none was dropped.
void ChatFiltersNotifier::reconcileTags(const QList<ChatTag>& tags)
{
    if (!m_filter || m_filter->tagIdsAnd().isEmpty())
        return;
    QSet<qint64> known;
    for (const ChatTag& tag : tags)
        known.insert(tag.id());
    QList<qint64> ids = m_filter->tagIdsAnd();
    const qsizetype before = ids.size();
    ids.removeIf([&known](qint64 id) { return !known.contains(id); });
    if (ids.size() == before)
        return;
    set(m_filter->withTagIdsAnd(ids));
    persist(SettingKeys::chatListFilterTagIds, tagIdsText(ids));
}

// Gives compact JSON such as [3,9], stored as a string rather than as an array. An empty list
// gives [], the same text clearTagFilters writes.
QString ChatFiltersNotifier::tagIdsText(const QList<qint64>& ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<qint64> ChatFiltersNotifier::tagIdsFromText(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    // Malformed text yields a null document, whose array is empty, so the result is no tag filter
    // rather than an error.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    QList<qint64> ids;
    for (const QJsonValue& value : document.array()) {
        // Elements that aren't numbers are skipped: [4,"5",6] gives 4 and 6.
        if (value.isDouble())
            ids.append(qint64(value.toDouble()));
    }
    return ids;
}
