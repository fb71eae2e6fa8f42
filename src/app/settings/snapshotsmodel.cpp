/*
 * Fills the snapshot list from the store and runs two jobs as coroutines: taking a snapshot and
 * preparing a restore. Both share the busy flag, and the public calls start nothing while it is
 * set. A taken snapshot reloads the list; a prepared restore ends in restoreReady(), which leaves
 * the replacing to the application.
 */
#include "snapshotsmodel.h"

#include "app/appcontext.h"
#include "data/database/appdatabase.h"
#include "data/snapshots/snapshotstore.h"

#include <QLocale>
#include <QPointer>

SnapshotsModel::SnapshotsModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    if (context)
        reload();
}

void SnapshotsModel::reload()
{
    if (!context())
        return;
    const SnapshotStore store(context()->database().path());
    const QLocale locale;
    QVariantList rows;
    for (const SnapshotInfo& info : store.list()) {
        rows.append(QVariantMap {
            { QStringLiteral("snapshotId"), info.id },
            { QStringLiteral("date"),
                locale.toString(
                    info.createdAt.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm")) },
            { QStringLiteral("size"), locale.formattedDataSize(info.sizeBytes) },
            { QStringLiteral("characters"), info.characterCount },
            { QStringLiteral("chats"), info.chatCount },
            { QStringLiteral("reason"), info.reason },
        });
    }
    // Replaced in one go after the loop, so the views bound to the list and to empty() never see
    // it half filled.
    m_snapshots = rows;
    emit snapshotsChanged();
    setReady();
}

void SnapshotsModel::takeSnapshot()
{
    if (!m_busy && context())
        take();
}

void SnapshotsModel::restore(const QString& snapshotId)
{
    if (!m_busy && context())
        saveThenRestore(snapshotId);
}

QCoro::Task<void> SnapshotsModel::take()
{
    // The model may be destroyed while the coroutine is suspended, so its members are touched
    // after the co_await only once self is checked. The store is a local and does not depend on
    // the model.
    QPointer<SnapshotsModel> self(this);
    AppDatabase& database = context()->database();
    const SnapshotStore store(database.path());
    setBusy(true);
    try {
        const QString reason = QStringLiteral("By hand");
        co_await store.takeOn(database, reason);
        if (!self)
            co_return;
        reload();
        raiseNotice(QStringLiteral("Snapshot taken"), NoticeCenter::Tone::Success);
    } catch (...) {
        if (self)
            raiseError(std::current_exception());
    }
    if (self)
        setBusy(false);
}

// The id is taken by value: the coroutine's frame keeps its own copy, whereas a reference could
// dangle once the caller has returned.
QCoro::Task<void> SnapshotsModel::saveThenRestore(QString snapshotId)
{
    QPointer<SnapshotsModel> self(this);
    AppDatabase& database = context()->database();
    const SnapshotStore store(database.path());
    // Checked before the busy flag is set, so this early return has nothing to clear.
    if (!store.find(snapshotId)) {
        raiseNotice(
            QStringLiteral("This snapshot is no longer there"), NoticeCenter::Tone::Failure);
        reload();
        co_return;
    }
    setBusy(true);
    try {
        // The library as it is now stays one restore away. Until the application has put the
        // snapshot in place, it is held, then named as the pending restore, so no prune (the
        // daily one, another process's) takes it away meanwhile.
        const SnapshotHold restoring = store.hold(snapshotId);
        co_await store.takeBeforeRestore(database);
        store.setPendingRestore(snapshotId);
    } catch (...) {
        if (self) {
            setBusy(false);
            raiseError(std::current_exception());
        }
        co_return;
    }
    // Busy stays set on success, so this model starts no second job while the application takes
    // over.
    if (self)
        emit restoreReady(snapshotId);
}

void SnapshotsModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
