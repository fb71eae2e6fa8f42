#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppDatabase;
class Connection;
class QLockFile;

// One saved copy of the library, as its manifest describes it.
struct SnapshotInfo {
    QString id; // also the name of its folder
    QDateTime createdAt; // UTC
    QString reason;
    qint64 sizeBytes = 0;
    int characterCount = 0;
    int chatCount = 0;
};

// Keeps one snapshot from being removed while it lives, because it is being written or restored.
// It is a lock file beside the snapshot's folder, so other processes respect it too, and the
// lock of a process that died counts for nothing.
class SnapshotHold {
public:
    SnapshotHold(SnapshotHold&&) noexcept;
    SnapshotHold& operator=(SnapshotHold&&) noexcept;
    ~SnapshotHold();

private:
    friend class SnapshotStore;
    explicit SnapshotHold(std::unique_ptr<QLockFile> lock);

    std::unique_ptr<QLockFile> m_lock;
};

// Copies of the library kept in a "snapshots" folder beside the database: one folder per
// snapshot with a copy of the database, the avatar files the copy refers to, and a manifest.
//
// The manifest is written last (under a temporary name, synced, then renamed), so a snapshot
// that was interrupted never has one: such folders are not listed, and are removed once the
// process that wrote them is gone (its hold tells a live writer from a killed one). The
// copy is made on the connection that owns the file, with VACUUM INTO, which reads one
// consistent state of the database whatever other connections write meanwhile.
//
// Nothing here holds the API key: it lives in the secret store, and settings rows that look
// like a stored key are removed from the copy all the same.
class SnapshotStore {
public:
    static constexpr int keepLatest = 10;
    static constexpr int keepWeeks = 8;

    explicit SnapshotStore(const QString& databasePath);

    QString directory() const { return m_directory; }

    // Newest first; folders without a manifest are left out.
    QList<SnapshotInfo> list() const;
    std::optional<SnapshotInfo> find(const QString& id) const;
    // True when no snapshot is younger than a day.
    bool isDue(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    // Runs on the worker (or any thread that owns `connection`), outside a transaction.
    SnapshotInfo take(Connection& connection, const QString& reason,
        const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The same through the database worker, then the old ones are pruned.
    QCoro::Task<SnapshotInfo> takeOn(AppDatabase& database, QString reason) const;
    // The library as it is now, kept before a snapshot replaces it. Nothing is pruned: that
    // waits for finishRestore(), so the snapshot being restored is never the one retention
    // drops.
    QCoro::Task<SnapshotInfo> takeBeforeRestore(AppDatabase& database) const;

    // Keeps `id` for as long as the hold lives, in this process and every other. Throws
    // std::runtime_error when it cannot.
    SnapshotHold hold(const QString& id) const;

    // Deletes the snapshots retention does not keep, except those in use (held, named by a
    // pending restore, or in `spared`), and what killed snapshots left (removeUnfinished).
    void prune(const QDateTime& now = QDateTime::currentDateTimeUtc(),
        const QStringList& spared = {}) const;
    // Deletes the folders of snapshots that were never finished and whose writer is gone.
    void removeUnfinished() const;
    // The ids to keep out of `newestFirst`: the last ten, plus the newest of each of the last
    // eight calendar weeks.
    static QStringList retained(const QList<SnapshotInfo>& newestFirst, const QDateTime& now);

    // Puts the snapshot's database in place of the library's file and its avatars back where
    // the library expects them. The database must be closed. Throws std::runtime_error.
    void restoreFiles(const QString& id) const;
    // After restoreFiles(): the pending restore of `id` is done, and retention runs, sparing
    // the snapshot the library came back from.
    void finishRestore(const QString& id) const;

    // A restore the running app is about to make (or could not finish), applied by the next
    // start before the database is opened; retention keeps its snapshot meanwhile.
    void setPendingRestore(const QString& id) const;
    // Applies a pending restore, if any; returns its id.
    std::optional<QString> applyPendingRestore() const;

private:
    QString folderOf(const QString& id) const;
    QString lockOf(const QString& id) const;
    std::optional<QString> pendingRestore() const;

    QString m_databasePath;
    QString m_directory;
};
