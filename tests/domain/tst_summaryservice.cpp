/*
 * Exercises summary generation and ghostwriting end to end against a loopback HTTP server, and the
 * trigger rule and prompt assembly on their own. An end-to-end test builds its own fixture, fills
 * the chat, queues a canned reply and only then calls the service, since the server answers from
 * that queue. It waits for the asynchronous result and checks the outcome, the request that was
 * sent and, for summaries, the stored row. Messages are numbered from 0, so an expected text such
 * as "Ben: 2" also tells which position in the chat was picked.
 */
#include "domain/services/ghostwritingservice.h"
#include "generationfixture.h"

#include <QTest>

using BlockingWait::wait;

namespace {

// Flattens the result variant to text, so data rows can hold the expected outcome as a plain
// string and a failed comparison prints it.
QString resultName(const SummaryGenerationResult& result)
{
    if (std::holds_alternative<SummaryResult::Success>(result))
        return QStringLiteral("success");
    if (std::holds_alternative<SummaryResult::AlreadyRunning>(result))
        return QStringLiteral("already running");
    if (std::holds_alternative<SummaryResult::NotEnoughMessages>(result))
        return QStringLiteral("not enough messages");
    if (std::holds_alternative<SummaryResult::EmptyResponse>(result))
        return QStringLiteral("empty response");
    if (std::holds_alternative<SummaryResult::Outdated>(result))
        return QStringLiteral("outdated");
    // Whatever is left is taken to be ApiError. An alternative added to the variant without a
    // branch above would make std::get throw std::bad_variant_access here.
    return QStringLiteral("api error ") + std::get<SummaryResult::ApiError>(result).message;
}

// Each message's text is its own index, with even ones from the user and odd ones from the
// assistant: a count of 3 gives user "0", assistant "1", user "2". Numbering restarts at 0 on
// every call, so call it once per chat. The tests rely on text and sort order being the same
// number.
void addNumbered(GenerationFixture& f, int count)
{
    QList<EngineStore::Line> lines;
    for (int i = 0; i < count; ++i)
        lines << EngineStore::Line { i % 2 ? "assistant" : "user", QString::number(i) };
    f.addLines(lines);
}

// `recent` is how many of the newest messages a run must leave unsummarised; the tests derive
// their expected batches from it.
AppSettingsEntity summarySettings(int recent)
{
    return GenerationFixture::defaultSettings()
        .withSummaryEnabled(true)
        .withSummaryRecentMessageCount(recent)
        .withSummaryMaxTokens(300);
}

} // namespace

// The summary service and the ghostwriting service: the two single-request helpers.
class TestSummaryService : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    // Qt Test pairs slots by name: it calls the `_data` slot first, then runs the slot without the
    // suffix once per row. Renaming one of a pair without the other breaks the link.
    void batchLeavesTheRecentMessagesOut_data();
    void batchLeavesTheRecentMessagesOut();
    void updateExtendsFromTheFrontier();
    void emptyOrFailedRunLeavesTheSummary_data();
    void emptyOrFailedRunLeavesTheSummary();
    void oneRunPerChat();
    void changeWhileTheModelWrites_data();
    void changeWhileTheModelWrites();
    void triggerRule_data();
    void triggerRule();
    void promptAssembly_data();
    void promptAssembly();

    void ghostwriteRequest_data();
    void ghostwriteRequest();
    void ghostwriteEmptyAnswer();
};

