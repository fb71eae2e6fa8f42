/*
 * Exercises snapshots of a library database and restoring them, against real SQLite files in a
 * temporary folder. Each test starts from a small seeded library, takes snapshots through
 * SnapshotStore, then damages, reopens or crowds that library and compares what is on disk with
 * the seed. A restore here follows a fixed order: the AppDatabase is closed, the store puts the
 * files back, and a fresh connection reads the result. Some tests need a second writer, either a
 * thread with its own connection or a separate process that can be killed midway. The retention
 * rules are also tested alone, on made-up ages and a fixed date.
 */
#include "core/utils/blockingwait.h"
#include "core/utils/classifyerror.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/schema.h"
#include "data/database/transaction.h"
#include "data/snapshots/snapshotstore.h"
#include "oldschema.h"
#include "testdatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/mount.h>
#include <thread>

using BlockingWait::wait;

namespace {

// The parts of a library the tests compare, as plain lists, so that a failed comparison shows the
// differing text rather than a row count.
struct Library {
    QStringList characters;
    QStringList chats;
    QStringList messages;
    QStringList settings;
};

// Takes only the first column of each row, in the order the query gives, so a caller that compares
// lists has to put an ORDER BY in its SQL.
QStringList column(Connection& connection, const QString& sql)
{
    QStringList values;
    Statement statement = connection.prepare(sql);
    while (statement.step())
        values.append(statement.text(0));
    return values;
}

// Reads through a connection of its own, so it works once m_db is closed and sees what is in the
// file rather than anything the app's database object holds. The fixed sort orders let the lists
// be compared as they are.
Library read(const QString& path)
{
    Connection connection(path);
    connection.ensureOpen();
    return { column(connection, QStringLiteral("SELECT name FROM characters ORDER BY id")),
        column(connection, QStringLiteral("SELECT title FROM chats ORDER BY id")),
        column(connection, QStringLiteral("SELECT content FROM messages ORDER BY id")),
        column(connection, QStringLiteral("SELECT key FROM settings ORDER BY key")) };
}

// Creates missing parent folders first, which lets a test name a file in a snapshot folder that
// does not exist yet. An existing file is overwritten. A failed QVERIFY returns from this helper
// only, and the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that is missing or can't be opened reads as empty, the same as a file with no bytes in
// it.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Copies of the library and putting one back, on real files.
class TestSnapshots : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each data
    // row, so no test sees the rows or snapshots of another.
    void init();
    void cleanup();

    void restoresTheLibrary();
    void copyIsConsistentWhileWritesGoOn();
    void unfinishedSnapshotsAreNotListed();
    void pendingRestoreIsAppliedOnce();
    void retentionSparesTheSnapshotInUse_data();
    void retentionSparesTheSnapshotInUse();
    void restoreDropsAStaleLog();
    void killedSnapshotIsRemovedAtTheNextStart();
    void upgradeKeepsTheOldFile_data();
    void upgradeKeepsTheOldFile();
    void retention_data();
    void retention();
    void fullDiskSaysSo();

private:
    void exec(const QString& sql, const QVariantList& arguments = {});
    // The crash writer on the library, once it printed its first line (it runs on until
    // killed).
    void startWriter(QProcess& writer, const QString& mode);

    // Declared before m_db so that the database is destroyed first even without cleanup(): members
    // go in reverse order of declaration.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<AppDatabase> m_db;
};

// Seeds one character, one chat and two messages. The ids are relied on: the rows go into a new
// file, so the character and the chat are both id 1, which the later inserts name directly, and
// the messages are 1 and 2. Both messages have sort_order 0, so the tests order them by id.
void TestSnapshots::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("loomwell.db"));
    m_db = std::make_unique<AppDatabase>(m_path);
    exec(QStringLiteral("INSERT INTO characters (name, avatar_path, created_at, imported_at) "
                        "VALUES ('Maren', ?, 0, 0)"),
        { m_dir->filePath(QStringLiteral("avatars/maren.png")) });
    writeFile(m_dir->filePath(QStringLiteral("avatars/maren.png")), "maren's face");
    exec(QStringLiteral("INSERT INTO chats (character_id, title, created_at, updated_at) "
                        "VALUES (1, 'Harbour', 0, 0)"));
    for (const char* text : { "The tide is out.", "Then we walk." }) {
        exec(QStringLiteral("INSERT INTO messages (chat_id, role, content, sort_order, "
                            "created_at) VALUES (1, 'user', ?, 0, 0)"),
            { QString::fromUtf8(text) });
    }
}

