/*
 * Checks how the app's database runs jobs on its worker thread, reports their errors, announces
 * changed tables and checkpoints its log. Each test gets a new file and a new AppDatabase; jobs
 * are lambdas handed to the worker, and the test thread usually blocks until the result is back.
 * Announcements are gathered by a signal spy, so where the spy is created or cleared decides which
 * writes it counts. The last test instead holds the worker inside a job with semaphores.
 */
#include "core/errors/databaseexception.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/transaction.h"
#include "testdatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

class TestAppDatabase : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensLazilyOnTheWorker();
    void jobsRunInOrder();
    void errorsReachTheCaller();
    void announcesCommittedWrites();
    void announcesNothingForReadsOrRollbacks();
    void announcesRowsReachedByADelete();
    void multiStatementWriteIsAllOrNothing();
    void closedDatabaseRefusesWork();
    void checkpointsBesideABusyWorker();

private:
    QSet<QString> written(QSignalSpy& spy) const;

    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_path;
    std::unique_ptr<AppDatabase> m_db;
};

// The counter keeps file names apart within the shared directory, for example
// "jobsRunInOrder-2.db", so no test sees another's rows.
void TestAppDatabase::init()
{
    m_path = m_dir.filePath(
        QStringLiteral("%1-%2.db").arg(QTest::currentTestFunction()).arg(++m_files));
    m_db = std::make_unique<AppDatabase>(m_path);
}

void TestAppDatabase::cleanup()
{
    m_db.reset();
}

// Merges the table sets of all signals the spy holds, so a caller interested in one write must
// clear the spy or create it just before.
QSet<QString> TestAppDatabase::written(QSignalSpy& spy) const
{
    QSet<QString> tables;
    for (const QList<QVariant>& arguments : spy)
        tables.unite(arguments.at(0).value<QSet<QString>>());
    return tables;
}

void TestAppDatabase::opensLazilyOnTheWorker()
{
    QVERIFY(!QFile::exists(m_path));
    // The job returns the thread it ran on, which is compared with the test's own. It is also the
    // first use of the database, so the file appears only now.
    QThread* worker = TestDatabase::runNow(*m_db, [](Connection& c) {
        c.selectValue(QStringLiteral("SELECT 1"));
        return QThread::currentThread();
    });
    QVERIFY(worker != QThread::currentThread());
    QVERIFY(QFile::exists(m_path));
    QCOMPARE(TestDatabase::runNow(*m_db,
                 [](Connection& c) {
                     return c.selectValue(QStringLiteral("PRAGMA user_version")).toInt();
                 }),
        6);
}

void TestAppDatabase::jobsRunInOrder()
{
    // Filled on the worker without a lock. That works because the test reads it only after waiting
    // for every task.
    QList<int> order;
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < 20; ++i) {
        auto insert = [i, &order](Connection& c) {
            c.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, '0')"),
                { QStringLiteral("k%1").arg(i) });
            order.append(i);
        };
        // All twenty jobs are handed over before the first wait; waiting inside this loop would
        // force the order and prove nothing.
        tasks.push_back(m_db->run(insert));
    }
    for (auto& task : tasks)
        wait(std::move(task));
    QList<int> expected;
    for (int i = 0; i < 20; ++i)
        expected << i;
    QCOMPARE(order, expected);
}

void TestAppDatabase::errorsReachTheCaller()
{
    try {
        TestDatabase::runNow(*m_db,
            [](Connection& c) { c.execute(QStringLiteral("INSERT INTO nowhere VALUES (1)")); });
        QFAIL("no error");
    } catch (const DatabaseException& error) {
        QVERIFY2(error.message().contains(QLatin1String("nowhere")), qPrintable(error.message()));
    }
    // The worker carries on after a failed job.
    QCOMPARE(TestDatabase::runNow(*m_db,
                 [](Connection& c) { return c.selectValue(QStringLiteral("SELECT 2")).toInt(); }),
        2);
}

void TestAppDatabase::announcesCommittedWrites()
{
    // Attached before open() so that a signal caused by creating the schema would be counted.
    QSignalSpy spy(m_db.get(), &AppDatabase::tablesChanged);
    wait(m_db->open());
    QCOMPARE(spy.count(), 0); // creating the schema is not a change anyone watches

    TestDatabase::runNow(*m_db, [](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO characters (name) VALUES ('A')"));
    });
    // Compared at once, without retrying: the signal must have arrived by the time runNow()
    // returns.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(written(spy), QSet<QString> { QStringLiteral("characters") });

    spy.clear();
    // Two writes in one transaction give one signal that names both tables.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        inTransaction(c, [&] {
            c.execute(QStringLiteral("INSERT INTO chats (character_id) VALUES (1)"));
            c.execute(QStringLiteral("UPDATE characters SET name = 'B'"));
        });
    });
    QCOMPARE(spy.count(), 1);
    QCOMPARE(
        written(spy), (QSet<QString> { QStringLiteral("chats"), QStringLiteral("characters") }));
}