void TestSummaryService::cleanup()
{
    // Objects released with deleteLater() outside a running event loop stay pending until a loop
    // picks them up. Asking for the DeferredDelete type by name destroys them now, so none leak
    // into the next test or data row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestSummaryService::batchLeavesTheRecentMessagesOut_data()
{
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("batch");

    QTest::newRow("no messages") << 0 << "not enough messages"
                                 << "";
    QTest::newRow("only recent ones") << 10 << "not enough messages"
                                      << "";
    // With 10 recent messages kept back, 11 messages leave exactly one to summarise, number 0.
    QTest::newRow("one older message") << 11 << "success"
                                       << "User: 0";
}

void TestSummaryService::batchLeavesTheRecentMessagesOut()
{
    QFETCH(int, messages);
    QFETCH(QString, result);
    QFETCH(QString, batch);

    GenerationFixture f;
    addNumbered(f, messages);
    f.server.enqueue(LoopbackResponse::json(200, completionBody("  <think>x</think>Summary.  ")));

    QCOMPARE(resultName(wait(
                 f.summaryService->generateSummary("Aria", f.chatId, summarySettings(10), "User"))),
        result);

    // An empty batch must be noticed before the network is used: the queued reply stays unused and
    // no summary row is created.
    if (batch.isEmpty()) {
        QCOMPARE(f.server.requests().size(), 0);
        QCOMPARE(f.summary(), std::nullopt);
        return;
    }
    // First run: the first-summary template, a new row, the reply stored as written (trimmed).
    const QJsonObject sent = f.server.requests().first().json();
    QCOMPARE(sent.value("model").toString(), QStringLiteral("m-1"));
    QCOMPARE(sent.value("temperature").toDouble(), 0.3);
    QCOMPARE(sent.value("max_tokens").toInt(), 300);
    QVERIFY(!sent.contains("top_p"));
    QCOMPARE(sent.value("stream"), QJsonValue(false));
    QVERIFY(!sent.contains("include_reasoning"));
    // The whole prompt travels as a single system message. The expected text comes from
    // assemblePrompt itself, so this checks the chosen batch and template; promptAssembly pins the
    // exact layout.
    QCOMPARE(f.sentMessages(),
        QStringList { "system: "
            + SummaryService::assemblePrompt(
                std::nullopt, batch, SummaryService::firstSummaryTemplate) });
    const auto row = f.summary();
    QCOMPARE(row->content, QStringLiteral("<think>x</think>Summary."));
    // The frontier is the sort order of the last message covered, not a count: after summarising
    // only message 0 it is 0, while the count is 1.
    QCOMPARE(row->lastSummarizedSortOrder, 0);
    QCOMPARE(row->summarizedMessageCount, 1);
    QVERIFY(row->lastSummarizedAt);
}

void TestSummaryService::updateExtendsFromTheFrontier()
{
    GenerationFixture f;
    addNumbered(f, 8);
    f.store.setSummary(f.chatId, "Before.", 1);
    // The summary already covers messages 0 and 1, so its count has to start at 2 for the sum
    // checked at the end to mean anything.
    f.store.run([&](Connection& c) {
        c.execute(QStringLiteral("UPDATE chat_summaries SET summarized_message_count = 2"));
    });
    f.server.enqueue(LoopbackResponse::json(200, completionBody("After.")));
    const auto settings = summarySettings(2).withSummaryModel(QStringLiteral("small-model"));

    QCOMPARE(resultName(wait(f.summaryService->generateSummary("Aria", f.chatId, settings, "Ben"))),
        QStringLiteral("success"));

    QCOMPARE(f.server.requests().first().json().value("model").toString(),
        QStringLiteral("small-model"));
    // Of messages 0 to 7, 0 and 1 lie behind the frontier and 6 and 7 are the two recent ones,
    // which leaves 2 to 5. The names passed to generateSummary label the lines: the user's are
    // "Ben", the assistant's "Aria".
    QCOMPARE(f.sentMessages(),
        QStringList { "system: "
            + SummaryService::assemblePrompt(QStringLiteral("Before."),
                "Ben: 2\nAria: 3\nBen: 4\nAria: 5", SummaryService::updateTemplate) });
    const auto row = f.summary();
    QCOMPARE(row->content, QStringLiteral("After."));
    QCOMPARE(row->lastSummarizedSortOrder, 5);
    // The two messages counted before plus the four in this batch.
    QCOMPARE(row->summarizedMessageCount, 6);
}

void TestSummaryService::emptyOrFailedRunLeavesTheSummary_data()
{
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<QString>("result");

    QTest::newRow("white space") << LoopbackResponse::json(200, completionBody("  \n "))
                                 << "empty response";
    QTest::newRow("server error") << LoopbackResponse::json(500, R"({"error":"boom"})")
                                  << "api error ServerFailure";
}

void TestSummaryService::emptyOrFailedRunLeavesTheSummary()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(QString, result);

    GenerationFixture f;
    // Six messages, frontier 0 and two recent ones leave 1 to 3 to summarise, so the run does
    // reach the server and fails on its answer.
    addNumbered(f, 6);
    f.store.setSummary(f.chatId, "Kept.", 0);
    const auto before = f.summary();
    f.server.enqueue(response);

    QCOMPARE(resultName(wait(
                 f.summaryService->generateSummary("Aria", f.chatId, summarySettings(2), "User"))),
        result);
    QCOMPARE(f.summary(), before);
    // A failed run must also release the chat, or later runs would be turned away as already
    // running.
    QVERIFY(!f.summaryService->isRunning(f.chatId));
}

