/*
 * Runs the tag dialog from loading to saving. openFor() starts two live queries, one for all tags
 * and one for the tags the chats carry; hydrate() turns the first result of the second into
 * starting states and drops that query. The user's toggles change m_current alone, while m_initial
 * stays as the base that diff() compares against. save() hands the difference to store(), which
 * writes it and emits finished() on success.
 */
#include "app/chats/chattagpickermodel.h"

#include "app/appcontext.h"
#include "app/chats/chattagvalues.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/chattagsrepository.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

ChatTagPickerModel::ChatTagPickerModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
}

QString ChatTagPickerModel::title() const
{
    return m_bulk ? QStringLiteral("Edit tags (%1 chats)").arg(m_chatIds.size())
                  : QStringLiteral("Edit tags");
}

ChatTagPickerModel::Phase ChatTagPickerModel::phase() const
{
    // The value is tested before the error, so an error is shown only while there is no value.
    if (!m_allTags || !m_allTags->hasValue())
        return m_allTags && m_allTags->error() ? TagsFailed : LoadingTags;
    // m_hydrated decides here, not the query, because hydrate() drops m_chatTags once its result
    // is taken.
    if (!m_hydrated)
        return m_chatTags && m_chatTags->error() ? CurrentFailed : LoadingCurrent;
    return Ready;
}

QString ChatTagPickerModel::loadError() const
{
    switch (phase()) {
    case TagsFailed:
        return QStringLiteral("Failed to load tags: ") + m_allTags->errorMessage();
    case CurrentFailed:
        return QStringLiteral("Failed to load current tags: ") + m_chatTags->errorMessage();
    default:
        return {};
    }
}

QVariantList ChatTagPickerModel::rows() const
{
    QVariantList rows;
    if (phase() != Ready)
        return rows;
    for (const ChatTag& tag : m_allTags->value()) {
        QVariantMap row = ChatTagValues::toVariant(tag);
        // A tag without an entry reads as unticked, so tags no chat carries need no state.
        row.insert(QStringLiteral("state"), int(m_current.value(tag.id(), NoneChecked)));
        rows.append(row);
    }
    return rows;
}

void ChatTagPickerModel::openFor(const QVariantList& chatIds, bool bulk)
{
    m_chatIds.clear();
    for (const QVariant& id : chatIds)
        m_chatIds.append(id.toLongLong());
    std::sort(m_chatIds.begin(), m_chatIds.end());
    m_bulk = bulk;
    // Must be reset before watchCurrent(), or hydrate() would ignore the tags of the new chats.
    m_hydrated = false;
    m_initial.clear();
    m_current.clear();
    setSaving(false);
    emit openedChanged();
    if (!context())
        return;
    m_allTags = context()->chatTagsRepository().watchAllTags();
    connect(m_allTags.get(), &LiveQueryBase::changed, this, &ChatTagPickerModel::contentChanged);
    connect(m_allTags.get(), &LiveQueryBase::failed, this, &ChatTagPickerModel::contentChanged);
    watchCurrent();
    setReady();
    emit contentChanged();
}

void ChatTagPickerModel::watchCurrent()
{
    m_chatTags = context()->chatTagsRepository().watchTagsForChats(m_chatIds);
    connect(m_chatTags.get(), &LiveQueryBase::changed, this, &ChatTagPickerModel::hydrate);
    connect(m_chatTags.get(), &LiveQueryBase::failed, this, &ChatTagPickerModel::contentChanged);
}

void ChatTagPickerModel::hydrate()
{
    // Once per opening: what the user ticks from here on is theirs.
    if (m_hydrated)
        return;
    m_hydrated = true;
    m_initial = initialStates(m_chatTags->value(), int(m_chatIds.size()));
    m_current = m_initial;
    m_chatTags.reset();
    emit contentChanged();
    // canSave depends on m_hydrated but is announced through savingChanged, so a binding on it
    // would stay stale without this.
    emit savingChanged();
}

void ChatTagPickerModel::retry()
{
    if (!context())
        return;
    if (m_allTags && !m_allTags->hasValue())
        m_allTags->refresh();
    else if (!m_hydrated)
        watchCurrent();
    emit contentChanged();
}