// The database goes before the folder, so its files are no longer open when QTemporaryDir deletes
// them.
void TestSnapshots::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

// Blocks until the statement has run, so the next line of a test can rely on its effect. The
// lambda holds its own copies of the SQL and arguments and does not depend on references to the
// caller's.
void TestSnapshots::exec(const QString& sql, const QVariantList& arguments)
{
    auto body = [sql, arguments](Connection& connection) { connection.execute(sql, arguments); };
    wait(m_db->run(body));
}

void TestSnapshots::restoresTheLibrary()
{
    // A key kept among the settings by some older build must not travel into a copy.
    exec(QStringLiteral("INSERT INTO settings (key, value, updated_at) VALUES "
                        "('api_key', '\"sk-secret\"', 0), ('theme_id', '\"hanami\"', 0)"));
    const SnapshotStore store(m_path);
    const SnapshotInfo taken = wait(store.takeOn(*m_db, QStringLiteral("By hand")));
    QCOMPARE(taken.characterCount, 1);
    QCOMPARE(taken.chatCount, 1);
    // Searches the raw bytes rather than running a query: SQLite can leave the text of a deleted
    // row in free space inside the file, where no SELECT would show it.
    QVERIFY(
        !readFile(m_dir->filePath("snapshots/" + taken.id + "/loomwell.db")).contains("sk-secret"));

    // The mistake: a chat gone, a message rewritten, a new character, an avatar removed.
    exec(QStringLiteral("UPDATE messages SET content = 'Changed.' WHERE id = 2"));
    exec(QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                        "VALUES ('Juno', 0, 0)"));
    exec(QStringLiteral("DELETE FROM chats"));
    QFile::remove(m_dir->filePath(QStringLiteral("avatars/maren.png")));
    // Closed before the restore, which replaces the file this database has open.
    m_db->close();

    store.restoreFiles(taken.id);

    const Library restored = read(m_path);
    QCOMPARE(restored.characters, QStringList { "Maren" });
    QCOMPARE(restored.chats, QStringList { "Harbour" });
    QCOMPARE(restored.messages, (QStringList { "The tide is out.", "Then we walk." }));
    // Only theme_id comes back: api_key was in the library when the snapshot was taken but was
    // left out of the copy.
    QCOMPARE(restored.settings, QStringList { "theme_id" });
    QCOMPARE(
        readFile(m_dir->filePath(QStringLiteral("avatars/maren.png"))), QByteArray("maren's face"));
    // The restored file opens in the app as it is.
    AppDatabase reopened(m_path);
    wait(reopened.open());
}

