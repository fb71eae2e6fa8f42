/*
 * Keeps snapshots of the library, each a folder with a copy of the database, the avatar files and
 * a manifest, and can put one back in place of the current library. All state is on the disk: the
 * folders, a lock file beside each one in use, and a marker naming a restore still to be done.
 * Taking a snapshot writes the manifest last, so a folder without a readable one counts as
 * unfinished and is swept up by pruning once its lock is free. A restore is asked for by writing
 * the marker, carried out from it later, and ends by removing the marker and pruning.
 */
#include "snapshotstore.h"

#include "core/utils/logger.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

const Logger logger("Snapshots");

const QString manifestName = QStringLiteral("manifest.json");
const QString databaseName = QStringLiteral("loomwell.db");
const QString avatarsName = QStringLiteral("avatars");
const QString pendingName = QStringLiteral("restore-pending");
const QString lockSuffix = QStringLiteral(".lock");

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// Written data reaches the disk before the rename that publishes it.
void syncPath(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Read-only, because a directory cannot be opened for writing and callers pass directories
    // too. A path that cannot be opened is passed over silently, so this is an extra effort and
    // not a guarantee.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Readers see either the previous content or the whole new one. The temporary file lies in the
// same directory so that the rename stays within one file system, where it is atomic. The order
// matters: flush hands Qt's buffer to the system, fsync puts it on the disk, the rename publishes
// it, and syncing the directory makes the rename itself last.
void writeDurably(const QString& path, const QByteArray& content)
{
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(content) != content.size() || !file.flush()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(temporary, file.errorString()));
    }
    ::fsync(file.handle());
    file.close();
    std::error_code error;
    // Replaces an existing file, which QFile::rename refuses to do.
    std::filesystem::rename(
        QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString(), error);
    if (error)
        fail(QStringLiteral("Cannot rename %1: %2")
                 .arg(temporary, QString::fromStdString(error.message())));
    syncPath(QFileInfo(path).absolutePath());
}

// The id doubles as the folder name, hence dashes where a time has colons. With a suffix of 42,
// 14:07:09 UTC on 5 March 2024 gives "2024-03-05T14-07-09Z-00002a": the suffix is below 0x1000000,
// so it fits six hex digits and is padded to that width.
QString newId(const QDateTime& now)
{
    // Sorts by time as text; the suffix keeps two snapshots of one second apart.
    const quint32 suffix = QRandomGenerator::global()->bounded(0x1000000u);
    return now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ssZ")) + QLatin1Char('-')
        + QStringLiteral("%1").arg(suffix, 6, 16, QLatin1Char('0'));
}

// Adds up file lengths through all subfolders; an empty or missing folder counts as 0.
qint64 folderSize(const QString& path)
{
    qint64 total = 0;
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        total += entry.isDir() ? folderSize(entry.filePath()) : entry.size();
    return total;
}

