/*
 * Checks that a list model turns a new result into the row signals a view needs, and that it
 * follows a live database query. The first tests hand lists to the model directly and compare the
 * logged signals with the expected ones; the later tests attach a watched query, so results arrive
 * through the event loop. Rows are matched by key, so an item that changed place is moved and not
 * removed and inserted again. In each test the log starts after the initial rows are in place, or
 * it would record their arrival too.
 */
#include "../../data/daotesthelpers.h"
#include "../../data/testdatabase.h"
#include "../../support/modelsignallog.h"
#include "app/common/livelistmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <stdexcept>

namespace {

// Equality covers both fields, so an item with the same id and another name is the same row with
// changed content.
struct Item {
    qint64 id = 0;
    QString name;
    bool operator==(const Item&) const = default;
};

// "3:c" is the item 3 named "c".
QList<Item> items(const QStringList& texts)
{
    // Everything after the first colon belongs to the name.
    QList<Item> result;
    for (const QString& text : texts)
        result.append({ text.section(QLatin1Char(':'), 0, 0).toLongLong(),
            text.section(QLatin1Char(':'), 1) });
    return result;
}

// The reverse of items(), so expected rows can be written in the same short form as the input.
QStringList texts(const QList<Item>& list)
{
    QStringList result;
    for (const Item& item : list)
        result << QStringLiteral("%1:%2").arg(item.id).arg(item.name);
    return result;
}

using ItemModel = LiveListModel<Item>;

// The order of the roles matters: they are numbered from firstRole, so the tests read the name as
// firstRole + 1. The last function gives the key by which a row is recognised in the next result.
std::unique_ptr<ItemModel> makeModel()
{
    return std::make_unique<ItemModel>(
        QList<ItemModel::Role> {
            { "itemId", [](const Item& item) { return QVariant(item.id); } },
            { "name", [](const Item& item) { return QVariant(item.name); } },
        },
        [](const Item& item) { return item.id; });
}

} // namespace

class TestLiveListModel : public QObject {
    Q_OBJECT

private slots:
    void appliesChangesAsRowSignals_data();
    void appliesChangesAsRowSignals();
    void updatesRowsWhereTheyStand();
    void followsAWatchedQuery();
    void showsAFailedRead();
};