void TestSnapshots::copyIsConsistentWhileWritesGoOn()
{
    wait(m_db->open());
    // Another connection writes in transactions that keep the chat's message count equal to its
    // messages; a copy that caught half a transaction would show a mismatch.
    std::atomic<bool> stop = false;
    std::atomic<int> commits = 0;
    std::thread writer([this, &stop, &commits] {
        Connection connection(m_path);
        connection.ensureOpen();
        while (!stop) {
            Transaction transaction(connection);
            // Each transaction adds 20 messages to the two seeded ones and then recounts, so the
            // committed totals run 22, 42, 62 and so on. Between the first insert and the update
            // the stored count is behind, and that is the state a copy must not catch.
            for (int i = 0; i < 20; ++i) {
                connection.execute(QStringLiteral("INSERT INTO messages (chat_id, role, content, "
                                                  "sort_order, created_at) VALUES "
                                                  "(1, 'assistant', 'more', 0, 0)"),
                    {});
            }
            connection.execute(QStringLiteral("UPDATE chats SET message_count = "
                                              "(SELECT count(*) FROM messages WHERE chat_id = 1)"),
                {});
            transaction.commit();
            ++commits;
        }
    });
    // Runs twice on the normal path, once by hand and once from the guard, hence the joinable()
    // check. The guard matters when a check fails: QVERIFY and QCOMPARE return at once, and
    // destroying a std::thread that was not joined ends the whole program.
    const auto finish = [&] {
        stop = true;
        if (writer.joinable())
            writer.join();
    };
    const auto finishOnFailure = qScopeGuard(finish);
    // Waits for the first commit, so that the writer is known to be running before the first
    // snapshot is taken.
    QTRY_VERIFY(commits > 0);
    const SnapshotStore store(m_path);
    QStringList ids;
    for (int i = 0; i < 4; ++i) {
        const SnapshotInfo taken = wait(store.takeOn(*m_db, QStringLiteral("test")));
        ids.append(taken.id);
    }
    // Read before finish(), because the writer completes the transaction it is in after stop is
    // set, and that commit should not count as one made beside the snapshots.
    const int committed = commits;
    finish();
    QVERIFY2(committed > 1, "the writer never ran beside the snapshots");

    for (const QString& id : ids) {
        Connection copy(m_dir->filePath("snapshots/" + id + "/loomwell.db"));
        copy.ensureOpen();
        QCOMPARE(copy.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(),
            QStringLiteral("ok"));
        const qint64 stored
            = copy.selectValue(QStringLiteral("SELECT message_count FROM chats")).toLongLong();
        // More than the two seeded messages, so the copy holds at least one of the writer's
        // transactions. Without this, a copy from before the writer began would agree with itself
        // and prove nothing.
        QVERIFY(stored > 2);
        QCOMPARE(TestDatabase::count(copy, QStringLiteral("messages")), stored);
    }
}

void TestSnapshots::unfinishedSnapshotsAreNotListed()
{
    const SnapshotStore store(m_path);
    const SnapshotInfo taken = wait(store.takeOn(*m_db, QStringLiteral("By hand")));
    const QDir snapshots(store.directory());
    // Killed before the manifest, killed while writing it, and a manifest of another folder.
    writeFile(snapshots.filePath(QStringLiteral("2026-01-01T00-00-00Z-aaaaaa/loomwell.db")),
        readFile(snapshots.filePath(taken.id + "/loomwell.db")));
    writeFile(snapshots.filePath(QStringLiteral("2026-01-02T00-00-00Z-bbbbbb/loomwell.db")), "");
    writeFile(snapshots.filePath(QStringLiteral("2026-01-03T00-00-00Z-cccccc/manifest.json.tmp")),
        readFile(snapshots.filePath(taken.id + "/manifest.json")));
    // This manifest is complete and valid, but the id in it is that of the real snapshot and not
    // of the folder it lies in.
    writeFile(snapshots.filePath(QStringLiteral("2026-01-04T00-00-00Z-dddddd/manifest.json")),
        readFile(snapshots.filePath(taken.id + "/manifest.json")));

    QCOMPARE(store.list().size(), 1);
    QCOMPARE(store.list().first().id, taken.id);
    QVERIFY(!store.find(QStringLiteral("2026-01-03T00-00-00Z-cccccc")));

    // Pruning gets a time one hour ahead of the clock. The folders are then counted on disk, not
    // through list(), which would hide an unfinished one that was still there.
    store.prune(QDateTime::currentDateTimeUtc().addSecs(3600));
    QCOMPARE(snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { taken.id });
}

void TestSnapshots::pendingRestoreIsAppliedOnce()
{
    const SnapshotStore store(m_path);
    const SnapshotInfo taken = wait(store.takeOn(*m_db, QStringLiteral("By hand")));
    exec(QStringLiteral("DELETE FROM chats"));
    m_db->close();

    // Only records which snapshot to restore. applyPendingRestore() does the work and returns the
    // id, and the second call returns nothing, so a restore can't repeat at each start and undo
    // later changes.
    store.setPendingRestore(taken.id);
    QCOMPARE(store.applyPendingRestore(), std::optional<QString>(taken.id));
    QCOMPARE(read(m_path).chats, QStringList { "Harbour" });
    QCOMPARE(store.applyPendingRestore(), std::nullopt);
}

