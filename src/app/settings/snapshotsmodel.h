#pragma once

#include "app/common/screenmodel.h"

#include <QVariantList>
#include <qcoro/qcorotask.h>

// The snapshots screen: the saved copies of the library, newest first, taking one by hand, and
// the first half of a restore (a copy of the library as it is now). Replacing the open library
// is the application's part: restoreReady() hands the snapshot over to it.
class SnapshotsModel : public ScreenModel {
    Q_OBJECT
    // Each: {snapshotId, date, size, characters, chats, reason}.
    Q_PROPERTY(QVariantList snapshots READ snapshots NOTIFY snapshotsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY snapshotsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SnapshotsModel(AppContext* context, QObject* parent = nullptr);

    QVariantList snapshots() const { return m_snapshots; }
    bool empty() const { return m_snapshots.isEmpty(); }
    bool busy() const { return m_busy; }

    void reload() override;
    Q_INVOKABLE void takeSnapshot();
    Q_INVOKABLE void restore(const QString& snapshotId);

signals:
    void snapshotsChanged();
    void busyChanged();
    // The current library is saved; the application may now put `snapshotId` in its place.
    void restoreReady(const QString& snapshotId);

private:
    QCoro::Task<void> take();
    QCoro::Task<void> saveThenRestore(QString snapshotId);
    void setBusy(bool busy);

    QVariantList m_snapshots;
    bool m_busy = false;
};