void TestAppDatabase::announcesNothingForReadsOrRollbacks()
{
    wait(m_db->open());
    QSignalSpy spy(m_db.get(), &AppDatabase::tablesChanged);
    TestDatabase::runNow(
        *m_db, [](Connection& c) { c.selectValue(QStringLiteral("SELECT count(*) FROM chats")); });
    try {
        // The exception has to pass through inTransaction() and the worker back to this thread.
        // Had the insert been committed anyway, the spy would have seen a signal.
        TestDatabase::runNow(*m_db, [](Connection& c) {
            inTransaction(c, [&] {
                c.execute(QStringLiteral("INSERT INTO characters (name) VALUES ('A')"));
                throw std::runtime_error("changed my mind");
            });
        });
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(spy.count(), 0);
}

// Only characters and chats hold rows here, yet empty tables such as messages must be announced
// too: what counts is how far the delete's cascades can reach, not which rows were there. personas
// stays out because chats refer to it and not the other way round.
void TestAppDatabase::announcesRowsReachedByADelete()
{
    TestDatabase::runNow(*m_db, [](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO characters (name) VALUES ('A');"
                                 "INSERT INTO chats (character_id) VALUES (1);"));
    });
    // Created after the inserts, so it hears only the delete.
    QSignalSpy spy(m_db.get(), &AppDatabase::tablesChanged);
    TestDatabase::runNow(
        *m_db, [](Connection& c) { c.execute(QStringLiteral("DELETE FROM characters")); });
    const QSet<QString> tables = written(spy);
    for (const char* table : { "characters", "chats", "messages", "message_alternatives",
             "chat_summaries", "chat_tag_assignments", "lorebooks", "lorebook_entries",
             "chat_lorebook_links", "active_lorebook_entries" })
        QVERIFY2(tables.contains(QString::fromLatin1(table)), table);
    QVERIFY(!tables.contains(QStringLiteral("personas")));
}

void TestAppDatabase::multiStatementWriteIsAllOrNothing()
{
    // The second insert breaks a foreign key: the first one must not survive either.
    QVERIFY_THROWS_EXCEPTION(DatabaseException, TestDatabase::runNow(*m_db, [](Connection& c) {
        inTransaction(c, [&] {
            c.execute(QStringLiteral("INSERT INTO characters (name) VALUES ('A')"));
            c.execute(QStringLiteral("INSERT INTO chats (character_id) VALUES (42)"));
        });
    }));
    QCOMPARE(
        TestDatabase::runNow(*m_db,
            [](Connection& c) { return TestDatabase::count(c, QStringLiteral("characters")); }),
        0);
}

void TestAppDatabase::closedDatabaseRefusesWork()
{
    wait(m_db->open());
    m_db->close();
    QVERIFY(!QFile::exists(m_path + QStringLiteral("-wal"))); // closing checkpoints the log away
    // The job's body is empty, so the exception can come only from the refusal to run it.
    QVERIFY_THROWS_EXCEPTION(DatabaseException, TestDatabase::runNow(*m_db, [](Connection&) {}));
}

namespace {

// A coroutine keeps its reference parameters as references, so both the database and the flag must
// outlive it.
QCoro::Task<void> markWhenSettled(AppDatabase& database, bool& settled)
{
    co_await database.checkpointSettled();
    settled = true;
}

} // namespace

// The log is copied into the file while the worker is in the middle of a write of its own:
// a checkpoint never waits in the worker's queue.
void TestAppDatabase::checkpointsBesideABusyWorker()
{
    // A megabyte stays below the automatic threshold, so only the log holds it.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO characters (name) VALUES (?)"),
            { QString(1 << 20, QLatin1Char('x')) });
    });
    const qint64 sizeBefore = QFileInfo(m_path).size();
    QVERIFY(sizeBefore < (1 << 20));

    // The worker releases `entered` once its write is under way, then stays blocked on `release`
    // until the test lets it go.
    QSemaphore entered;
    QSemaphore release;
    bool busyDone = false;
    m_db->runDetached(
        m_db.get(),
        [&](Connection& c) {
            inTransaction(c, [&] {
                c.execute(QStringLiteral("INSERT INTO characters (name) VALUES ('B')"));
                entered.release();
                release.acquire();
            });
        },
        [&] { busyDone = true; });
    // From here on the worker sits inside an open transaction, with row 'B' written but not
    // committed.
    entered.acquire();
    auto unblock = qScopeGuard([&] { release.release(); }); // also when a check below fails

    m_db->checkpointInBackground();
    bool settled = false;
    auto marker = markWhenSettled(*m_db, settled);
    // The retry loop runs the event loop, which lets the awaiting coroutine resume on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(settled, 10000);
    // The file has grown past the 1,048,576 characters of the first row while the worker is still
    // blocked.
    QVERIFY(QFileInfo(m_path).size() > (1 << 20));

    // Without this the guard would release the semaphore a second time on leaving the test.
    unblock.dismiss();
    release.release();
    QTRY_VERIFY(busyDone);
    // The long row and 'B': the checkpoint did not disturb the open transaction.
    QCOMPARE(
        TestDatabase::runNow(*m_db,
            [](Connection& c) { return TestDatabase::count(c, QStringLiteral("characters")); }),
        2);
}

QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_appdatabase.moc"