void ChatTagPickerModel::toggle(qint64 tagId)
{
    // Before hydration a tick would be overwritten, and during a save it would miss the difference
    // already taken.
    if (!m_hydrated || m_saving)
        return;
    const TagState current = m_current.value(tagId, NoneChecked);
    m_current.insert(tagId,
        m_bulk ? nextBulkState(current, m_initial.value(tagId, NoneChecked))
               : (current == AllChecked ? NoneChecked : AllChecked));
    emit contentChanged();
}

void ChatTagPickerModel::addCreatedTag(qint64 tagId)
{
    if (tagId <= 0 || !m_hydrated)
        return;
    // The unticked entry equals the default diff() assumes, so it writes nothing; the ticked one
    // lands in the added list.
    m_current.insert(tagId, m_bulk ? NoneChecked : AllChecked);
    emit contentChanged();
}

ChatTagPickerModel::TagState ChatTagPickerModel::nextBulkState(TagState current, TagState initial)
{
    switch (current) {
    case AllChecked:
        return NoneChecked;
    case NoneChecked:
        return initial == Mixed ? Mixed : AllChecked;
    case Mixed:
        return AllChecked;
    }
    return current;
}

ChatTagPickerModel::States ChatTagPickerModel::initialStates(
    const QMap<qint64, QList<ChatTag>>& tagsByChat, int chatCount)
{
    // Counts the chats carrying each tag. For 3 chats, a tag on 3 becomes AllChecked and one on 1
    // becomes Mixed; a tag on none gets no entry. With a single chat the count is at least 1, so
    // Mixed cannot arise.
    QHash<qint64, int> carriers;
    for (const QList<ChatTag>& tags : tagsByChat) {
        for (const ChatTag& tag : tags)
            ++carriers[tag.id()];
    }
    States states;
    for (auto it = carriers.cbegin(); it != carriers.cend(); ++it)
        states.insert(it.key(), it.value() >= chatCount ? AllChecked : Mixed);
    return states;
}

std::pair<QList<qint64>, QList<qint64>> ChatTagPickerModel::diff(
    const States& initial, const States& current)
{
    // Both key sets are needed: a tag may have an entry in just one of them, as a newly ticked one
    // does.
    QSet<qint64> ids;
    for (auto it = initial.cbegin(); it != initial.cend(); ++it)
        ids.insert(it.key());
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        ids.insert(it.key());
    QList<qint64> added;
    QList<qint64> removed;
    for (const qint64 id : ids) {
        const TagState now = current.value(id, NoneChecked);
        // With initial 4 mixed and 5 ticked, and current 4 ticked, 5 unticked and 6 unticked,
        // added is 4 and removed is 5; 6 equals its default and is skipped.
        if (now == initial.value(id, NoneChecked) || now == Mixed)
            continue;
        (now == AllChecked ? added : removed).append(id);
    }
    std::sort(added.begin(), added.end());
    std::sort(removed.begin(), removed.end());
    return { added, removed };
}

void ChatTagPickerModel::save()
{
    if (!canSave() || !context())
        return;
    auto [added, removed] = diff(m_initial, m_current);
    // Without a difference the dialog closes as unsaved and the repository is not called.
    if (added.isEmpty() && removed.isEmpty()) {
        emit finished(false);
        return;
    }
    store(std::move(added), std::move(removed));
}

QCoro::Task<void> ChatTagPickerModel::store(QList<qint64> added, QList<qint64> removed)
{
    QPointer<ChatTagPickerModel> self(this);
    ChatTagsRepository& tags = context()->chatTagsRepository();
    // Also clears the error of an earlier attempt, since the error argument defaults to empty.
    setSaving(true);
    try {
        if (m_bulk) {
            co_await tags.applyBulkTagDiff(m_chatIds, std::move(added), std::move(removed));
        } else {
            const QSet<qint64> add(added.begin(), added.end());
            const QSet<qint64> remove(removed.begin(), removed.end());
            co_await tags.updateTagsForChat(m_chatIds.value(0), add, remove);
        }
        if (self) {
            self->setSaving(false);
            emit self->finished(true);
        }
    } catch (...) {
        // The ticks are left as they are, so save() can be called again after a failure.
        if (self)
            self->setSaving(false,
                QStringLiteral("Failed to save: ")
                    + ErrorDescription::describe(std::current_exception()));
    }
}

void ChatTagPickerModel::setSaving(bool saving, const QString& error)
{
    if (m_saving == saving && m_saveError == error)
        return;
    m_saving = saving;
    m_saveError = error;
    emit savingChanged();
}

void ChatTagPickerModel::close()
{
    m_allTags.reset();
    m_chatTags.reset();
}