// Decides whether a folder counts as a finished snapshot. Broken JSON becomes an empty object,
// whose empty id fails the comparison below.
std::optional<SnapshotInfo> readManifest(const QString& folder)
{
    QFile file(QDir(folder).filePath(manifestName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    SnapshotInfo info;
    info.id = root.value(QLatin1String("id")).toString();
    info.createdAt = QDateTime::fromString(
        root.value(QLatin1String("createdAt")).toString(), Qt::ISODateWithMs)
                         .toUTC();
    info.reason = root.value(QLatin1String("reason")).toString();
    info.sizeBytes = root.value(QLatin1String("sizeBytes")).toInteger();
    info.characterCount = root.value(QLatin1String("characters")).toInt();
    info.chatCount = root.value(QLatin1String("chats")).toInt();
    // The id must equal the folder name, so a folder that was renamed or copied under another name
    // is not a snapshot here, and removeUnfinished treats it as a left-over. The counts and the
    // size are not checked and fall back to 0.
    if (info.id != QFileInfo(folder).fileName() || !info.createdAt.isValid())
        return std::nullopt;
    return info;
}

// A copy of `source` beside `target`, on the disk, ready to be renamed over it.
QString stageCopy(const QString& source, const QString& target)
{
    const QString temporary = target + QStringLiteral(".restoring");
    // QFile::copy does not overwrite, so a copy left by an interrupted restore would make this one
    // fail.
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        fail(QStringLiteral("Cannot copy %1 to %2").arg(source, temporary));
    syncPath(temporary);
    return temporary;
}

void renameOver(const QString& temporary, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(
        QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        fail(QStringLiteral("Cannot replace %1: %2")
                 .arg(target, QString::fromStdString(error.message())));
}

// Copies the file over `target` so that a crash leaves either the old or the new file.
void replaceFile(const QString& source, const QString& target)
{
    renameOver(stageCopy(source, target), target);
}

// Only builds the lock; the caller chooses how long to wait for it. hold waits up to two seconds,
// while the pruning methods try once and move on.
std::unique_ptr<QLockFile> lockFile(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only the death of its process frees a hold: a copy of a large library may take minutes.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

// Expects a lock that is already taken. The snapshot stays held for as long as this object, or the
// one it is moved into, lives.
SnapshotHold::SnapshotHold(std::unique_ptr<QLockFile> lock)
    : m_lock(std::move(lock))
{
}

SnapshotHold::SnapshotHold(SnapshotHold&&) noexcept = default;
SnapshotHold& SnapshotHold::operator=(SnapshotHold&&) noexcept = default;
// Defined where QLockFile is a complete type, which unique_ptr needs to delete it. Deleting the
// lock releases it and removes its file.
SnapshotHold::~SnapshotHold() = default;

// Both paths are made absolute at once, so a later change of working directory does not move the
// store. Nothing is created yet; hold and setPendingRestore make the directory when they need it.
SnapshotStore::SnapshotStore(const QString& databasePath)
    : m_databasePath(QFileInfo(databasePath).absoluteFilePath())
    , m_directory(QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("snapshots")))
{
}

QString SnapshotStore::folderOf(const QString& id) const
{
    return QDir(m_directory).filePath(id);
}

// The lock lies beside the snapshot's folder, not in it, so it can be taken before the folder
// exists and is still held while the folder is deleted.
QString SnapshotStore::lockOf(const QString& id) const
{
    return QDir(m_directory).filePath(id + lockSuffix);
}

SnapshotHold SnapshotStore::hold(const QString& id) const
{
    QDir().mkpath(m_directory);
    auto lock = lockFile(lockOf(id));
    // A prune elsewhere may be looking at the lock for a moment.
    if (!lock->tryLock(2000))
        fail(QStringLiteral("Snapshot %1 is in use").arg(id));
    return SnapshotHold(std::move(lock));
}

// Finished snapshots only, newest first. isDue and retained rely on that order; equal times are
// settled by id so that it is the same on each call.
QList<SnapshotInfo> SnapshotStore::list() const
{
    QList<SnapshotInfo> result;
    const QStringList names = QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (auto info = readManifest(folderOf(name)))
            result.append(*info);
    }
    std::sort(result.begin(), result.end(), [](const SnapshotInfo& a, const SnapshotInfo& b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.id > b.id;
    });
    return result;
}

std::optional<SnapshotInfo> SnapshotStore::find(const QString& id) const
{
    // An id is a folder name, never a path.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return readManifest(folderOf(id));
}

// An empty store is due at once, which also keeps first() from being called on an empty list. An
// age of exactly 86400 seconds is due; a snapshot dated in the future gives a negative age and is
// not.
bool SnapshotStore::isDue(const QDateTime& now) const
{
    const QList<SnapshotInfo> all = list();
    return all.isEmpty() || all.first().createdAt.secsTo(now) >= 24 * 60 * 60;
}

// Throws on failure, after removing the folder it had begun. The hold is a local of the whole
// method, so it outlasts both the writing of the manifest and the clean-up.
SnapshotInfo SnapshotStore::take(
    Connection& connection, const QString& reason, const QDateTime& now) const
{
    SnapshotInfo info;
    info.id = newId(now);
    info.createdAt = now.toUTC();
    info.reason = reason;
    const QString folder = folderOf(info.id);
    // Before the folder exists, so a folder without a manifest whose hold is free is always
    // the left-over of a writer that died.
    const SnapshotHold writing = hold(info.id);
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("Cannot create %1").arg(folder));
    try {
        const QString copyPath = QDir(folder).filePath(databaseName);
        // SQLite writes a consistent, compacted copy that includes what is still in the
        // write-ahead log, which copying the file alone would miss. It refuses to run inside an
        // open transaction.
        connection.execute(QStringLiteral("VACUUM INTO ?"), { copyPath });

        QJsonArray avatars;
        {
            // The block closes the copy before it is synced and measured below, so that all
            // changes made through this connection are in the file by then.
            Connection copy(copyPath);
            copy.ensureOpen();
            // An older build may have kept a key among the settings; a copy never does, not
            // even in the free pages the delete leaves behind.
            copy.execute(QStringLiteral("PRAGMA secure_delete = ON"));
            copy.execute(QStringLiteral(
                "DELETE FROM settings WHERE key LIKE '%api_key%' OR key LIKE '%secret%'"));
            info.characterCount
                = copy.selectValue(QStringLiteral("SELECT count(*) FROM characters")).toInt();
            info.chatCount = copy.selectValue(QStringLiteral("SELECT count(*) FROM chats")).toInt();
            QSet<QString> usedNames;
            // UNION drops duplicates, so a picture shared by a character and a persona is copied
            // once.
            Statement paths = copy.prepare(QStringLiteral(
                "SELECT avatar_path FROM characters WHERE avatar_path IS NOT NULL UNION "
                "SELECT avatar_path FROM personas WHERE avatar_path IS NOT NULL"));
            while (paths.step()) {
                const QString path = paths.text(0);
                const QFileInfo source(path);
                if (path.isEmpty() || !source.isFile())
                    continue;
                QDir().mkpath(QDir(folder).filePath(avatarsName));
                QString name = source.fileName();
                // Pictures from different folders may share a file name: three called "face.png"
                // are stored as "face.png", "1_face.png" and "2_face.png". The manifest pairs each
                // stored name with its original path, which restoreFiles needs to put it back.
                for (int n = 1; usedNames.contains(name); ++n)
                    name = QStringLiteral("%1_%2").arg(n).arg(source.fileName());
                usedNames.insert(name);
                if (!QFile::copy(
                        path, QDir(folder).filePath(avatarsName + QLatin1Char('/') + name)))
                    fail(QStringLiteral("Cannot copy the avatar %1").arg(path));
                avatars.append(QJsonObject {
                    { QStringLiteral("path"), path }, { QStringLiteral("file"), name } });
            }
        }
        syncPath(copyPath);
        // Measured before the manifest is written, so the manifest's own size is not included.
        info.sizeBytes = folderSize(folder);

        const QJsonObject manifest { { QStringLiteral("id"), info.id },
            { QStringLiteral("createdAt"), info.createdAt.toString(Qt::ISODateWithMs) },
            { QStringLiteral("reason"), info.reason },
            { QStringLiteral("sizeBytes"), info.sizeBytes },
            { QStringLiteral("characters"), info.characterCount },
            { QStringLiteral("chats"), info.chatCount }, { QStringLiteral("avatars"), avatars } };
        // This makes the snapshot valid, so everything it describes has to be in place before it.
        writeDurably(QDir(folder).filePath(manifestName), QJsonDocument(manifest).toJson());
    } catch (...) {
        QDir(folder).removeRecursively();
        throw;
    }
    logger.info(QStringLiteral("Took snapshot %1 (%2)").arg(info.id, reason));
    return info;
}

QCoro::Task<SnapshotInfo> SnapshotStore::takeOn(AppDatabase& database, QString reason) const
{
    // The coroutine works on its own copy because this object may be gone by the time the database
    // has run the job.
    const SnapshotStore store = *this;
    auto body = [store, reason](Connection& connection) { return store.take(connection, reason); };
    const SnapshotInfo info = co_await database.run(body);
    store.prune();
    co_return info;
}

// Does not prune, unlike takeOn: the new snapshot could otherwise push out the very one about to
// be restored. finishRestore prunes afterwards.
QCoro::Task<SnapshotInfo> SnapshotStore::takeBeforeRestore(AppDatabase& database) const
{
    const SnapshotStore store = *this;
    auto body = [store](Connection& connection) {
        return store.take(connection, QStringLiteral("Before restore"));
    };
    co_return co_await database.run(body);
}

// Keeps the union of two sets: the newest keepLatest snapshots, and the newest one of each recent
// calendar week. A snapshot in both is listed once.
QStringList SnapshotStore::retained(const QList<SnapshotInfo>& newestFirst, const QDateTime& now)
{
    QStringList kept;
    for (int i = 0; i < newestFirst.size() && i < keepLatest; ++i)
        kept.append(newestFirst.at(i).id);
    // Calendar weeks (Monday to Sunday, UTC), so the snapshot kept for a week stays the same
    // one as time goes on.
    const auto weekOf = [](const QDateTime& at) {
        const QDate day = at.toUTC().date();
        // dayOfWeek is 1 for Monday to 7 for Sunday, so a Wednesday goes back 2 days and a Sunday
        // 6, both to the Monday of their week.
        return day.addDays(1 - day.dayOfWeek());
    };
    const QDate thisWeek = weekOf(now);
    QSet<QDate> weeksKept;
    for (const SnapshotInfo& snapshot : newestFirst) {
        const QDate week = weekOf(snapshot.createdAt);
        // Both dates are Mondays, so the distance is a multiple of 7. If keepWeeks were 4, a week
        // 21 days back would pass and one 28 days back would not, which makes four weeks with the
        // current one. Since the list runs newest first, the first snapshot met in a week is its
        // newest.
        if (week.daysTo(thisWeek) >= keepWeeks * 7 || weeksKept.contains(week))
            continue;
        weeksKept.insert(week);
        if (!kept.contains(snapshot.id))
            kept.append(snapshot.id);
    }
    return kept;
}

void SnapshotStore::prune(const QDateTime& now, const QStringList& spared) const
{
    const QList<SnapshotInfo> all = list();
    QStringList kept = retained(all, now) + spared;
    // A snapshot waiting to be restored must outlive any pruning until then, whatever its age.
    if (const auto pending = pendingRestore())
        kept.append(*pending);
    for (const SnapshotInfo& snapshot : all) {
        if (kept.contains(snapshot.id))
            continue;
        // Removed while holding it, so a restore cannot take it up meanwhile.
        const auto lock = lockFile(lockOf(snapshot.id));
        if (!lock->tryLock(0)) {
            logger.info(QStringLiteral("Kept snapshot %1: it is in use").arg(snapshot.id));
            continue;
        }
        QDir(folderOf(snapshot.id)).removeRecursively();
        logger.info(QStringLiteral("Removed snapshot %1").arg(snapshot.id));
    }
    removeUnfinished();
}

// Relies on take getting its hold before it makes the folder: a free lock then means that nobody
// is still writing.
void SnapshotStore::removeUnfinished() const
{
    const QDir directory(m_directory);
    // Folders without a manifest, and holds whose folder is gone (a writer killed before it
    // made one).
    QStringList names;
    for (const QString& name : directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!readManifest(folderOf(name)))
            names.append(name);
    }
    for (const QString& file :
        directory.entryList({ QLatin1Char('*') + lockSuffix }, QDir::Files)) {
        const QString name = file.chopped(lockSuffix.size());
        if (!directory.exists(name))
            names.append(name);
    }
    for (const QString& name : std::as_const(names)) {
        // A live writer holds its snapshot until the manifest is written.
        const auto lock = lockFile(lockOf(name));
        // For a left-over lock file without a folder, taking the lock and letting it go is the
        // whole clean-up, as QLockFile deletes the file on release.
        if (!lock->tryLock(0))
            continue;
        if (directory.exists(name)) {
            QDir(folderOf(name)).removeRecursively();
            logger.info(QStringLiteral("Removed unfinished snapshot %1").arg(name));
        }
    }
}

