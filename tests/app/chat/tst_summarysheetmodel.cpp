/*
 * Runs the summary sheet's view model over a database file, a loopback HTTP server and the app's
 * own services, then compares what it signals, what it stored and what it shows. Apart from the
 * table of relative times, the tests build a fresh SheetFixture, seed messages or a summary row,
 * and run one operation of the model to its end with wait(). The stored row is then read straight
 * from the database, while properties the model takes from the store are polled with QTRY macros,
 * since they may catch up a little later.
 */
#include "../../data/testdatabase.h"
#include "app/appcontext.h"
#include "app/chat/summarysheetmodel.h"
#include "app/common/minuteclock.h"
#include "app/settings/settingsnotifier.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/charactersdao.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/repositories/entityconversions.h"
#include "domain/services/summaryservice.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

// QtTest keeps the values of a data table by meta-type, and summarizeNowReportsEachOutcome has a
// column of server responses.
Q_DECLARE_METATYPE(LoopbackResponse)

namespace {

// Builds the whole, unstreamed answer to a chat completion request: one choice, whose message is
// `content`, as compact JSON.
QByteArray completionBody(const QString& content)
{
    const QJsonObject message { { "role", "assistant" }, { "content", content } };
    const QJsonObject body { { "id", "r" }, { "object", "chat.completion" }, { "created", 1 },
        { "model", "m" },
        { "choices",
            QJsonArray { QJsonObject {
                { "index", 0 }, { "message", message }, { "finish_reason", "stop" } } } } };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A real database and HTTP server, the app's services over them, and one chat with Aria.
struct SheetFixture {
    // The order matters: settings can be changed once they have loaded, and the chat row needs the
    // id of a character already stored.
    SheetFixture()
    {
        AppContext::Platform platform;
        platform.secureStorage = std::make_unique<MemorySecureStorage>();
        context = std::make_unique<AppContext>(
            std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("sheet.db"))),
            std::move(platform));
        SettingsNotifier& settings = context->settingsNotifier();
        // Settings load asynchronously, so the event loop has to turn here. qFatal ends the
        // program, where a QVERIFY would only return from the constructor and let the test go on
        // with a half-built fixture.
        if (!QTest::qWaitFor([&] { return settings.state().hasValue(); }))
            qFatal("settings did not load");
        wait(settings.setApiBaseUrl(server.baseUrl()));
        // This count decides which messages are old enough for a summary: with 2, a chat of two
        // messages has none to offer, while one of six has.
        wait(settings.setSummaryRecentMessageCount(2));

        const auto character
            = EntityConversions::toNewRow(CharacterEntity({ .name = QStringLiteral("Aria") }));
        const qint64 characterId = TestDatabase::runNow(context->database(),
            [character](Connection& c) { return CharactersDao::insertCharacter(c, character); });
        const auto chat = EntityConversions::toNewRow(
            ChatEntity({ .characterId = characterId, .title = QStringLiteral("Chat") }));
        chatId = TestDatabase::runNow(
            context->database(), [chat](Connection& c) { return ChatsDao::insertChat(c, chat); });
    }

    // Hands `body` the database's Connection and returns its result once it is done, so the next
    // line of a test can rely on what was written.
    template <typename Body> auto run(Body body)
    {
        return TestDatabase::runNow(context->database(), body);
    }

    // Adds messages whose text is their index and whose roles alternate from the user: a count of
    // 6 gives user "0", assistant "1" and so on to assistant "5". The sort order is asked for anew
    // before each insert, so that it follows the row just added.
    void addMessages(int count)
    {
        const qint64 id = chatId;
        run([id, count](Connection& c) {
            for (int i = 0; i < count; ++i) {
                MessagesDao::insertMessage(c,
                    db::MessagesCompanion::insert(id, i % 2 ? "assistant" : "user",
                        QString::number(i), MessagesDao::getNextSortOrder(c, id)));
            }
        });
    }

