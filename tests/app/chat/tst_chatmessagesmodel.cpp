/*
 * Tests how ChatMessagesModel shows a window of a chat's newest messages, grows it backwards on
 * request and turns database writes into row signals. A test fills the chat first, builds the
 * model with a page size, and settles it once to get past the first load. After that, every write
 * or request goes through settle(), because the model catches up asynchronously and its rows may
 * be read only after the refresh. Expected ids and token sums come from the store, so model and
 * database are compared directly.
 */
#include "../../support/modelsignallog.h"
#include "app/chat/chatmessagesmodel.h"
#include "chatfixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using BlockingWait::wait;

namespace {

// Runs `step` (a write, or a request to the model) and waits until the model has applied the
// read that follows it.
template <typename Step> void settle(ChatMessagesModel& model, Step step)
{
    // The spy has to exist before the step runs, or a refresh that arrives early would go
    // unnoticed. On a timeout the macro records the failure and returns from this helper only, so
    // the calling test still runs on.
    QSignalSpy refreshed(&model, &ChatMessagesModel::refreshed);
    step();
    QTRY_VERIFY(!refreshed.isEmpty());
}

void settle(ChatMessagesModel& model)
{
    // Once the first load is over, an empty step triggers no read, and waiting for a refresh would
    // run into the timeout.
    if (model.loading())
        settle(model, [] {});
}

QList<qint64> idsOf(const ChatMessagesModel& model)
{
    QList<qint64> ids;
    for (const MessageRow& row : model.rows())
        ids << row.message.id;
    return ids;
}

QList<qint64> storedIds(ChatFixture& f)
{
    QList<qint64> ids;
    for (const MessageEntity& message : f.store.history(f.chatId))
        ids << message.id();
    return ids;
}

qint64 storedTokenSum(ChatFixture& f)
{
    qint64 sum = 0;
    for (const MessageEntity& message : f.store.history(f.chatId))
        sum += message.tokenCount();
    return sum;
}

QList<EngineStore::Line> conversation(int count)
{
    QList<EngineStore::Line> lines;
    for (int i = 0; i < count; ++i) {
        // Even numbers are the user's and odd ones the assistant's, so an even count ends with an
        // assistant message: conversation(120) ends with number 119.
        lines << EngineStore::Line(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
            QStringLiteral("Message number %1").arg(i));
    }
    return lines;
}

} // namespace

class TestChatMessagesModel : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheNewestPageAndPagesBack();
    void writesArriveAsChanges_data();
    void writesArriveAsChanges();
    void emptiedWindowStartsAgainAtTheEnd();
    void reachesBackToAMessage();
};

void TestChatMessagesModel::opensOnTheNewestPageAndPagesBack()
{
    ChatFixture f;
    f.addLines(conversation(120));
    ChatMessagesModel model(f.store.app().database(), f.chatId, 50);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Nothing has been read yet at this point: the first page arrives through the event loop,
    // which settle() runs.
    QVERIFY(model.loading());
    settle(model);

    QVERIFY(!model.loading());
    QCOMPARE(model.rowCount(), 50);
    // The 120 messages have sort orders 0 to 119, so the newest 50 begin at 120 - 50 = 70.
    QCOMPARE(model.data(model.index(0), ChatMessagesModel::SortOrderRole).toLongLong(), 70);
    QVERIFY(model.hasOlder());
    // Over the whole chat, not only what is loaded.
    QCOMPARE(model.totalTokenCount(), storedTokenSum(f));
    // An index into the loaded rows, not the chat: sort order 119 sits at row 119 - 70 = 49.
    QCOMPARE(model.lastAssistantIndex(), 49);
    QCOMPARE(model.lastMessageRole(), QStringLiteral("assistant"));
    QCOMPARE(model.lastMessageId(), storedIds(f).last());

    ModelSignalLog log(model);
    settle(model, [&] { model.loadOlder(); });
    // The older page goes in above the loaded rows as one insert, without a reset. The first row
    // moves from sort order 70 to 20.
    QCOMPARE(log.lines, QStringList { "insert 0-49" });
    QCOMPARE(model.data(model.index(0), ChatMessagesModel::SortOrderRole).toLongLong(), 20);
    QVERIFY(model.hasOlder());

    // Only the messages 0 to 19 are left, so this page is shorter than 50 and reaches the start of
    // the chat.
    settle(model, [&] { model.loadOlder(); });
    QCOMPARE(idsOf(model), storedIds(f));
    QVERIFY(!model.hasOlder());

    // The window holds its oldest message: a new one is added, none falls out at the top.
    log.lines.clear();
    settle(model, [&] { f.addLines({ { "user", "One more" } }); });
    QCOMPARE(log.lines, QStringList { "insert 120-120" });
    QCOMPARE(model.lastMessageRole(), QStringLiteral("user"));
    // The new user message is row 120; the last assistant message stays at row 119.
    QCOMPARE(model.lastAssistantIndex(), 119);
    QCOMPARE(model.totalTokenCount(), storedTokenSum(f));
}