// Call it with no connection open on the database: one opened earlier would go on using the
// replaced file. Every step copies out of the snapshot and leaves it unchanged, so an interrupted
// restore can be run again from the start.
void SnapshotStore::restoreFiles(const QString& id) const
{
    if (!find(id))
        fail(QStringLiteral("No snapshot %1").arg(id));
    const QDir folder(folderOf(id));
    QFile manifestFile(folder.filePath(manifestName));
    manifestFile.open(QIODevice::ReadOnly);
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();

    // A log left beside the file belongs to the old database and must never be applied to the
    // restored one, even one a killed writer left. It goes only once the copy is on the disk,
    // so a copy that fails leaves the old database whole with its log.
    const QString staged = stageCopy(folder.filePath(databaseName), m_databasePath);
    for (const char* suffix : { "-wal", "-shm" }) {
        const QString log = m_databasePath + QLatin1String(suffix);
        if (QFile::exists(log) && !QFile::remove(log)) {
            QFile::remove(staged);
            fail(QStringLiteral("Cannot remove %1").arg(log));
        }
    }
    renameOver(staged, m_databasePath);
    syncPath(QFileInfo(m_databasePath).absolutePath());

    // Avatars go back to the paths the restored rows name; files the current library added
    // stay (they are in the snapshot taken before the restore).
    const QJsonArray avatars = manifest.value(QLatin1String("avatars")).toArray();
    for (const QJsonValue& value : avatars) {
        const QJsonObject avatar = value.toObject();
        const QString target = avatar.value(QLatin1String("path")).toString();
        const QString source
            = folder.filePath(avatarsName + QLatin1Char('/') + avatar.value("file").toString());
        if (target.isEmpty())
            continue;
        // The folder a picture came from may have been deleted since the snapshot was taken.
        QDir().mkpath(QFileInfo(target).absolutePath());
        replaceFile(source, target);
    }
    logger.info(QStringLiteral("Restored snapshot %1").arg(id));
}