void TestLiveListModel::appliesChangesAsRowSignals_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The expected signals in the order they must be sent. Row numbers refer to the list as it
    // stands at that step, after the signals before it.
    QTest::addColumn<QStringList>("rowSignals");

    const QStringList abcd { "1:a", "2:b", "3:c", "4:d" };
    QTest::newRow("first result") << QStringList() << abcd << QStringList { "insert 0-3" };
    QTest::newRow("same result") << abcd << abcd << QStringList();
    QTest::newRow("insert at the start")
        << abcd << QStringList { "5:e", "1:a", "2:b", "3:c", "4:d" }
        << QStringList { "insert 0-0" };
    QTest::newRow("insert a run in the middle")
        << abcd << QStringList { "1:a", "2:b", "5:e", "6:f", "3:c", "4:d" }
        << QStringList { "insert 2-3" };
    QTest::newRow("insert at the end") << abcd << QStringList { "1:a", "2:b", "3:c", "4:d", "5:e" }
                                       << QStringList { "insert 4-4" };
    // Rows 1 to 3 lie next to each other and go in one signal.
    QTest::newRow("delete a run and one more")
        << abcd << QStringList { "1:a" } << QStringList { "remove 1-3" };
    // Removal runs from the back: taking out row 2 first leaves row 0 where it was, so no number
    // has to be corrected.
    QTest::newRow("delete apart") << abcd << QStringList { "2:b", "4:d" }
                                  << QStringList { "remove 2-2", "remove 0-0" };
    QTest::newRow("everything deleted") << abcd << QStringList() << QStringList { "remove 0-3" };
    QTest::newRow("edit") << abcd << QStringList { "1:a", "2:B", "3:c", "4:d" }
                          << QStringList { "change 1" };
    // A chat list by last activity: the chat that just got a message goes to the top.
    QTest::newRow("one to the top") << abcd << QStringList { "3:c", "1:a", "2:b", "4:d" }
                                    << QStringList { "move 2-2 before 0" };
    // The move comes first, so the change is reported for the row's new place, 0, and not for 3.
    QTest::newRow("one to the top, edited") << abcd << QStringList { "4:D", "1:a", "2:b", "3:c" }
                                            << QStringList { "move 3-3 before 0", "change 0" };
    // The target of a move is counted before the row is taken out, as Qt's beginMoveRows expects,
    // so the end of four rows is 4 and not 3.
    QTest::newRow("one to the bottom") << abcd << QStringList { "2:b", "3:c", "4:d", "1:a" }
                                       << QStringList { "move 0-0 before 4" };
    QTest::newRow("two swapped") << abcd << QStringList { "1:a", "3:c", "2:b", "4:d" }
                                 << QStringList { "move 1-1 before 3" };
    // Step by step: a b c d becomes a b d c, then a d c b, then d c b a. Three moves are enough,
    // since d ends up first without being moved.
    QTest::newRow("reversed") << abcd << QStringList { "4:d", "3:c", "2:b", "1:a" }
                              << QStringList { "move 2-2 before 4", "move 1-1 before 4",
                                     "move 0-0 before 4" };
    // The fixed order is remove, move, insert, change. Without c the list is a b d; the moves make
    // it a d b and then d b a; inserting e gives d e b a, and the new text of b is reported at row
    // 2.
    QTest::newRow("all at once") << abcd << QStringList { "4:d", "5:e", "2:B", "1:a" }
                                 << QStringList { "remove 2-2", "move 1-1 before 3",
                                        "move 0-0 before 3", "insert 1-1", "change 2" };
    // With the same key twice, rows cannot be matched one to one, so the model starts over.
    QTest::newRow("a repeated key")
        << abcd << QStringList { "1:a", "1:b" } << QStringList { "reset" };

    // Every other row of a long list dropped: one reset, not hundreds of removals.
    QStringList many;
    QStringList everyOther;
    // Sized to go just past the limit: dropping the odd ids leaves one more separate gap than
    // maxRemovedRuns allows. If the limit were 3, there would be ids 1 to 8, and 1, 3, 5 and 7
    // would be four runs.
    for (int id = 1; id <= 2 * (int(ItemModel::maxRemovedRuns) + 1); ++id) {
        many << QStringLiteral("%1:x").arg(id);
        if (id % 2 == 0)
            everyOther << many.last();
    }
    QTest::newRow("rows dropped from very many places")
        << many << everyOther << QStringList { "reset" };
    // The same lists the other way round: as many separate inserts also end in one reset.
    QTest::newRow("rows added in very many places")
        << everyOther << many << QStringList { "reset" };
}

void TestLiveListModel::appliesChangesAsRowSignals()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, rowSignals);

    const auto model = makeModel();
    QAbstractItemModelTester tester(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setRows(items(before));
    ModelSignalLog log(*model);
    model->setRows(items(after));
    QCOMPARE(log.lines, rowSignals);
    QCOMPARE(texts(model->rows()), after);
    // With no rows left, index(0) is invalid and its data is an empty value, which matches the
    // empty text expected.
    QCOMPARE(model->data(model->index(0), ItemModel::firstRole + 1).toString(),
        after.isEmpty() ? QString() : after.first().section(QLatin1Char(':'), 1));
}