void TestSummaryService::oneRunPerChat()
{
    GenerationFixture f;
    addNumbered(f, 4);
    f.server.enqueue(LoopbackResponse::json(200, completionBody("First.")));

    // Not waited for yet, so this run still holds the chat when the second call arrives. Only one
    // reply is queued, and the refused call must not use it up.
    auto first = f.summaryService->generateSummary("Aria", f.chatId, summarySettings(1), "User");
    QCOMPARE(resultName(wait(
                 f.summaryService->generateSummary("Aria", f.chatId, summarySettings(1), "User"))),
        QStringLiteral("already running"));
    QCOMPARE(resultName(wait(std::move(first))), QStringLiteral("success"));
    QCOMPARE(f.server.requests().size(), 1);
    QVERIFY(!f.summaryService->isRunning(f.chatId));
}

void TestSummaryService::changeWhileTheModelWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("content");
    // Rows must supply exactly the column's type, as Qt Test does not convert between types here;
    // hence the spelled-out std::optional<qint64> in each row.
    QTest::addColumn<std::optional<qint64>>("frontier");

    // The summary covers messages 0 and 1; the run summarises 2 to 5.
    QTest::newRow("edit of a summarised message: its invalidation stays")
        << "edit 0"
        << "outdated"
        << "" << std::optional<qint64>();
    QTest::newRow("edit of a message being summarised") << "edit 3"
                                                        << "outdated"
                                                        << "Before." << std::optional<qint64>(1);
    // The frontier is 1 before and after this edit, so comparing frontiers alone would not reveal
    // it.
    QTest::newRow("summary text edited by hand") << "hand"
                                                 << "outdated"
                                                 << "By hand." << std::optional<qint64>(1);
    // The batch is fixed before the request goes out. Worked out again with nine messages it would
    // reach 6, yet the frontier must end at 5.
    QTest::newRow("a new message does not matter") << "send"
                                                   << "success"
                                                   << "After." << std::optional<qint64>(5);
}

// The reply is held back until the change has been stored: what the model wrote describes the
// chat as it was, so it is dropped instead of undoing the change.
void TestSummaryService::changeWhileTheModelWrites()
{
    QFETCH(QString, change);
    QFETCH(QString, result);
    QFETCH(QString, content);
    QFETCH(std::optional<qint64>, frontier);

    GenerationFixture f;
    addNumbered(f, 8);
    f.store.setSummary(f.chatId, "Before.", 1);
    f.server.enqueue(LoopbackResponse::json(200, completionBody("After.")));
    // Runs inside the server's signal, while generateSummary is still waiting for its answer; the
    // nested wait finishes the change before the handler returns.
    QObject::connect(&f.server, &LoopbackServer::requestReceived, &f.server, [&] {
        if (change == QLatin1String("edit 0"))
            wait(f.service.editMessage(f.messageId(0), "changed"));
        else if (change == QLatin1String("edit 3"))
            wait(f.service.editMessage(f.messageId(3), "changed"));
        else if (change == QLatin1String("hand"))
            wait(f.store.app().chatSummariesDao().updateContent(f.chatId, "By hand.", 1, 0));
        else
            f.addLines({ { "user", "8" } });
    });

    QCOMPARE(resultName(wait(
                 f.summaryService->generateSummary("Aria", f.chatId, summarySettings(2), "User"))),
        result);
    // An outdated result is dropped without a second attempt.
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.summary()->content, content);
    QCOMPARE(f.summary()->lastSummarizedSortOrder, frontier);
}

void TestSummaryService::triggerRule_data()
{
    QTest::addColumn<int>("messages");
    QTest::addColumn<std::optional<qint64>>("frontier");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("due");

    // A run is due once the unsummarised messages reach the recent count plus the interval, 10 +
    // 20 = 30.
    QTest::newRow("29 unsummarised") << 29 << std::optional<qint64>() << true << false;
    QTest::newRow("30 unsummarised") << 30 << std::optional<qint64>() << true << true;
    // Frontier 4 leaves messages 5 to 34, which is 30; frontier 5 in the next row leaves 29, one
    // too few.
    QTest::newRow("30 after the frontier") << 35 << std::optional<qint64>(4) << true << true;
    QTest::newRow("29 after the frontier") << 35 << std::optional<qint64>(5) << true << false;
    QTest::newRow("disabled") << 40 << std::optional<qint64>() << false << false;
}

// Trigger interval 20 with 10 recent messages.
void TestSummaryService::triggerRule()
{
    QFETCH(int, messages);
    QFETCH(std::optional<qint64>, frontier);
    QFETCH(bool, enabled);
    QFETCH(bool, due);

    GenerationFixture f;
    addNumbered(f, messages);
    QCOMPARE(wait(f.summaryService->shouldAutoSummarize(f.chatId, frontier, 10, enabled, 20)), due);
}