// The marker goes only if it names this snapshot; one for another restore stays. With the marker
// gone, prune no longer protects the snapshot by itself, so the id is passed as spared.
void SnapshotStore::finishRestore(const QString& id) const
{
    if (pendingRestore() == id)
        QFile::remove(QDir(m_directory).filePath(pendingName));
    prune(QDateTime::currentDateTimeUtc(), { id });
}

// An empty marker gives an empty id, not nullopt. find rejects that id, so applyPendingRestore
// treats it as a failed restore and drops the marker.
std::optional<QString> SnapshotStore::pendingRestore() const
{
    QFile marker(QDir(m_directory).filePath(pendingName));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(marker.readAll()).trimmed();
}

// Replaces any earlier request, as there is one marker for the whole store. The id is not checked
// here but when the restore is applied.
void SnapshotStore::setPendingRestore(const QString& id) const
{
    QDir().mkpath(m_directory);
    writeDurably(QDir(m_directory).filePath(pendingName), id.toUtf8());
}

// Returns the id only when the restore went through; nullopt means either nothing was pending or
// it failed. The marker stays until restoreFiles has ended, so a crash midway leads to a full
// repeat on the next call.
std::optional<QString> SnapshotStore::applyPendingRestore() const
{
    const auto id = pendingRestore();
    if (!id)
        return std::nullopt;
    try {
        restoreFiles(*id);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Restoring snapshot %1 failed").arg(*id), error);
        // Dropped after a failure, or each later call would try the same restore again.
        QFile::remove(QDir(m_directory).filePath(pendingName));
        return std::nullopt;
    }
    finishRestore(*id);
    return id;
}