void TestLiveListModel::updatesRowsWhereTheyStand()
{
    const auto model = makeModel();
    QAbstractItemModelTester tester(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model->setRows(items({ "1:a", "2:b", "3:c", "4:d" }));
    ModelSignalLog log(*model);
    // The function edits the item in place and returns whether it did; rows that return false send
    // no signal. Neighbouring rows are reported one by one here, not as a range.
    model->updateRows([](Item& item) {
        if (item.id != 2 && item.id != 3)
            return false;
        item.name = item.name.toUpper();
        return true;
    });
    QCOMPARE(log.lines, (QStringList { "change 1", "change 2" }));
    QCOMPARE(texts(model->rows()), (QStringList { "1:a", "2:B", "3:C", "4:d" }));
    QCOMPARE(
        model->data(model->index(1), ItemModel::firstRole + 1).toString(), QStringLiteral("B"));
}

void TestLiveListModel::followsAWatchedQuery()
{
    QTemporaryDir dir;
    AppDatabase database(dir.filePath(QStringLiteral("live.db")));
    const auto model = makeModel();
    QAbstractItemModelTester tester(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Before the first result the model is loading but not yet empty, so a screen does not claim
    // that there is nothing to show while the answer is still open.
    QVERIFY(model->loading() && !model->empty());

    QSignalSpy loaded(model.get(), &LiveListModelBase::loadingChanged);
    // The table named here is what ties the query to the writes below: a write to characters makes
    // it run again. Sorting by name lets a rename change the order.
    model->watch(
        watch<QList<Item>>(database, { QStringLiteral("characters") }, [](Connection& connection) {
            QList<Item> result;
            Statement statement = connection.prepare(
                QStringLiteral("SELECT id, name FROM characters ORDER BY name"));
            while (statement.step())
                result.append({ statement.int64(0), statement.value(1).toString() });
            return result;
        }));
    QVERIFY(loaded.wait());
    QVERIFY(!model->loading());
    QVERIFY(model->empty());

    // A new row arrives as an insert, a renamed one as a move and a change; never a reset.
    ModelSignalLog log(*model);
    const auto write = [&database](const QString& sql) {
        auto body = [sql](Connection& c) { c.execute(sql); };
        TestDatabase::runNow(database, body);
    };
    TestDatabase::runNow(
        database, [](Connection& c) { return DaoTest::insertCharacter(c, QStringLiteral("Bo")); });
    // Waiting after each write gives every result its own signals. Two inserts read together could
    // arrive as a single "insert 0-1".
    QTRY_COMPARE(model->rowCount(), 1);
    QVERIFY(!model->empty());
    TestDatabase::runNow(
        database, [](Connection& c) { return DaoTest::insertCharacter(c, QStringLiteral("Cy")); });
    QTRY_COMPARE(model->rowCount(), 2);
    // Sorted by name, the second character now comes first. The model moves Bo down from row 0 to
    // the end and then reports the new name at row 0, which are the last two entries of the log.
    write(QStringLiteral("UPDATE characters SET name = 'Al' WHERE name = 'Cy'"));
    QTRY_COMPARE(texts(model->rows()), (QStringList { "2:Al", "1:Bo" }));
    QCOMPARE(
        log.lines, (QStringList { "insert 0-0", "insert 1-1", "move 0-0 before 2", "change 0" }));
}

void TestLiveListModel::showsAFailedRead()
{
    QTemporaryDir dir;
    AppDatabase database(dir.filePath(QStringLiteral("live.db")));
    const auto model = makeModel();
    // Atomic because the query may read the flag on another thread while the test sets it.
    std::atomic<bool> fail = false;
    model->watch(watch<QList<Item>>(
        database, { QStringLiteral("characters") }, [&fail](Connection&) -> QList<Item> {
            if (fail)
                throw std::runtime_error("the disk is gone");
            return { { 1, QStringLiteral("a") } };
        }));
    QTRY_COMPARE(model->rowCount(), 1);

    // A failed read keeps the rows shown and says why; a retry that succeeds clears it.
    fail = true;
    QSignalSpy failed(model.get(), &LiveListModelBase::errorChanged);
    // Nothing was written to the table, so the query has to be asked to run again.
    model->reload();
    QVERIFY(failed.wait());
    QVERIFY(model->error().contains(QStringLiteral("the disk is gone")));
    QVERIFY(model->errorException());
    // The error is shown in addition to the last good rows, not in their place.
    QCOMPARE(model->rowCount(), 1);
    fail = false;
    model->reload();
    QTRY_COMPARE(model->error(), QString());
    QVERIFY(!model->errorException());
}

QTEST_GUILESS_MAIN(TestLiveListModel)
#include "tst_livelistmodel.moc"
