/*
 * Carries a bulk delete from the ticked ids to the closing notice, and ends selection mode after
 * any bulk action that worked. deleteChats() checks and converts the ids, then remove() runs as a
 * coroutine: snapshot first, then the delete. m_deleting spans both steps and bars a second
 * delete. Success goes through finishSelection(); a failed delete only raises a notice, so
 * selection mode stays on.
 */
#include "app/chats/chatselectionactions.h"

#include "app/appcontext.h"
#include "app/chats/chatselectionnotifier.h"
#include "core/errors/errordescription.h"
#include "core/utils/logger.h"
#include "data/database/appdatabase.h"
#include "data/snapshots/snapshotstore.h"
#include "domain/repositories/chatrepository.h"

#include <QPointer>

ChatSelectionActions::ChatSelectionActions(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    if (context)
        setReady();
}

QString ChatSelectionActions::deleteTitle(int count)
{
    return countText(QStringLiteral("Delete"), count) + QLatin1Char('?');
}

QString ChatSelectionActions::countText(const QString& verb, int count)
{
    // countText("Deleted", 3) gives "Deleted 3 chats"; only a count of 1 takes the singular, so 0
    // reads "0 chats".
    return QStringLiteral("%1 %2 %3")
        .arg(verb)
        .arg(count)
        .arg(count == 1 ? QStringLiteral("chat") : QStringLiteral("chats"));
}

void ChatSelectionActions::deleteChats(const QVariantList& chatIds)
{
    if (m_deleting || !context() || chatIds.isEmpty())
        return;
    QList<qint64> ids;
    for (const QVariant& id : chatIds)
        ids.append(id.toLongLong());
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle,
    // so m_deleting is already set when this call returns.
    remove(std::move(ids));
}

QCoro::Task<void> ChatSelectionActions::remove(QList<qint64> chatIds)
{
    // This object may be destroyed while a co_await is pending; the pointer then turns null, so it
    // is checked after each wait before members are touched.
    QPointer<ChatSelectionActions> self(this);
    ChatRepository& chats = context()->chatRepository();
    setDeleting(true);
    try {
        // Many chats at once is the mistake a snapshot is for. A failed copy is only logged:
        // it must not keep the user from freeing space.
        AppDatabase& database = context()->database();
        const SnapshotStore snapshots(database.path());
        const QString reason = QStringLiteral("Before deleting chats");
        co_await snapshots.takeOn(database, reason);
    } catch (const std::exception& error) {
        static const Logger logger("ChatSelection");
        logger.error(QStringLiteral("The snapshot before deleting chats failed"), error);
    }
    // Gone during the snapshot: the coroutine stops here and no chat is deleted.
    if (!self)
        co_return;
    try {
        // The notice shows the number the repository returns, not the number of ids asked for.
        const int deleted = co_await chats.bulkDeleteChats(chatIds);
        if (self) {
            self->setDeleting(false);
            self->finishSelection(countText(QStringLiteral("Deleted"), deleted));
        }
    } catch (...) {
        if (self) {
            self->setDeleting(false);
            self->raiseNotice(QStringLiteral("Failed to delete: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
        }
    }
}

void ChatSelectionActions::reportMoved(int count)
{
    finishSelection(countText(QStringLiteral("Moved"), count));
}

void ChatSelectionActions::reportTagged()
{
    finishSelection(QStringLiteral("Tags updated"));
}

void ChatSelectionActions::finishSelection(const QString& notice)
{
    raiseNotice(notice, NoticeCenter::Tone::Success);
    if (context())
        context()->chatSelection().exit();
}

void ChatSelectionActions::setDeleting(bool deleting)
{
    if (m_deleting == deleting)
        return;
    m_deleting = deleting;
    emit deletingChanged();
}