    // Writes the summary row directly, as though a run had ended just now. `frontier` is stored as
    // the last summarized sort order and `count` as the number of messages covered; neither needs
    // matching messages in the chat.
    void setSummary(const QString& content, qint64 frontier, qint64 count, bool enabled)
    {
        const qint64 id = chatId;
        run([=](Connection& c) {
            db::ChatSummariesCompanion row = db::ChatSummariesCompanion::insert(id);
            row.content = content;
            row.enabled = enabled;
            row.lastSummarizedSortOrder = std::optional<qint64>(frontier);
            row.summarizedMessageCount = count;
            row.lastSummarizedAt = std::optional<QDateTime>(QDateTime::currentDateTime());
            ChatSummariesDao::upsertSummary(c, row);
        });
    }

    // Reads the row as stored, past the model; empty while the chat has no summary row.
    std::optional<db::ChatSummary> summary()
    {
        const qint64 id = chatId;
        return run([id](Connection& c) { return ChatSummariesDao::getSummaryForChat(c, id); });
    }

    // Members are destroyed in reverse order, so the context goes first, while the directory
    // holding its database file and the server its settings point at still exist.
    QTemporaryDir dir;
    LoopbackServer server;
    std::unique_ptr<AppContext> context;
    qint64 chatId = 0;
};

} // namespace

// The summary sheet's view model: its writes to the chat's summary row and the words it finds
// for every way a summary run can end.
class TestSummarySheetModel : public QObject {
    Q_OBJECT

private slots:
    void switchingOnCreatesTheRowOnce();
    void savingReplacesOnlyTheText();
    void summarizeNowReportsEachOutcome_data();
    void summarizeNowReportsEachOutcome();
    void summarizeNowWhileARunIsGoing();
    void summarizeNowForAMissingChat();
    void clearingEmptiesTheText();
    void relativeTime_data();
    void relativeTime();
    void lastRunTimeMovesOnWithTheClock();
};

// No row exists until the switch is first used. Switching on makes one with no text and a count of
// 0, and switching off must change that same row, which the compared ids show.
void TestSummarySheetModel::switchingOnCreatesTheRowOnce()
{
    SheetFixture f;
    SummarySheetModel model(f.context.get(), f.chatId);
    QVERIFY(!f.summary());

    wait(model.applyEnabled(true));
    const auto created = f.summary();
    QVERIFY(created);
    QVERIFY(created->enabled);
    QCOMPARE(created->content, QString());
    QCOMPARE(created->summarizedMessageCount, 0);
    QTRY_VERIFY(model.enabled());
    QCOMPARE(model.lastSummarizedText(), QString());

    wait(model.applyEnabled(false));
    const auto switched = f.summary();
    QCOMPARE(switched->id, created->id);
    QVERIFY(!switched->enabled);
    QTRY_VERIFY(!model.enabled());
}

// The text is stored exactly as typed, with its leading blanks and its final line break. The
// frontier and the count stay, so an edit by hand does not alter which messages count as
// summarized.
void TestSummarySheetModel::savingReplacesOnlyTheText()
{
    SheetFixture f;
    f.setSummary("Old.", 5, 6, true);
    const auto before = f.summary();
    SummarySheetModel model(f.context.get(), f.chatId);
    QSignalSpy saved(&model, &SummarySheetModel::contentSaved);

    wait(model.applyContent("  Edited by hand.\n"));

    const auto after = f.summary();
    QCOMPARE(after->content, QStringLiteral("  Edited by hand.\n"));
    QCOMPARE(after->lastSummarizedSortOrder, before->lastSummarizedSortOrder);
    QCOMPARE(after->summarizedMessageCount, 6);
    QVERIFY(after->enabled);
    QCOMPARE(saved.count(), 1);
    QTRY_COMPARE(model.content(), QStringLiteral("  Edited by hand.\n"));
    QCOMPARE(model.summarizedMessageCount(), 6);
}