void TestChatMessagesModel::writesArriveAsChanges_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("changes");

    // The row numbers rest on the six messages, rows 0 to 5, that writesArriveAsChanges() stores.
    // An appended message therefore becomes row 6, and cutting back after sort order 2 removes
    // rows 3 to 5.
    QTest::newRow("append") << "append" << QStringList { "insert 6-6" };
    QTest::newRow("edit") << "edit" << QStringList { "change 2" };
    QTest::newRow("new alternative") << "alternative" << QStringList { "change 5" };
    QTest::newRow("cut back") << "truncate" << QStringList { "remove 3-5" };
    QTest::newRow("delete") << "delete" << QStringList { "remove 1-1" };
}

void TestChatMessagesModel::writesArriveAsChanges()
{
    QFETCH(QString, write);
    QFETCH(QStringList, changes);

    ChatFixture f;
    f.addLines(conversation(6));
    const QList<qint64> ids = storedIds(f);
    MessagesDao& dao = f.store.app().messagesDao();
    ChatMessagesModel model(f.store.app().database(), f.chatId);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    settle(model);
    // Row 4 is a user message and has no alternatives; row 5 is an assistant message, which
    // addLines() stores with its first one.
    QCOMPARE(model.data(model.index(4), ChatMessagesModel::AlternativeCountRole).toInt(), 0);
    QCOMPARE(model.data(model.index(5), ChatMessagesModel::AlternativeCountRole).toInt(), 1);
    // Attached only after the first load, so the log holds nothing but the signals of the write
    // under test.
    ModelSignalLog log(model);

    settle(model, [&] {
        if (write == QLatin1String("append"))
            f.addLines({ { "user", "More" } });
        else if (write == QLatin1String("edit"))
            wait(dao.updateMessageAndActiveAlternative(ids[2], "Edited", std::nullopt, 3));
        else if (write == QLatin1String("alternative"))
            wait(dao.saveAlternativeAndActivate(ids[5], "Other", std::nullopt, 2));
        else if (write == QLatin1String("truncate"))
            wait(dao.deleteMessagesAfter(f.chatId, 2));
        else
            wait(dao.deleteMessage(ids[1]));
    });

    // The whole list is compared, so an additional signal for an untouched row fails the test as
    // well.
    QCOMPARE(log.lines, changes);
    QCOMPARE(idsOf(model), storedIds(f));
    QCOMPARE(model.totalTokenCount(), storedTokenSum(f));
    if (write == QLatin1String("alternative")) {
        QCOMPARE(model.data(model.index(5), ChatMessagesModel::AlternativeCountRole).toInt(), 2);
        QCOMPARE(model.data(model.index(5), ChatMessagesModel::ContentRole).toString(),
            QStringLiteral("Other"));
    }
}

// Once every message of the window is gone, new ones (numbered after what is left) still show.
void TestChatMessagesModel::emptiedWindowStartsAgainAtTheEnd()
{
    ChatFixture f;
    f.addLines(conversation(4));
    ChatMessagesModel model(f.store.app().database(), f.chatId, 2);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    settle(model);
    QCOMPARE(model.rowCount(), 2);

    // The window of two holds sort orders 2 and 3, and both go. It has to refill with 0 and 1,
    // which are then the whole chat.
    settle(model, [&] { wait(f.store.app().messagesDao().deleteMessagesAfter(f.chatId, 1)); });
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(idsOf(model), storedIds(f));
    QVERIFY(!model.hasOlder());

    settle(model, [&] { f.addLines({ { "user", "Again" } }); });
    QCOMPARE(idsOf(model), storedIds(f));
}

// A search result far up the chat: one read brings the list back to it, and an id that is not
// the chat's changes nothing.
void TestChatMessagesModel::reachesBackToAMessage()
{
    ChatFixture f;
    f.addLines(conversation(120));
    ChatMessagesModel model(f.store.app().database(), f.chatId, 20);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    settle(model);
    // Message 5 lies well above the loaded window, which covers 100 to 119, hence the row -1.
    const qint64 target = storedIds(f).at(5);
    QCOMPARE(model.rowOfMessage(target), -1);

    settle(model, [&] { model.loadThrough(target); });
    // The window now runs from the target to the end, 115 rows with the target on top. Messages 0
    // to 4 remain unloaded.
    QCOMPARE(idsOf(model), storedIds(f).mid(5));
    QCOMPARE(model.rowOfMessage(target), 0);
    QVERIFY(model.hasOlder());

    // No message has an id this far past the newest one. The model must still report a refresh, or
    // settle() would time out.
    settle(model, [&] { model.loadThrough(storedIds(f).last() + 1000); });
    QCOMPARE(idsOf(model), storedIds(f).mid(5));
}

QTEST_GUILESS_MAIN(TestChatMessagesModel)
#include "tst_chatmessagesmodel.moc"