// Returns once the child has printed a full line, which the callers take as the sign that it has
// reached the state they want to interrupt. The child's error output goes straight to the test's
// own, while standard output is kept for reading here.
void TestSnapshots::startWriter(QProcess& writer, const QString& mode)
{
    writer.setProgram(QStringLiteral(LOOMWELL_CRASHWRITER));
    writer.setArguments({ m_path, mode });
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start();
    QVERIFY(writer.waitForStarted());
    QDeadlineTimer deadline(20000);
    // One wait may end with only part of a line, so this loops until a whole line is there, the
    // child has ended or the 20 seconds shared by all the waits are used up.
    while (!writer.canReadLine() && writer.state() == QProcess::Running && !deadline.hasExpired())
        writer.waitForReadyRead(int(deadline.remainingTime()));
    QVERIFY2(writer.canReadLine(), "the writer printed nothing");
}

void TestSnapshots::retentionSparesTheSnapshotInUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("held by a restore") << "held";
    QTest::newRow("named by a pending restore") << "pending";
    QTest::newRow("restored") << "restored";
}

// Ten snapshots in one week; the next one is a snapshot too many, and retention would drop the
// oldest, unless that is the one a restore uses.
void TestSnapshots::retentionSparesTheSnapshotInUse()
{
    // The three rows protect the oldest snapshot in different ways but share the checks at the
    // end.
    QFETCH(QString, use);
    const SnapshotStore store(m_path);
    for (int i = 0; i < 10; ++i) {
        exec(QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                            "VALUES (?, 0, 0)"),
            { QStringLiteral("C%1").arg(i) });
        wait(store.takeOn(*m_db, QStringLiteral("By hand")));
    }
    QCOMPARE(store.list().size(), 10);
    // The list is newest first, so the last entry is the oldest. It was taken just after C0 was
    // added, which is why restoring it later gives Maren and C0 and none of C1 to C9.
    const QString oldest = store.list().last().id;

    if (use == QLatin1String("held")) {
        // The hold lasts as long as this variable, so it must still be in scope while the next
        // snapshot is taken.
        const SnapshotHold restoring = store.hold(oldest);
        wait(store.takeOn(*m_db, QStringLiteral("Daily")));
    } else if (use == QLatin1String("pending")) {
        store.setPendingRestore(oldest);
        wait(store.takeOn(*m_db, QStringLiteral("Daily")));
    } else {
        // As the app restores: the library is saved on the screen, restored once it is closed.
        {
            // The pending restore is set while the hold is still alive, so there is no moment
            // between the two at which the oldest snapshot is unprotected.
            const SnapshotHold restoring = store.hold(oldest);
            wait(store.takeBeforeRestore(*m_db));
            store.setPendingRestore(oldest);
        }
        m_db->close();
        store.restoreFiles(oldest);
        // Also ends the pending state: applyPendingRestore() then finds nothing to do, as checked
        // below.
        store.finishRestore(oldest);
        QCOMPARE(read(m_path).characters, (QStringList { "Maren", "C0" }));
        QCOMPARE(store.applyPendingRestore(), std::nullopt);
    }
    const QList<SnapshotInfo> kept = store.list();
    // The ten newest plus the spared one. Had retention dropped the oldest, there would be 10.
    QCOMPARE(kept.size(), 11);
    QCOMPARE(kept.last().id, oldest);
}