void TestSummaryService::promptAssembly_data()
{
    QTest::addColumn<std::optional<QString>>("existing");
    QTest::addColumn<QString>("promptTemplate");
    QTest::addColumn<QString>("prompt");

    // A template that names no placeholder still gets the data: both blocks are appended, the
    // existing summary first, with blank lines between.
    QTest::newRow("no placeholders")
        << std::optional<QString>("Old") << "Summarise."
        << "Summarise.\n\n<existing_summary>\nOld\n</existing_summary>\n\n<messages>\nA: hi\n"
           "</messages>";
    QTest::newRow("placeholders, each occurrence")
        << std::optional<QString>("Old") << "{{messages}} / {{existing_summary}} / {{messages}}"
        << "<messages>\nA: hi\n</messages> / <existing_summary>\nOld\n</existing_summary> / "
           "<messages>\nA: hi\n</messages>";
    QTest::newRow("no existing summary keeps its placeholder")
        << std::optional<QString>() << "{{existing_summary}}|{{messages}}"
        << "{{existing_summary}}|<messages>\nA: hi\n</messages>";
}

void TestSummaryService::promptAssembly()
{
    QFETCH(std::optional<QString>, existing);
    QFETCH(QString, promptTemplate);
    QFETCH(QString, prompt);

    QCOMPARE(
        SummaryService::assemblePrompt(existing, QStringLiteral("A: hi"), promptTemplate), prompt);
}

void TestSummaryService::ghostwriteRequest_data()
{
    QTest::addColumn<int>("historySize");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("sentModel");

    QTest::newRow("own prompt and model, trimmed") << 2 << " Write as me. "
                                                   << " gw-model "
                                                   << "Write as me."
                                                   << "gw-model";
    // A prompt or model of nothing but white space counts as unset and falls back to the default
    // instruction and the general model.
    QTest::newRow("blank prompt and model")
        << 2 << " \n "
        << "  " << GhostwritingService::defaultInstruction << "m-1";
    QTest::newRow("no messages") << 0 << "Write."
                                 << ""
                                 << "Write."
                                 << "m-1";
}

void TestSummaryService::ghostwriteRequest()
{
    QFETCH(int, historySize);
    QFETCH(QString, prompt);
    QFETCH(QString, model);
    QFETCH(QString, instruction);
    QFETCH(QString, sentModel);

    GenerationFixture f;
    GhostwritingService ghostwriter(f.client);
    f.server.enqueue(LoopbackResponse::json(200, completionBody(" <think>hm</think> I wave. ")));
    // The literal {{user}} in the history must reach the server unchanged, as the expected list
    // below repeats the content verbatim.
    const QList<ChatMessage> history = QList<ChatMessage> { { "user", "Hello" },
        { "assistant", "Hi {{user}}" } }.first(historySize);
    const auto settings = GenerationFixture::defaultSettings().withGhostwritingModel(model);

    QCOMPARE(wait(ghostwriter.ghostwrite(history, "wave", settings, prompt)),
        QStringLiteral("<think>hm</think> I wave."));

    QStringList expected { "system: " + instruction };
    for (const ChatMessage& message : history)
        expected << message.role + ": " + message.content;
    // The outline comes last, as a user message behind a fixed lead, so a request with no history
    // still has a system and a user message.
    expected << "user: " + GhostwritingService::outlineLead + "\n\nwave";
    QCOMPARE(f.sentMessages(), expected);
    const QJsonObject sent = f.server.requests().first().json();
    QCOMPARE(sent.value("model").toString(), sentModel);
    QCOMPARE(sent.value("stream"), QJsonValue(false));
    QCOMPARE(sent.value("max_tokens").toInt(), settings.maxTokens());
    QVERIFY(!sent.contains("include_reasoning"));
}

void TestSummaryService::ghostwriteEmptyAnswer()
{
    GenerationFixture f;
    GhostwritingService ghostwriter(f.client);
    f.server.enqueue(LoopbackResponse::json(200, completionBody("   ")));

    // Stays empty if nothing is thrown, so a missing exception fails the comparison below. Unlike
    // summaries, which return a result value, ghostwriting reports an empty answer by throwing
    // through wait.
    QString failure;
    try {
        wait(ghostwriter.ghostwrite({}, "wave", GenerationFixture::defaultSettings(), {}));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    QCOMPARE(failure, QStringLiteral("Bad state: Ghostwriting returned an empty response."));
}

// Creates a QCoreApplication, which gives the tests an event loop without needing a display. The
// .moc include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSummaryService)
#include "tst_summaryservice.moc"