// Each row gives the number of messages in the chat, the server's answer, the notice expected with
// its success flag, and the text the summary row should hold afterwards.
void TestSummarySheetModel::summarizeNowReportsEachOutcome_data()
{
    QTest::addColumn<int>("messages");
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("content");

    QTest::newRow("success") << 6 << LoopbackResponse::json(200, completionBody("They met."))
                             << "Summary updated" << true << "They met.";
    // An answer of nothing but blanks counts as empty: the run fails and the blanks are not
    // stored.
    QTest::newRow("empty") << 6 << LoopbackResponse::json(200, completionBody("  "))
                           << "Model returned empty summary — try again" << false << "";
    // The notice names the kind of failure, not the "boom" in the response body.
    QTest::newRow("api error") << 6 << LoopbackResponse::json(500, R"({"error":"boom"})")
                               << "Summary failed: ServerFailure" << false << "";
    // Both messages fall within the fixture's recent count of 2. The server is set to give no
    // answer, so the expected notice cannot come from a reply.
    QTest::newRow("not enough") << 2 << LoopbackResponse::noAnswer()
                                << "Nothing old enough to summarize yet; recent messages stay live"
                                << false << "";
}

void TestSummarySheetModel::summarizeNowReportsEachOutcome()
{
    QFETCH(int, messages);
    QFETCH(LoopbackResponse, response);
    QFETCH(QString, text);
    QFETCH(bool, success);
    QFETCH(QString, content);

    SheetFixture f;
    f.addMessages(messages);
    f.server.enqueue(response);
    SummarySheetModel model(f.context.get(), f.chatId);
    QSignalSpy finished(&model, &SummarySheetModel::finished);
    QSignalSpy busy(&model, &SummarySheetModel::busyChanged);

    // The finished signal must be out by the time this returns, as the checks below do not poll
    // for it.
    wait(model.runSummary());

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(), text);
    QCOMPARE(finished.first().at(1).toBool(), success);
    // Two changes: busy goes on for the run and off again after it, also when the run fails.
    QCOMPARE(busy.count(), 2);
    QVERIFY(!model.busy());
    // The row is made before the run, whatever its outcome.
    const auto row = f.summary();
    QVERIFY(row);
    QCOMPARE(row->content, content);
    QTRY_COMPARE(model.content(), content);
    if (success)
        QCOMPARE(model.lastSummarizedText(), QStringLiteral("just now"));
}

// Starts one run directly on the service and a second through the model while the first still
// waits for its answer. The second must be refused with a notice, not queued or sent.
void TestSummarySheetModel::summarizeNowWhileARunIsGoing()
{
    SheetFixture f;
    f.addMessages(6);
    LoopbackResponse slow = LoopbackResponse::json(200, completionBody("First."));
    // Holding the first piece back for 300 ms keeps the first run going while the model tries its
    // own.
    slow.pieces.first().delayMs = 300;
    f.server.enqueue(slow);
    SummarySheetModel model(f.context.get(), f.chatId);
    wait(model.applyEnabled(true));
    const auto service = f.context->summaryService();
    auto first = service->generateSummary(
        "Aria", f.chatId, *f.context->settingsNotifier().state().value(), "User");
    QSignalSpy finished(&model, &SummarySheetModel::finished);

    wait(model.runSummary());
    // The first run is awaited only now, after the refusal. Its text then reaches the model
    // through the store, although the model did not start that run.
    wait(std::move(first));

    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toString(),
        QStringLiteral("Summary generation already in progress"));
    QCOMPARE(f.server.requests().size(), 1);
    QTRY_COMPARE(model.content(), QStringLiteral("First."));
}

// The fixture makes a single chat, so an id 100 higher belongs to none. Only the start of the
// notice is compared, since the rest depends on the error; no request may go out and busy must be
// off again.
void TestSummarySheetModel::summarizeNowForAMissingChat()
{
    SheetFixture f;
    SummarySheetModel model(f.context.get(), f.chatId + 100);
    QSignalSpy finished(&model, &SummarySheetModel::finished);

    wait(model.runSummary());

    QCOMPARE(finished.count(), 1);
    QVERIFY2(finished.first().at(0).toString().startsWith(QStringLiteral("Summary failed: ")),
        qPrintable(finished.first().at(0).toString()));
    QVERIFY(!model.busy());
    QCOMPARE(f.server.requests().size(), 0);
}