void TestSnapshots::restoreDropsAStaleLog()
{
    const SnapshotStore store(m_path);
    const SnapshotInfo taken = wait(store.takeOn(*m_db, QStringLiteral("By hand")));
    m_db->close();
    // A writer killed with its log beside the file: committed writes the file has not taken in.
    QProcess writer;
    startWriter(writer, QStringLiteral("1"));
    writer.kill();
    QVERIFY(writer.waitForFinished());
    // Makes sure the case is real: with an empty log there would be nothing stale to drop, and the
    // test would pass without testing it.
    QVERIFY(QFileInfo(m_path + QStringLiteral("-wal")).size() > 0);

    store.restoreFiles(taken.id);

    // Checked before a connection is opened, since SQLite may create both files again when it
    // opens a database in WAL mode. A log left from the old library could be replayed into the
    // restored file on opening, bringing back its writes or damaging the file.
    QVERIFY(!QFile::exists(m_path + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(m_path + QStringLiteral("-shm")));
    Connection restored(m_path);
    restored.ensureOpen();
    QCOMPARE(restored.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(),
        QStringLiteral("ok"));
    const Library library = read(m_path);
    QCOMPARE(library.characters, QStringList { "Maren" });
    QCOMPARE(library.messages, (QStringList { "The tide is out.", "Then we walk." }));
    QCOMPARE(library.settings, QStringList {});
}

// The same unfinished folder is cleaned up twice, first with its writer alive and then with it
// dead, so the only thing that differs is whether the process still runs.
void TestSnapshots::killedSnapshotIsRemovedAtTheNextStart()
{
    const SnapshotStore store(m_path);
    const QDir snapshots(store.directory());
    QProcess writer;
    startWriter(writer, QStringLiteral("snapshot"));
    const QStringList written = snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(written.size(), 1);

    // Another process still writing it (the command line beside the app): left alone.
    store.removeUnfinished();
    QCOMPARE(snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot), written);

    writer.kill();
    // kill() only asks for the end of the process. The wait ensures it is really gone before the
    // store decides whether the folder still has a writer.
    QVERIFY(writer.waitForFinished());
    store.removeUnfinished();
    // Lists files as well as folders, so anything left beside the snapshot folder would fail the
    // test too.
    QCOMPARE(snapshots.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {});
}

void TestSnapshots::upgradeKeepsTheOldFile_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("kept");
    QTest::newRow("older version") << 1 << true;
    QTest::newRow("new file") << 0 << false;
    QTest::newRow("current version") << int(Schema::currentVersion) << false;
}

// Prepares a file at the row's version, or none for version 0, then opens it as usual and looks
// for a snapshot. Only a file that needs upgrading should get one. The library has a subfolder of
// its own, which keeps its snapshots apart from those of m_db.
void TestSnapshots::upgradeKeepsTheOldFile()
{
    QFETCH(int, version);
    QFETCH(bool, kept);
    const QString path = m_dir->filePath(QStringLiteral("old/loomwell.db"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (version == int(Schema::currentVersion)) {
        TestDatabase::open(path);
    } else if (version > 0) {
        Connection old(path);
        old.ensureOpen();
        OldSchema::create(old, version);
    }
    TestDatabase::open(path);

    const QList<SnapshotInfo> snapshots = SnapshotStore(path).list();
    QCOMPARE(!snapshots.isEmpty(), kept);
    if (kept) {
        Connection copy(m_dir->filePath("old/snapshots/" + snapshots.first().id + "/loomwell.db"));
        copy.ensureOpen();
        // The copy still has the old version number, so it was taken before the upgrade changed
        // the file.
        QCOMPARE(copy.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), version);
    }
}

// Each row gives the ages that exist and the ages that should survive, both from newest to oldest.
// Two rules show in them: the ten newest stay, and beyond those the newest of each week, back to
// eight weeks.
void TestSnapshots::retention_data()
{
    // Ages in hours before Wednesday 2026-12-16 12:00 UTC (the week began on Monday the 14th).
    QTest::addColumn<QList<int>>("ages");
    QTest::addColumn<QList<int>>("kept");

    QTest::newRow("fewer than ten") << QList<int> { 0, 5, 30 } << QList<int> { 0, 5, 30 };
    // Ages 10 and 11 go: they are past the ten newest, and their week already has newer snapshots.
    QTest::newRow("the last ten of one day") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }
                                             << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // Ages 0, 24, up to 696 hours. The ten newest reach 216. After that, 240 is Sunday 6 December,
    // 408 is Sunday 29 November and 576 is Sunday 22 November, each the newest of its week.
    QList<int> daily;
    for (int day = 0; day < 30; ++day)
        daily.append(day * 24);
    // Days 10 to 16 ago fall in the week of 30 November, 17 to 23 in that of 23 November...
    QTest::newRow("daily for a month")
        << daily << QList<int> { 0, 24, 48, 72, 96, 120, 144, 168, 192, 216, 240, 408, 576 };
    // The snapshot of 30 days ago stays as the only one of its week. Those of 60 and 100 days ago
    // are alone in their weeks too, but eight weeks are 56 days.
    QTest::newRow("nothing past eight weeks") << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
        30 * 24, 60 * 24, 100 * 24 } << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 30 * 24 };
}

