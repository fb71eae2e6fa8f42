/*
 * Holds the set of ticked chat ids and the selection mode as one state. Every change goes through
 * set(), which compares, stores, counts and then emits one signal; the entry points merely compute
 * the next set. Those that can turn the mode on raise ChatSelectionFlag first, so the flag is
 * already up when listeners hear of the change.
 */
#include "app/chats/chatselectionnotifier.h"

#include "app/chats/chatselectionclearingobserver.h"

#include <QStringList>

#include <algorithm>

namespace {

QSet<qint64> idSet(const QVariantList& ids)
{
    QSet<qint64> set;
    for (const QVariant& id : ids)
        set.insert(id.toLongLong());
    return set;
}

} // namespace

ChatSelectionNotifier::ChatSelectionNotifier(QObject* parent)
    : QObject(parent)
{
}

QVariantList ChatSelectionNotifier::selectedIdList() const
{
    // A QSet has no fixed order; sorting gives equal selections the same list.
    QList<qint64> sorted(m_selected.begin(), m_selected.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList ids;
    ids.reserve(sorted.size());
    for (const qint64 id : sorted)
        ids.append(id);
    return ids;
}

void ChatSelectionNotifier::enter(qint64 chatId)
{
    ChatSelectionFlag::raise();
    set(true, { chatId });
}

void ChatSelectionNotifier::enterEmpty()
{
    ChatSelectionFlag::raise();
    set(true, {});
}

void ChatSelectionNotifier::toggle(qint64 chatId)
{
    if (!m_selecting)
        return;
    QSet<qint64> selected = m_selected;
    // remove() returns false when the id was not ticked, so its result decides the direction.
    if (!selected.remove(chatId))
        selected.insert(chatId);
    set(true, std::move(selected));
}

void ChatSelectionNotifier::selectAll(const QVariantList& chatIds)
{
    ChatSelectionFlag::raise();
    set(true, idSet(chatIds));
}

void ChatSelectionNotifier::invert(const QVariantList& chatIds)
{
    // Works on the listed chats: with 1, 2, 3 listed and 2, 9 ticked, the result is 1, 3, and 9 is
    // dropped.
    ChatSelectionFlag::raise();
    set(true, idSet(chatIds).subtract(m_selected));
}

void ChatSelectionNotifier::exit()
{
    set(false, {});
}

void ChatSelectionNotifier::retainListed(const QList<qint64>& listedIds)
{
    if (!m_selecting || m_selected.isEmpty())
        return;
    const QSet<qint64> listed(listedIds.begin(), listedIds.end());
    QSet<qint64> kept = m_selected;
    kept.intersect(listed);
    // An intersection can only shrink the set, so equal sizes mean nothing was dropped.
    if (kept.size() != m_selected.size())
        set(true, std::move(kept));
}

QString ChatSelectionNotifier::describe() const
{
    QStringList ids;
    for (const QVariant& id : selectedIdList())
        ids.append(id.toString());
    return QStringLiteral("ChatSelectionState(isSelectionMode: %1, selectedIds: {%2})")
        .arg(m_selecting ? QStringLiteral("true") : QStringLiteral("false"),
            ids.join(QStringLiteral(", ")));
}

void ChatSelectionNotifier::set(bool selecting, QSet<qint64> selected)
{
    if (selecting == m_selecting && selected == m_selected)
        return;
    m_selecting = selecting;
    m_selected = std::move(selected);
    ++m_revision;
    emit changed();
}
