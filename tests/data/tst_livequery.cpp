/*
 * Tests live queries, which run a function on the database, keep its latest value or error, and
 * run again after a write to one of the tables they name. Each test opens a fresh database file,
 * creates a query with watch(), and writes through the connection to see whether it reacts.
 * Results arrive while the event loop runs, so the tests wait with QTRY macros or qWait() before
 * they check.
 */
#include "core/errors/stateerror.h"
#include "data/database/livequery.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

qint64 characterCount(Connection& connection)
{
    return TestDatabase::count(connection, QStringLiteral("characters"));
}

} // namespace

class TestLiveQuery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void followsWritesToItsTables();
    void failsAndRecovers();
    void destroyedWhileRunningIsNeverCalledBack();
    void mappedQueryConverts();

private:
    void insertCharacter();

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<AppDatabase> m_db;
};

void TestLiveQuery::init()
{
    m_db = std::make_unique<AppDatabase>(
        m_dir.filePath(QStringLiteral("live-%1.db").arg(++m_files)));
}

void TestLiveQuery::cleanup()
{
    // A query is a local variable of its test, so it is already gone when the database closes
    // here.
    m_db.reset();
}

void TestLiveQuery::insertCharacter()
{
    TestDatabase::runNow(*m_db, [](Connection& c) {
        c.execute(
            QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                           "VALUES ('A', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z')"));
    });
}

void TestLiveQuery::followsWritesToItsTables()
{
    auto query = watch<qint64>(*m_db, { QStringLiteral("characters") }, &characterCount);
    QSignalSpy changed(query.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(query->value(), 0);

    insertCharacter();
    QTRY_COMPARE(query->value(), 1);
    QCOMPARE(changed.count(), 2);

    // A write elsewhere does not re-run it.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO settings (key, value, updated_at) VALUES ('k', '1', "
                                 "'2025-01-01T00:00:00.000Z')"));
    });
    // There is no signal to wait for, so a fixed pause gives an unwanted run time to show itself.
    QTest::qWait(50);
    QCOMPARE(changed.count(), 2);

    // A burst of writes ends in the final value, without a run per write being required.
    for (int i = 0; i < 10; ++i)
        insertCharacter();
    QTRY_COMPARE(query->value(), 11);
    // Two signals came before the burst and ten writes can add at most ten, hence 12. Fewer is
    // fine, as runs may be merged.
    QVERIFY(changed.count() <= 12);
}

void TestLiveQuery::failsAndRecovers()
{
    auto query = watch<QString>(*m_db, { QStringLiteral("characters") }, [](Connection& c) {
        const QVariant name
            = c.selectValue(QStringLiteral("SELECT name FROM characters WHERE id = 1"));
        // A missing row gives an invalid QVariant. The exception becomes the failed signal, and
        // the query stays alive for later writes.
        if (!name.isValid())
            throw StateError(QStringLiteral("No element"));
        return name.toString();
    });
    QSignalSpy failed(query.get(), &LiveQueryBase::failed);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("Bad state: No element"));
    QVERIFY(!query->hasValue());

    insertCharacter();
    QTRY_VERIFY(query->hasValue());
    QCOMPARE(query->value(), QStringLiteral("A"));
    // A successful run also clears the stored error.
    QVERIFY(!query->error());
}

void TestLiveQuery::destroyedWhileRunningIsNeverCalledBack()
{
    bool ran = false;
    auto query = watch<qint64>(*m_db, { QStringLiteral("characters") }, [&ran](Connection& c) {
        ran = true;
        // Keeps the function busy long enough for the query to be destroyed while it is still
        // running.
        QThread::msleep(50);
        return characterCount(c);
    });
    QTRY_VERIFY(ran);
    query.reset(); // its result is still on the worker
    insertCharacter(); // let the worker finish and the event loop deliver
    QTest::qWait(100);
}

void TestLiveQuery::mappedQueryConverts()
{
    int sourceRuns = 0;
    auto source
        = watch<qint64>(*m_db, { QStringLiteral("characters") }, [&sourceRuns](Connection& c) {
              ++sourceRuns;
              return characterCount(c);
          });
    // The mapped query takes ownership of the source and converts its value: one character gives 1
    // * 10, so "10".
    auto text
        = mapWatch(std::move(source), [](qint64 count) { return QString::number(count * 10); });
    QTRY_VERIFY(text->hasValue());
    QCOMPARE(text->value(), QStringLiteral("0"));
    insertCharacter();
    QTRY_COMPARE(text->value(), QStringLiteral("10"));
    // One run for the first value and one after the insert; a source that also ran on its own
    // would count more.
    QCOMPARE(sourceRuns, 2); // the source's body ran only inside the mapped query
}

QTEST_GUILESS_MAIN(TestLiveQuery)
#include "tst_livequery.moc"