// Needs no files: retained() works on a list and a given time, so the fixed date makes the week
// boundaries the same on any day the test runs. The age in hours serves as the id, which lets the
// result be read back as ages.
void TestSnapshots::retention()
{
    QFETCH(QList<int>, ages);
    QFETCH(QList<int>, kept);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    QList<SnapshotInfo> newestFirst;
    for (int age : ages)
        newestFirst.append({ QString::number(age), now.addSecs(-3600LL * age), {}, 0, 0, 0 });
    QStringList expected;
    for (int age : kept)
        expected.append(QString::number(age));
    QStringList actual = SnapshotStore::retained(newestFirst, now);
    // Sorted as numbers, because as text "10" would come before "2". The order in which retained()
    // returns the ids is thus not part of the test.
    std::sort(actual.begin(), actual.end(), [](auto& a, auto& b) { return a.toInt() < b.toInt(); });
    QCOMPARE(actual, expected);
}

// A snapshot that does not fit on the disk says so, leaves no half snapshot behind, and the
// library stays as it was. The disk is a small memory file system of its own, where the test
// may mount one.
void TestSnapshots::fullDiskSaysSo()
{
    QTemporaryDir mountPoint;
    const QByteArray point = QFile::encodeName(mountPoint.path());
    // Mounting needs privileges that an ordinary user often lacks, so a failure skips the test
    // rather than failing it.
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=2m") != 0)
        QSKIP("cannot mount a small file system here");
    // Declared after mountPoint and before the database, so on an early return the database is
    // closed first, then the disk is unmounted, and last the folder is removed. A file system with
    // open files can't be unmounted this way.
    const auto unmount = qScopeGuard([&point] { ::umount(point.constData()); });
    const QString path = QDir(mountPoint.path()).filePath(QStringLiteral("loomwell.db"));
    auto database = std::make_unique<AppDatabase>(path);
    auto insert = [](Connection& c) {
        // The 400,000 characters make the library larger than the 256 KiB freed below, so its copy
        // can't fit.
        c.execute(QStringLiteral("INSERT INTO characters (name, description, created_at, "
                                 "imported_at) VALUES ('Maren', ?, 0, 0)"),
            { QString(400000, QLatin1Char('x')) });
    };
    wait(database->run(insert));

    // What is left of the disk goes to another file, but for room enough for the small files
    // a snapshot begins with, not for a copy of the library.
    const QString reserve = QDir(mountPoint.path()).filePath(QStringLiteral("reserve"));
    writeFile(reserve, QByteArray(256 * 1024, 'r'));
    QFile filler(QDir(mountPoint.path()).filePath(QStringLiteral("filler")));
    // Unbuffered, so that each write reaches the file system and reports a full disk at once. With
    // a buffer, writes could seem to succeed after the space had run out.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) { }
    filler.close();
    // Gives back exactly the reserved 256 KiB (262,144 bytes), once the filler has taken the rest.
    QVERIFY(QFile::remove(reserve));

    const SnapshotStore store(path);
    try {
        wait(store.takeOn(*database, QStringLiteral("By hand")));
        QFAIL("the snapshot went through");
    } catch (const std::exception& error) {
        QCOMPARE(classifyError(error).message,
            QStringLiteral("Not enough disk space to save: free some space and try again."));
    }
    QVERIFY(store.list().isEmpty());
    auto count = [](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT count(*) FROM characters")).toLongLong();
    };
    // Runs through the same open database, which shows that it still works after the failed
    // snapshot and not just that the file survived.
    const qint64 characters = wait(database->run(count));

    QCOMPARE(characters, 1);
    // Closed by hand, before the guard unmounts the disk that holds its file.
    database.reset();
}

// Supplies main() with a QCoreApplication, so the tests need no display. The include below it is
// required because a class with Q_OBJECT is defined in a .cpp file, and its generated code must be
// compiled here.
QTEST_GUILESS_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