// Clearing empties the text but keeps the row and its switch, so summaries stay enabled. The
// signal carries the success flag first and the notice second.
void TestSummarySheetModel::clearingEmptiesTheText()
{
    SheetFixture f;
    f.setSummary("Old.", 5, 6, true);
    SummarySheetModel model(f.context.get(), f.chatId);
    QSignalSpy cleared(&model, &SummarySheetModel::clearFinished);

    wait(model.runClear());

    QCOMPARE(cleared.count(), 1);
    QCOMPARE(cleared.first().at(0).toBool(), true);
    QCOMPARE(cleared.first().at(1).toString(),
        QStringLiteral("Summary cleared — all messages back in context"));
    QCOMPARE(f.summary()->content, QString());
    QVERIFY(f.summary()->enabled);
}

void TestSummarySheetModel::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");

    // A negative age is a time after now, here 10:07 against 10:05; it reads like any age under a
    // minute.
    QTest::newRow("in the future") << qint64(-120) << "just now";
    QTest::newRow("59 seconds") << qint64(59) << "just now";
    QTest::newRow("1 minute") << qint64(60) << "1m ago";
    // Units are cut, not rounded: 3599 seconds are 59 whole minutes, and 86340 seconds further
    // down are 23 whole hours.
    QTest::newRow("59 minutes 59 seconds") << qint64(3599) << "59m ago";
    QTest::newRow("1 hour") << qint64(3600) << "1h ago";
    QTest::newRow("23 hours 59 minutes") << qint64(24 * 3600 - 60) << "23h ago";
    // Past a day the date is shown, month first and without padding: 25 hours before 8 January
    // 10:05 is 7 January 9:05.
    QTest::newRow("25 hours") << qint64(25 * 3600) << "1/7 9:05";
    // Thirty days back is 9 December 10:05, and 9 hours 35 minutes more gives 0:30. The hour after
    // midnight is written 0, and the year is left out even though it differs.
    QTest::newRow("a month, past midnight")
        << qint64(30 * 24 * 3600 + 9 * 3600 + 35 * 60) << "12/9 0:30";
}

void TestSummarySheetModel::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);

    // Local times, away from any daylight-saving switch.
    const QDateTime now(QDate(2026, 1, 8), QTime(10, 5));
    const QDateTime time = now.addSecs(-secondsAgo);
    QCOMPARE(SummarySheetModel::relativeTime(time, now), text);
}

void TestSummarySheetModel::lastRunTimeMovesOnWithTheClock()
{
    SheetFixture f;
    QDateTime now = QDateTime::currentDateTime();
    // The clock reads the local `now` by reference, so changing that variable is enough to move
    // the model's time.
    f.context->minuteClock().setTimeSource([&now] { return now; });
    f.setSummary(QStringLiteral("Aria met the user."), 1, 2, true);
    SummarySheetModel model(f.context.get(), f.chatId);
    QTRY_COMPARE(model.lastSummarizedText(), QStringLiteral("just now"));
    // The spies are set once the first text has arrived, so signals from loading the row are not
    // counted.
    QSignalSpy timeChanged(&model, &SummarySheetModel::lastSummarizedTextChanged);
    QSignalSpy summaryChanged(&model, &SummarySheetModel::summaryChanged);

    // The sheet left open: the time moves on, the summary (and a text being edited) stays.
    now = now.addSecs(5 * 60);
    // Nothing recomputes the text when `now` changes; the tick does, and at once, as the counts
    // are compared without waiting.
    f.context->minuteClock().tick();
    QCOMPARE(timeChanged.count(), 1);
    QCOMPARE(summaryChanged.count(), 0);
    QCOMPARE(model.lastSummarizedText(), QStringLiteral("5m ago"));
}

QTEST_GUILESS_MAIN(TestSummarySheetModel)

#include "tst_summarysheetmodel.moc"
