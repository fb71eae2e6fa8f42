/*
 * Drives the chat service through whole turns and history changes, and checks the events emitted,
 * the rows stored and the requests sent. A turn test queues the server's answers first, then runs
 * the operation with wait and compares lines of text. Sending, regenerating and continuing are
 * drained and report a failure as a final "error" event; edits, deletions, switches and forks are
 * awaited directly and report it by throwing. Each test function builds its own fixture, so ids,
 * queued answers and rows do not carry over.
 */
#include "core/errors/failure.h"
#include "core/errors/stateerror.h"
#include "core/utils/classifyerror.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "generationfixture.h"
#include "refusedwrites.h"

#include <QRegularExpression>
#include <QTest>

using BlockingWait::wait;

namespace {

// One streamed piece: delta content and reasoning, either absent.
struct Piece {
    std::optional<QString> content;
    std::optional<QString> reasoning;
};

// Splits by UTF-16 unit, one piece for each, so a tag such as "<think>" arrives spread over seven
// chunks.
QList<Piece> characters(const QString& text)
{
    QList<Piece> pieces;
    for (const QChar character : text)
        pieces << Piece { QString(character) };
    return pieces;
}

// Adds the closing [DONE] itself. Tests of broken or stalled streams build their event list by
// hand to leave it out.
LoopbackResponse streamOf(const QList<Piece>& pieces)
{
    QList<QByteArray> events;
    for (const Piece& piece : pieces)
        events << deltaEvent(piece.content, piece.reasoning);
    events << doneEvent;
    return LoopbackResponse::events(events);
}

// Every row the chat's history operations may write, as text: the chat, its messages and
// alternatives, its summary and its active lorebook entries.
QStringList chatRows(EngineStore& store)
{
    // Column names go into each line so that a failed comparison shows which value changed, and
    // ordering by id makes two snapshots comparable line by line. A history operation that writes
    // to another table needs that table added here, or its leftovers go unnoticed.
    return store.run([](Connection& c) {
        QStringList rows;
        for (const char* table : { "chats", "messages", "message_alternatives", "chat_summaries",
                 "active_lorebook_entries" }) {
            Statement select = c.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table));
            while (select.step()) {
                QStringList values;
                for (int column = 0; column < select.columnCount(); ++column)
                    values << select.columnName(column) + '=' + select.value(column).toString();
                rows << QString::fromLatin1(table) + ": " + values.join(',');
            }
        }
        return rows;
    });
}

// Stands for a run of progress events in which nothing visible changed.
QStringList repeated(const QString& line, int times)
{
    QStringList lines;
    for (int i = 0; i < times; ++i)
        lines << line;
    return lines;
}

} // namespace

// QTest passes column values through QVariant, which needs these types registered; QFETCH then
// reads them back by the same type.
Q_DECLARE_METATYPE(Piece)
Q_DECLARE_METATYPE(LoopbackResponse)

class TestChatService : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void streamedReplyOneCharacterPerChunk();
    void streamedReplies_data();
    void streamedReplies();
    void jsonAnswerToAStreamedRequest_data();
    void jsonAnswerToAStreamedRequest();
    void emptyRepliesStoreNothing_data();
    void emptyRepliesStoreNothing();
    void nonStreamedReplies_data();
    void nonStreamedReplies();
    void warningDoesNotStopTheTurn();
    void cancellation_data();
    void cancellation();
    void consumerStopsPulling();
    void failures_data();
    void failures();
    void storingFailureKeepsTheStoreConsistent();
    void fullOrReadOnlyLibrarySaysSo_data();
    void fullOrReadOnlyLibrarySaysSo();
    void overlappingSendsKeepTheirPlaces();
    void regenerateIntoANewAlternative();
    void regenerateWithoutAssistantMessage();
    void continueAppendsWithoutSeparator_data();
    void continueAppendsWithoutSeparator();
    void continueRefusesOtherMessages();
    void editAndSwitchInvalidateTheSummary();
    void deleteInvalidatesTheSummary_data();
    void deleteInvalidatesTheSummary();
    void forkAtMessageCutsBackAndEmptiesTheSummary();
    void forkConversationCopiesTheChat();
    void forkConversationRefusals();
    void failedHistoryOperationLeavesTheChat_data();
    void failedHistoryOperationLeavesTheChat();
    void sentMessageTriggersAutomaticSummary();
};

void TestChatService::cleanup()
{
    // Deferred deletes are normally carried out by a running event loop. QTest calls this after
    // every test function and data row, and sending the events by hand makes objects released with
    // deleteLater go before the next fixture starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestChatService::streamedReplyOneCharacterPerChunk()
{
    GenerationFixture f;
    f.server.enqueue(streamOf(characters(QStringLiteral("<think>plan</think>Hello"))));

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), "Hi there")));

    // The thinking block fills first, the reply grows after it; held-back tag characters still
    // report progress.
    QStringList expected { "saved", "lorebook 0", "gen |" };
    // Seven repeats for the characters of "<think>", four lines for "plan", eight repeats for
    // "</think>" and five lines for "Hello": 24 characters give 24 events, on top of the "gen |"
    // that precedes them.
    expected << repeated("gen |", 7);
    expected << QStringList { "gen |p", "gen |pl", "gen |pla", "gen |plan" };
    expected << repeated("gen |plan", 8);
    expected << QStringList { "gen H|plan", "gen He|plan", "gen Hel|plan", "gen Hell|plan",
        "gen Hello|plan", "done" };
    QCOMPARE(outcome.events, expected);
    QCOMPARE(f.rows(), (QStringList { "user: Hi there", "assistant: Hello | plan" }));
    // A new reply is stored together with its alternative 0, already active, and the alternative's
    // content is the visible text without the thinking.
    QCOMPARE(f.alternatives(f.messageId(1)), QStringList { "0*: Hello" });

    const QJsonObject sent = f.server.requests().first().json();
    QCOMPARE(sent.value("model").toString(), QStringLiteral("m-1"));
    // defaultSettings sets neither streaming nor thinking, so these two checks also pin both as on
    // by default.
    QCOMPARE(sent.value("stream"), QJsonValue(true));
    QCOMPARE(sent.value("include_reasoning"), QJsonValue(true));
    QCOMPARE(f.sentMessages().last(), QStringLiteral("user: Hi there"));
}

void TestChatService::streamedReplies_data()
{
    QTest::addColumn<QList<Piece>>("pieces");
    QTest::addColumn<bool>("showThinking");
    QTest::addColumn<QString>("stored");

    QTest::newRow("thinking hidden")
        << characters("<think>plan</think>Hello") << false << "assistant: Hello";
    // A lone "<" may be the start of a tag and is held back at first; it has to come out again, in
    // place, once the next character rules a tag out.
    QTest::newRow("less-than and a space") << characters("a < b") << true << "assistant: a < b";
    // The stream ends while "<th" could still become a tag. What is held back must be flushed at
    // the end, or the stored reply would be just "Hi ".
    QTest::newRow("a tag start at the very end")
        << characters("Hi <th") << true << "assistant: Hi <th";
    // The pieces join to "<Thinking>why</REASONING>Yes". Both tags are cut in the middle, and the
    // closing tag ends the block although its name and case differ from the opening one.
    QTest::newRow("tags across chunks, any case")
        << QList<Piece> { { "<Thin" }, { "king>why</REASON" }, { "ing>Yes" } } << true
        << "assistant: Yes | why";
    // Here the thinking comes in its own field, two deltas without content followed by two without
    // reasoning; both sides are joined separately.
    QTest::newRow("reasoning field") << QList<Piece> { { {}, "pl" }, { {}, "an" }, { "Hel" },
        { "lo" } } << true << "assistant: Hello | plan";
    QTest::newRow("reasoning field hidden")
        << QList<Piece> { { {}, "plan" }, { "Hello" } } << false << "assistant: Hello";
    // Thinking alone counts as a reply as long as it is shown. The content is empty, hence the two
    // spaces before the bar. With thinking hidden the same answer is an empty reply, as
    // emptyRepliesStoreNothing expects.
    QTest::newRow("reasoning only")
        << QList<Piece> { { {}, "plan" } } << true << "assistant:  | plan";
}

void TestChatService::streamedReplies()
{
    QFETCH(QList<Piece>, pieces);
    QFETCH(bool, showThinking);
    QFETCH(QString, stored);

    GenerationFixture f;
    f.server.enqueue(streamOf(pieces));
    const auto settings = GenerationFixture::defaultSettings().withShowThinking(showThinking);

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(settings), "Hi")));

    // Only the last event is compared, since the number of "gen" events depends on how each row is
    // cut into pieces.
    QCOMPARE(outcome.events.last(), QStringLiteral("done"));
    QCOMPARE(f.rows(), (QStringList { "user: Hi", stored }));
    // With thinking hidden the key is left out of the request altogether, not sent as false.
    QCOMPARE(f.server.requests().first().json().contains("include_reasoning"), showThinking);
}

// Some proxies ignore "stream": true and answer with a plain completion; its text and thinking
// are the reply all the same, arriving at once.
void TestChatService::jsonAnswerToAStreamedRequest_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("showThinking");
    QTest::addColumn<QString>("generated");
    QTest::addColumn<QString>("stored");

    QTest::newRow("reasoning field")
        << QByteArray("application/json") << completionBody("Hello", QStringLiteral("plan")) << true
        << "gen Hello|plan"
        << "assistant: Hello | plan";
    // The content type carries a parameter, so recognising a plain JSON answer must not depend on
    // an exact match with "application/json".
    QTest::newRow("think tags, with a charset")
        << QByteArray("application/json; charset=utf-8")
        << completionBody("<think>plan</think>Hello") << true << "gen Hello|plan"
        << "assistant: Hello | plan";
    QTest::newRow("thinking hidden")
        << QByteArray("application/json") << completionBody("Hello", QStringLiteral("plan"))
        << false << "gen Hello|"
        << "assistant: Hello";
}

void TestChatService::jsonAnswerToAStreamedRequest()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, showThinking);
    QFETCH(QString, generated);
    QFETCH(QString, stored);

    GenerationFixture f;
    // The response is spelled out by hand because the content type varies between rows.
    f.server.enqueue({ .status = 200,
        .headers = { { "Content-Type", contentType } },
        .pieces = { { 0, body } } });
    const auto settings = GenerationFixture::defaultSettings().withShowThinking(showThinking);

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(settings), "Hi")));

    // The whole reply arrives in a single "gen" event, tags already taken apart, where a real
    // stream would give one for each delta.
    QCOMPARE(outcome.events, (QStringList { "saved", "lorebook 0", "gen |", generated, "done" }));
    QCOMPARE(f.rows(), (QStringList { "user: Hi", stored }));
    QCOMPARE(f.server.requests().first().json().value("stream"), QJsonValue(true));
}

// A reply with neither text nor thinking is a failure the user can retry, whatever the way it
// came and whatever the operation: nothing is stored, not even an empty message.
void TestChatService::emptyRepliesStoreNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("showThinking");
    QTest::addColumn<LoopbackResponse>("response");

    using R = LoopbackResponse;
    QTest::newRow("only [DONE]") << "send" << true << true << R::events({ doneEvent });
    // Three kinds of nothing: an empty content string, a delta with no keys, and empty strings for
    // both content and reasoning. None of them may count as text.
    QTest::newRow("empty deltas") << "send" << true << true
                                  << R::events({ deltaEvent(QString()), deltaEvent(std::nullopt),
                                         deltaEvent(QString(), QString()), doneEvent });
    // In a stream, a chunk without choices is simply passed over, so the turn ends as an empty
    // reply. The same gap in a non-streamed answer gives another error, see
    // nonStreamedReplies_data.
    QTest::newRow("no choices") << "send" << true << true
                                << R::events({ R"(data: {"id":"u","object":"chat.completion.)"
                                               R"(chunk","created":1,"model":"m","choices":[]})"
                                               "\n\n",
                                       doneEvent });
    // Streamed white space does reach the reply, so the check for emptiness has to look at the
    // trimmed text.
    QTest::newRow("white space only")
        << "send" << true << true << R::events({ deltaEvent(QStringLiteral("\n \n")), doneEvent });
    // The model did answer, but only with thinking that the settings hide, so nothing is left to
    // show or store.
    QTest::newRow("reasoning only, thinking hidden")
        << "send" << true << false
        << R::events({ deltaEvent(std::nullopt, QStringLiteral("plan")), doneEvent });
    QTest::newRow("JSON answer to a streamed request")
        << "send" << true << true << R::json(200, completionBody(QString()));
    QTest::newRow("not streamed") << "send" << false << true << R::json(200, completionBody("  "));
    QTest::newRow("regenerate") << "regenerate" << true << true << R::events({ doneEvent });
    QTest::newRow("regenerate, not streamed")
        << "regenerate" << false << true << R::json(200, completionBody(QString()));
    QTest::newRow("continue") << "continue" << true << true << R::events({ doneEvent });
    QTest::newRow("continue, not streamed")
        << "continue" << false << true << R::json(200, completionBody(QString()));
}

void TestChatService::emptyRepliesStoreNothing()
{
    QFETCH(QString, operation);
    QFETCH(bool, streaming);
    QFETCH(bool, showThinking);
    QFETCH(LoopbackResponse, response);

    GenerationFixture f;
    // The assistant message gives regenerate and continue something to work on, and shows
    // afterwards that its text and its alternatives were left alone.
    f.addLines({ { "user", "Hi" }, { "assistant", "Once" } });
    f.server.enqueue(response);
    const auto settings
        = GenerationFixture::defaultSettings().withStreaming(streaming).withShowThinking(
            showThinking);
    const auto token = std::make_shared<CancelToken>();

    const StreamOutcome outcome
        = wait(drain(operation == "send" ? f.service.sendMessage(token, f.inputs(settings), "Again")
                : operation == "regenerate"
                ? f.service.regenerate(token, f.inputs(settings))
                : f.service.continueWriting(token, f.inputs(settings), f.messageId(1))));

    QCOMPARE(outcome.events.last(),
        QStringLiteral("error EmptyReplyException: The model returned an empty reply."));
    // A turn ends exactly once: the pattern matches each possible ending used here, so an "error"
    // followed by a "done" would count as two.
    QCOMPARE(outcome.events.filter(QRegularExpression("^(error|done|alternative)")).size(), 1);
    const ErrorInfo shown = classifyError(outcome.error);
    QCOMPARE(shown.title, QStringLiteral("Empty Reply"));
    QVERIFY(shown.canRetry);
    // Sending saves the user's message before the request goes out, so it stays even though the
    // reply failed. Regenerating and continuing add no user message.
    QStringList before { "user: Hi", "assistant: Once" };
    if (operation == "send")
        before << "user: Again";
    QCOMPARE(f.rows(), before);
    QCOMPARE(f.alternatives(f.messageId(1)), QStringList { "0*: Once" });
}

void TestChatService::nonStreamedReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("rows");

    const QStringList start { "saved", "lorebook 0", "gen |" };
    // The block is taken out, then the rest is trimmed: "  <think>plan</think>\n\nAnswer  "
    // becomes "Answer" with the thinking "plan". When not streamed, a send goes from the empty
    // "gen |" straight to "done", with no event for the text.
    QTest::newRow("think block") << completionBody("  <think>plan</think>\n\nAnswer  ")
                                 << start + QStringList { "done" }
                                 << QStringList { "user: Hi", "assistant: Answer | plan" };
    // When both are present the reasoning field wins. The tagged text is still cut from the reply,
    // but "tagged" is stored nowhere.
    QTest::newRow("reasoning field before tags")
        << completionBody("<think>tagged</think>Answer", QStringLiteral("deep"))
        << start + QStringList { "done" } << QStringList { "user: Hi", "assistant: Answer | deep" };
    QTest::newRow("no choices") << QByteArray(
        R"({"id":"r","object":"chat.completion","created":1,"model":"m",)"
        R"("choices":[]})") << start + QStringList { "error No response received from the model." }
                                << QStringList { "user: Hi" };
}

void TestChatService::nonStreamedReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, events);
    QFETCH(QStringList, rows);

    GenerationFixture f;
    f.server.enqueue(LoopbackResponse::json(200, body));
    const auto settings = GenerationFixture::defaultSettings().withStreaming(false);

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(settings), "Hi")));

    QCOMPARE(outcome.events, events);
    QCOMPARE(f.rows(), rows);
    QCOMPARE(f.server.requests().first().json().value("stream"), QJsonValue(false));
}

void TestChatService::warningDoesNotStopTheTurn()
{
    GenerationFixture f;
    f.server.enqueue(LoopbackResponse::json(200, completionBody("Fine")));
    // 40 of 50 tokens go to the reply: the card cannot fit.
    const auto settings = GenerationFixture::defaultSettings()
                              .withStreaming(false)
                              .withContextMaxTokens(50)
                              .withMaxTokens(40);

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(settings), "Hi")));

    // The warning comes after the lorebook step and before the first "gen", and the request is
    // sent all the same. With 40 of 50 tokens reserved, 10 are left for the whole prompt.
    QCOMPARE(outcome.events,
        (QStringList { "saved", "lorebook 0", "warning " + ContextBuilder::cardTooLargeWarning,
            "gen |", "done" }));
    QCOMPARE(f.rows(), (QStringList { "user: Hi", "assistant: Fine" }));
}

void TestChatService::cancellation_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::newRow("streamed") << true;
    QTest::newRow("not streamed") << false;
}

void TestChatService::cancellation()
{
    QFETCH(bool, streaming);

    GenerationFixture f;
    // An earlier exchange is in place so that the check at the end also shows that cancelling
    // leaves the older messages alone.
    f.addLines({ { "user", "Earlier" }, { "assistant", "Reply" } });
    LoopbackResponse stalled = streaming
        ? LoopbackResponse::events({ deltaEvent(QStringLiteral("Par")) })
        : LoopbackResponse::noAnswer();
    // The response does not finish by itself, so the turn can only end through the token. If
    // cancelling failed to work, the "cancelled" event would not come.
    stalled.ending = LoopbackResponse::Ending::Stall;
    f.server.enqueue(stalled);
    const auto token = std::make_shared<CancelToken>();
    // Without streaming nothing arrives: the user cancels once the request is out.
    QObject::connect(&f.server, &LoopbackServer::requestReceived, token.get(), [&] {
        if (!streaming)
            token->cancel();
    });
    // The first Generating event is empty and comes before any text, so it is skipped; cancelling
    // on it would end the turn before "gen Par|" was seen.
    const auto cancelOnText = [&](const ChatStreamState& state) {
        const auto* generating = std::get_if<ChatStream::Generating>(&state);
        if (generating && !generating->content.isEmpty())
            token->cancel();
    };
    const auto settings = GenerationFixture::defaultSettings().withStreaming(streaming);

    const StreamOutcome outcome
        = wait(drain(f.service.sendMessage(token, f.inputs(settings), "Again"), cancelOnText));

    QStringList expected { "saved", "lorebook 0", "gen |" };
    if (streaming)
        expected << "gen Par|";
    expected << "cancelled";
    QCOMPARE(outcome.events, expected);
    // The partial text "Par" was shown but is not stored, while the user's message, saved before
    // the request, remains.
    QCOMPARE(f.rows(), (QStringList { "user: Earlier", "assistant: Reply", "user: Again" }));
    // The server learns of the closed connection through its socket, some time after the turn has
    // ended, so this has to be polled.
    QTRY_VERIFY(f.server.requests().first().closedByClient);
}

// A consumer that goes away mid-stream ends the generation there: the request is released and
// nothing more is stored.
void TestChatService::consumerStopsPulling()
{
    GenerationFixture f;
    LoopbackResponse stalled = LoopbackResponse::events({ deltaEvent(QStringLiteral("Par")) });
    stalled.ending = LoopbackResponse::Ending::Stall;
    f.server.enqueue(stalled);
    {
        // The generator lives only in this block. Leaving it destroys the suspended generator, and
        // that alone must release the request: the token is not cancelled here.
        auto events = f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), "Hi");
        // The coroutine reaches its captures through the lambda object, so untilText must stay
        // alive until wait returns.
        auto untilText = [&]() -> QCoro::Task<QStringList> {
            QStringList seen;
            auto event = co_await events.begin();
            while (event != events.end() && !seen.contains("gen Par|")) {
                seen << describeEvent(*event);
                // After the text has been seen there must be no further pull: the response stalls,
                // and waiting for a next event would hang the test.
                if (!seen.contains("gen Par|"))
                    co_await ++event;
            }
            co_return seen;
        };
        QCOMPARE(wait(untilText()), (QStringList { "saved", "lorebook 0", "gen |", "gen Par|" }));
    }
    QTRY_VERIFY(f.server.requests().first().closedByClient);
    // As with a cancelled turn, the partial reply is dropped and the user's message kept.
    QCOMPARE(f.rows(), QStringList { "user: Hi" });
}

void TestChatService::failures_data()
{
    // The message column is the text in the StreamError event, here the name of the failure type;
    // failureMessage is what the carried Failure object says. The two are checked separately.
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failureMessage");

    using R = LoopbackResponse;
    // The error object sits between two ordinary deltas. It has to end the turn at once: "lo" must
    // not extend the reply, and the "Hel" already received is not stored.
    QTest::newRow("error object mid-stream") << R::events({ deltaEvent(QStringLiteral("Hel")),
        R"(data: {"error":{"message":"Provider returned error","code":502}})"
        "\n\n",
        deltaEvent(QStringLiteral("lo")) }) << true
                                             << "ServerFailure"
                                             << "Provider returned error";
    // No [DONE] is sent, so the connection closes after "Hel" with the reply unfinished. That must
    // come out as a network failure and not as a short but complete answer.
    R closed = R::events({ deltaEvent(QStringLiteral("Hel")), "" }, 30);
    closed.chunked = false;
    closed.ending = R::Ending::Close;
    QTest::newRow("connection closed early") << closed << true << "NetworkFailure"
                                             << "Unable to connect. Check your network.";
    QTest::newRow("401, streamed")
        << R::json(401, R"({"error":{"message":"Incorrect API key"}})") << true << "AuthFailure"
        << "Invalid or missing API key.";
    // The wait in the message comes from the Retry-After header: "12" gives "Retry after 12s."
    QTest::newRow("429, not streamed")
        << R::json(429, R"({"error":"slow down"})", { { "Retry-After", "12" } }) << false
        << "RateLimitFailure"
        << "Rate limited. Retry after 12s.";
}

// A failure ends the turn with StreamError carrying the failure; only the user's message stays.
void TestChatService::failures()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(bool, streaming);
    QFETCH(QString, message);
    QFETCH(QString, failureMessage);

    GenerationFixture f;
    f.server.enqueue(response);
    const auto settings = GenerationFixture::defaultSettings().withStreaming(streaming);

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(settings), "Hi")));

    QCOMPARE(outcome.events.last(), "error " + message);
    QCOMPARE(outcome.events.filter(QStringLiteral("error")).size(), 1);
    QVERIFY(outcome.error);
    // The type behind an exception_ptr can only be reached by throwing it again. Any type not
    // derived from Failure lands in the second handler and fails the test.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const Failure& failure) {
        QCOMPARE(failure.message(), failureMessage);
    } catch (...) {
        QFAIL("the event carries no Failure");
    }
    QCOMPARE(f.rows(), QStringList { "user: Hi" });
}

void TestChatService::storingFailureKeepsTheStoreConsistent()
{
    GenerationFixture f;
    // The trigger refuses only assistant rows, so saving the user's message still works and the
    // failure strikes late, when the finished reply is to be stored.
    f.store.run([](Connection& c) {
        c.execute(QStringLiteral("CREATE TRIGGER refuse_replies BEFORE INSERT ON messages "
                                 "WHEN NEW.role = 'assistant' BEGIN "
                                 "SELECT RAISE(ABORT, 'disk is full'); END"));
    });
    f.server.enqueue(streamOf({ { "Hello" } }));

    const StreamOutcome outcome
        = wait(drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), "Hi")));

    // The five are "saved", "lorebook 0", "gen |", "gen Hello|" and the error: the reply was
    // generated in full before storing it failed.
    QCOMPARE(outcome.events.size(), 5);
    QVERIFY(outcome.events.last().startsWith("error "));
    QVERIFY(outcome.events.last().contains("disk is full"));
    QCOMPARE(f.rows(), QStringList { "user: Hi" });
    // The history would not show an alternative without a message, so the table is counted
    // directly. A reply and its first alternative are stored together or not at all.
    const qint64 alternatives
        = f.store.run([](Connection& c) { return TestDatabase::count(c, "message_alternatives"); });
    QCOMPARE(alternatives, 0);
}

// The database may not grow (a full disk) or not be written at all: the send fails with the
// message that says so, and what the chat held stays as it was.
void TestChatService::fullOrReadOnlyLibrarySaysSo_data()
{
    RefusedWrites::addRows();
}

void TestChatService::fullOrReadOnlyLibrarySaysSo()
{
    QFETCH(QString, pragma);
    QFETCH(QString, title);
    QFETCH(QString, message);
    GenerationFixture f;
    f.server.enqueue(streamOf({ { "Hello" } }));
    // A normal turn first, so the chat holds two rows whose survival can be checked once writes
    // are refused.
    wait(drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), "Hi")));
    const QStringList before = f.rows();
    QCOMPARE(before.size(), 2);
    f.store.run([pragma](Connection& c) { RefusedWrites::bringAbout(c, pragma); });

    // Long enough to need pages the file does not have.
    const QString text = QString(200000, QLatin1Char('x'));
    const StreamOutcome outcome
        = wait(drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), text)));

    // Here saving the user's message is itself what fails, so unlike after a failed request not
    // even that message is added.
    QCOMPARE(outcome.events.last(), "error " + message);
    QCOMPARE(classifyError(outcome.error).title, title);
    QCOMPARE(classifyError(outcome.error).message, message);
    f.store.run([](Connection& c) { RefusedWrites::lift(c); });
    QCOMPARE(f.rows(), before);
}

// The chat screen refuses a second send while one runs; should one slip through, both turns
// still end properly and every message keeps a place of its own.
void TestChatService::overlappingSendsKeepTheirPlaces()
{
    GenerationFixture f;
    f.server.enqueue(streamOf({ { "One" } }));
    f.server.enqueue(streamOf({ { "Two" } }));

    auto both = [&]() -> QCoro::Task<QList<StreamOutcome>> {
        // A QCoro::Task starts running when it is called, up to its first suspension. Both sends
        // are therefore under way before the first is awaited; awaiting one before creating the
        // other would run them in turn.
        auto first = drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), "A"));
        auto second
            = drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(), "B"));
        StreamOutcome a = co_await first;
        StreamOutcome b = co_await second;
        co_return QList<StreamOutcome> { a, b };
    };
    const QList<StreamOutcome> outcomes = wait(both());

    QCOMPARE(outcomes.at(0).events.last(), QStringLiteral("done"));
    QCOMPARE(outcomes.at(1).events.last(), QStringLiteral("done"));
    QList<qint64> sortOrders;
    for (const MessageEntity& message : f.store.history(f.chatId))
        sortOrders << message.sortOrder();
    // Two user messages and two replies take the places 0 to 3 with no gap or duplicate. Which
    // reply ends up at which place is left open, as the order depends on how the turns interleave.
    QCOMPARE(sortOrders, (QList<qint64> { 0, 1, 2, 3 }));
}

void TestChatService::regenerateIntoANewAlternative()
{
    GenerationFixture f;
    // The last message is the user's, so regenerate has to look back for the latest assistant
    // message, at index 1, and replace its text in place.
    f.addLines({ { "user", "Hi" }, { "assistant", "Old" }, { "user", "Still there?" } });
    f.server.enqueue(streamOf(characters("New")));

    const StreamOutcome outcome
        = wait(drain(f.service.regenerate(std::make_shared<CancelToken>(), f.inputs())));

    // No "saved", because no user message is added, and "alternative" takes the place of "done" as
    // the ending.
    QCOMPARE(outcome.events,
        (QStringList { "lorebook 0", "gen |", "gen N|", "gen Ne|", "gen New|", "alternative" }));
    QCOMPARE(f.rows(), (QStringList { "user: Hi", "assistant: New", "user: Still there?" }));
    QCOMPARE(f.alternatives(f.messageId(1)), (QStringList { "0: Old", "1*: New" }));
    // Only the history before the regenerated reply is sent.
    QCOMPARE(f.sentMessages().mid(1), QStringList { "user: Hi" });
}

void TestChatService::regenerateWithoutAssistantMessage()
{
    GenerationFixture f;
    f.addLines({ { "user", "Hi" } });

    const StreamOutcome outcome
        = wait(drain(f.service.regenerate(std::make_shared<CancelToken>(), f.inputs())));

    QCOMPARE(outcome.events, QStringList { "error No assistant message to regenerate." });
    // The refusal comes before any network traffic. No answer is queued on the server for this
    // test either.
    QCOMPARE(f.server.requests().size(), 0);
}

void TestChatService::continueAppendsWithoutSeparator_data()
{
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("stored");

    // The events carry only the new text, not the "Once upon" it extends. The piece starts with a
    // space, hence the two spaces in "gen  |", and storing joins the parts as they are.
    QTest::newRow("streamed") << true << streamOf(characters(" a time"))
                              << QStringList { "lorebook 0", "gen |", "gen  |", "gen  a|",
                                     "gen  a |", "gen  a t|", "gen  a ti|", "gen  a tim|",
                                     "gen  a time|", "done" }
                              << "assistant: Once upon a time";
    // Untrimmed: the spaces and line breaks around the tag block are the model's.
    QTest::newRow("not streamed") << false
                                  << LoopbackResponse::json(
                                         200, completionBody(" <think>x</think>\n\nmore  "))
                                  << QStringList { "lorebook 0", "gen |", "gen  \n\nmore  |x",
                                         "done" }
                                  << "assistant: Once upon \n\nmore   | x";
}

void TestChatService::continueAppendsWithoutSeparator()
{
    QFETCH(bool, streaming);
    QFETCH(LoopbackResponse, response);
    QFETCH(QStringList, events);
    QFETCH(QString, stored);

    GenerationFixture f;
    f.addLines({ { "user", "Tell me" }, { "assistant", "Once upon" } });
    f.server.enqueue(response);
    const auto settings = GenerationFixture::defaultSettings().withStreaming(streaming);

    const StreamOutcome outcome = wait(drain(f.service.continueWriting(
        std::make_shared<CancelToken>(), f.inputs(settings), f.messageId(1))));

    QCOMPARE(outcome.events, events);
    QCOMPARE(f.rows(), (QStringList { "user: Tell me", stored }));
    // The request ends with a system instruction to continue, not with the assistant's unfinished
    // text or a user message.
    QCOMPARE(f.sentMessages().last(), "system: " + ChatService::continueInstruction);
}

void TestChatService::continueRefusesOtherMessages()
{
    GenerationFixture f;
    f.addLines({ { "user", "Tell me" } });

    // A user message and an id that names no message in the chat get the same answer, as a single
    // error event and without an exception.
    for (const qint64 id : { f.messageId(0), qint64(4711) }) {
        const StreamOutcome outcome = wait(
            drain(f.service.continueWriting(std::make_shared<CancelToken>(), f.inputs(), id)));
        QCOMPARE(outcome.events, QStringList { "error No assistant message to continue." });
    }
}

void TestChatService::editAndSwitchInvalidateTheSummary()
{
    GenerationFixture f;
    f.addLines({ { "user", "a" }, { "assistant", "b" }, { "user", "c" }, { "assistant", "d" } });
    const qint64 reply = f.messageId(3);
    // The last reply gets a second alternative, which becomes active, so that switching back to
    // alternative 0 below is a real change.
    wait(f.store.app().messagesDao().saveAlternativeAndActivate(reply, "d2", std::nullopt, 1));
    // The summary reaches up to sort order 3, so it covers all four messages and a change to any
    // of them makes it out of date.
    f.store.setSummary(f.chatId, "Story", 3);

    // The same text changes nothing.
    wait(f.service.editMessage(f.messageId(0), "a"));
    QCOMPARE(f.summary()->content, QStringLiteral("Story"));

    // The switch changes text the summary was built from. The summary row stays, but its content,
    // frontier and count are reset together; a frontier left behind would keep the covered
    // messages out of the next summary.
    wait(f.service.switchAlternative(0, reply));
    QCOMPARE(f.rows().last(), QStringLiteral("assistant: d"));
    QCOMPARE(f.summary()->content, QString());
    QCOMPARE(f.summary()->lastSummarizedSortOrder, std::nullopt);
    QCOMPARE(f.summary()->summarizedMessageCount, 0);

    // Restores a summary of two messages, with its frontier at sort order 1. Message 3 lies beyond
    // it and can change freely; message 1 is the frontier itself and still counts as covered.
    f.store.run(
        [&](Connection& c) { ChatSummariesDao::updateContent(c, f.chatId, "Story", 1, 2); });
    wait(f.service.editMessage(f.messageId(3), "changed after the summary"));
    QCOMPARE(f.summary()->content, QStringLiteral("Story"));
    wait(f.service.editMessage(f.messageId(1), "changed"));
    QCOMPARE(f.rows().at(1), QStringLiteral("assistant: changed"));
    QCOMPARE(f.summary()->content, QString());
}

void TestChatService::deleteInvalidatesTheSummary_data()
{
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("summary");
    // With the frontier at sort order 2, deleting message 1 empties the summary and deleting
    // message 3 leaves it as it is.
    QTest::newRow("a message the summary covers") << 1 << QString();
    QTest::newRow("a message after the summary") << 3 << QStringLiteral("Story");
}

void TestChatService::deleteInvalidatesTheSummary()
{
    QFETCH(int, deleted);
    QFETCH(QString, summary);

    GenerationFixture f;
    f.addLines({ { "user", "a" }, { "assistant", "b" }, { "user", "c" }, { "assistant", "d" } });
    f.store.setSummary(f.chatId, "Story", 2);
    // Taken before the deletion, so the comparison also shows that the other messages kept their
    // text and order.
    QStringList remaining = f.rows();
    remaining.removeAt(deleted);

    wait(f.service.deleteMessage(f.messageId(deleted)));

    QCOMPARE(f.rows(), remaining);
    QCOMPARE(f.summary()->content, summary);
}

// An emptied summary gives up its frontier too, so the messages it covered are back in the
// prompt and in the next summary.
void TestChatService::forkAtMessageCutsBackAndEmptiesTheSummary()
{
    GenerationFixture f;
    QList<EngineStore::Line> lines;
    // Even numbers are the user's and odd ones the assistant's, and each text is its own position,
    // so the last row left tells where the cut fell.
    for (int i = 0; i < 12; ++i)
        lines << EngineStore::Line { i % 2 ? "assistant" : "user", QString::number(i) };
    f.addLines(lines);
    f.store.setSummary(f.chatId, "Story", 10);

    // The message cut at stays, so 0 to 7 remain, eight rows. The summary reached up to 10 and so
    // told of messages 8 to 10, which are gone; it cannot be kept in part.
    QCOMPARE(wait(f.service.forkAtMessage(f.chatId, f.messageId(7))), 7);

    QCOMPARE(f.rows().size(), 8);
    QCOMPARE(f.rows().last(), QStringLiteral("assistant: 7"));
    const auto summary = f.summary();
    QCOMPARE(summary->content, QString());
    QCOMPARE(summary->lastSummarizedSortOrder, std::nullopt);
    QCOMPARE(summary->summarizedMessageCount, 0);
}

void TestChatService::forkConversationCopiesTheChat()
{
    GenerationFixture f;
    const qint64 book = f.store.addLorebook(LorebookEntity(
        { .name = QStringLiteral("World"), .scanDepth = 4, .tokenBudget = 500, .ttl = 3 }));
    const qint64 entry = f.store.addEntry(
        keyedEntry(book, "Castle", { "castle" }, QStringLiteral("The castle is old.")));
    f.store.link(f.chatId, book);
    f.addLines({ { "user", "To the castle" }, { "assistant", "We ride" }, { "user", "Later" },
        { "assistant", "Much later" } });
    const qint64 forked = f.messageId(1);
    // The message forked at has two alternatives, the second one active. The copy must take over
    // both and the choice between them, not just the visible text.
    wait(f.store.app().messagesDao().saveAlternativeAndActivate(forked, "We run", std::nullopt, 2));
    const QStringList sourceRows = f.rows();

    const qint64 fork = wait(f.service.forkConversation(
        "Aria", f.chatId, GenerationFixture::defaultSettings(), forked, "User"));

    // The fork ends with the chosen message: "Later" and "Much later" stay behind in the source
    // chat.
    QCOMPARE(f.rows(fork), (QStringList { "user: To the castle", "assistant: We run" }));
    QCOMPARE(f.alternatives(f.store.history(fork).at(1).id()),
        (QStringList { "0: We ride", "1*: We run" }));
    const db::Chat chat = wait(f.store.app().messagesDao().getChatById(fork));
    QCOMPARE(chat.title, QStringLiteral("Fork of Chat"));
    const auto links = f.store.run([fork](Connection& c) {
        return TestDatabase::count(
            c, "chat_lorebook_links", QStringLiteral("chat_id = %1").arg(fork));
    });
    QCOMPARE(links, 1);
    QCOMPARE(f.summary(fork)->enabled, false);
    // The user may generate in the new chat while its rebuild still runs: activation is one
    // transaction, so the two never insert the same entry twice.
    f.server.enqueue(streamOf({ { "Onward" } }));
    // The inputs still name the source chat, so the id is replaced to make the turn run in the
    // fork.
    ChatPromptInputs forkInputs = f.inputs();
    forkInputs.chatId = fork;
    const StreamOutcome outcome
        = wait(drain(f.service.generateResponse(std::make_shared<CancelToken>(), forkInputs)));
    QCOMPARE(outcome.events.last(), QStringLiteral("done"));
    // The fork's active entries are rebuilt in the background, so the result is polled. The entry
    // is found through "castle" in the copied messages; "Onward" does not contain the keyword.
    QTRY_COMPARE(f.store.activeTtls(fork).keys(), QList<qint64> { entry });
    // Reading the entries by key could hide a duplicate row, so the rows themselves are counted as
    // well.
    const auto activeRows = f.store.run([fork](Connection& c) {
        return TestDatabase::count(
            c, "active_lorebook_entries", QStringLiteral("chat_id = %1").arg(fork));
    });
    QCOMPARE(activeRows, 1);
    // Neither the fork nor the turn generated in it may touch the messages of the source chat.
    QCOMPARE(f.rows(), sourceRows);
}

void TestChatService::forkConversationRefusals()
{
    GenerationFixture f;
    f.addLines({ { "user", "Hi" }, { "assistant", "Hello" } });
    const qint64 other = f.store.addChat(f.characterId);
    // Returns the error text, or an empty string when the fork succeeds, which then fails the
    // comparison. Exceptions of other types pass through and fail the test by themselves.
    const auto failureOf = [&](qint64 chatId, qint64 messageId) {
        try {
            wait(f.service.forkConversation(
                "Aria", chatId, GenerationFixture::defaultSettings(), messageId, "User"));
        } catch (const StateError& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };

    // Each call breaks one rule only: first an assistant message in the wrong chat, then a user
    // message in the right one. That way neither refusal can stand in for the other.
    QCOMPARE(failureOf(other, f.messageId(1)),
        QStringLiteral("Bad state: Message does not belong to this chat."));
    QCOMPARE(failureOf(f.chatId, f.messageId(0)),
        QStringLiteral("Bad state: Only assistant messages can be forked."));
}

void TestChatService::failedHistoryOperationLeavesTheChat_data()
{
    // The message column is a position in the chat, with -1 standing for the message of the other
    // chat. lastWriteFails decides whether the trigger that refuses summary updates is set up.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("lastWriteFails");
    QTest::addColumn<QString>("error");

    // The last write of each is emptying the summary, which covers the whole chat.
    const QString full = QStringLiteral("disk is full");
    QTest::newRow("swipe") << "swipe" << 1 << true << full;
    QTest::newRow("edit") << "edit" << 0 << true << full;
    QTest::newRow("delete") << "delete" << 1 << true << full;
    QTest::newRow("cut back") << "cut back" << 1 << true << full;
    QTest::newRow("edit and cut back") << "edit and cut back" << 1 << true << full;
    // A precondition, checked where the writes happen.
    QTest::newRow("cut back at another chat's message")
        << "cut back" << -1 << false << QStringLiteral("Message does not belong to this chat.");
}

// An operation that fails anywhere leaves every row it would have written as it was: not half a
// swipe or an edit without its summary invalidation.
void TestChatService::failedHistoryOperationLeavesTheChat()
{
    QFETCH(QString, operation);
    QFETCH(int, message);
    QFETCH(bool, lastWriteFails);
    QFETCH(QString, error);

    GenerationFixture f;
    const qint64 book = f.store.addLorebook(LorebookEntity({ .name = QStringLiteral("World") }));
    const qint64 entry = f.store.addEntry(keyedEntry(book, "Castle", { "castle" }, "Old."));
    f.addLines({ { "user", "a" }, { "assistant", "b" }, { "user", "c" }, { "assistant", "d" } });
    // The second alternative is active at the start, so the swipe to alternative 0 really writes
    // before the summary update fails.
    wait(f.store.app().messagesDao().saveAlternativeAndActivate(
        f.messageId(1), "b2", std::nullopt, 1));
    f.store.setSummary(f.chatId, "Story", 3);
    // An active entry gives that table a row too, so the snapshot would show if a failed operation
    // had cleared it.
    f.store.run([&](Connection& c) {
        ActiveLorebookEntriesDao::insertActiveEntry(
            c, db::ActiveLorebookEntriesCompanion::insert(f.chatId, entry, 1, 2));
    });
    const qint64 other = f.store.addChat(f.characterId);
    f.addLines({ { "user", "elsewhere" } }, other);
    const qint64 id = message < 0 ? f.store.history(other).first().id() : f.messageId(message);
    // The trigger refuses only updates of the summary, the last step, so the earlier writes have
    // already gone through when the error strikes. The comparison below therefore passes only if
    // they are rolled back with it.
    if (lastWriteFails) {
        f.store.run([](Connection& c) {
            c.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_summary BEFORE UPDATE ON "
                                     "chat_summaries BEGIN SELECT RAISE(ABORT, 'disk is full'); "
                                     "END"));
        });
    }
    // Taken after all the setup, so any difference later comes from the operation alone.
    const QStringList before = chatRows(f.store);

    // Stays empty when nothing is thrown, so an operation that wrongly succeeds fails the check on
    // the message below.
    QString failure;
    try {
        if (operation == QLatin1String("swipe"))
            wait(f.service.switchAlternative(0, id));
        else if (operation == QLatin1String("edit"))
            wait(f.service.editMessage(id, "changed"));
        else if (operation == QLatin1String("delete"))
            wait(f.service.deleteMessage(id));
        else if (operation == QLatin1String("cut back"))
            wait(f.service.forkAtMessage(f.chatId, id));
        else
            wait(f.service.editAndCutBack(f.chatId, id, "changed"));
    } catch (const std::exception& exception) {
        failure = QString::fromUtf8(exception.what());
    }

    QVERIFY2(failure.contains(error), qPrintable(failure));
    // The whole rows of all five tables are compared, not just the visible text, so a changed
    // index, count or frontier shows up as well.
    QCOMPARE(chatRows(f.store), before);
}

// Trigger interval 2 with 2 recent messages: after the turn 5 messages are unsummarised, so the
// first 3 are summarised in the background.
void TestChatService::sentMessageTriggersAutomaticSummary()
{
    GenerationFixture f;
    f.addLines({ { "user", "a" }, { "assistant", "b" }, { "user", "c" } });
    // Automatic summaries are switched on in two places in this test, in the chat's own summary
    // row here and in the settings below.
    f.store.run([&](Connection& c) {
        db::ChatSummariesCompanion row = db::ChatSummariesCompanion::insert(f.chatId);
        row.enabled = true;
        ChatSummariesDao::upsertSummary(c, row);
    });
    // Answers are queued in the order the requests will come: first the reply to the user, then
    // the summary. The summary's request is thus the one at index 1.
    f.server.enqueue(streamOf({ { "e" } }));
    f.server.enqueue(LoopbackResponse::json(200, completionBody("  The story begins. ")));
    const auto settings = GenerationFixture::defaultSettings()
                              .withSummaryEnabled(true)
                              .withSummaryTriggerInterval(2)
                              .withSummaryRecentMessageCount(2);

    const StreamOutcome outcome = wait(
        drain(f.service.sendMessage(std::make_shared<CancelToken>(), f.inputs(settings), "d")));
    QCOMPARE(outcome.events.last(), QStringLiteral("done"));

    // The summary is written after the turn has already reported "done", so it has to be waited
    // for. Its text is stored trimmed.
    QTRY_COMPARE(f.summary()->content, QStringLiteral("The story begins."));
    // The messages are a, b, c, d and e at sort orders 0 to 4. Keeping the 2 most recent leaves 5
    // - 2 = 3 to summarise, so the frontier is 2 and the count 3.
    QCOMPARE(f.summary()->lastSummarizedSortOrder, 2);
    QCOMPARE(f.summary()->summarizedMessageCount, 3);
    const QStringList prompt = f.sentMessages(1);
    QCOMPARE(prompt.size(), 1);
    // The request is a single message with the covered lines inside it, labelled with the
    // speakers' names instead of their roles. The closing tag right after "c" shows that "d" and
    // "e" were left out.
    QVERIFY(prompt.first().contains("<messages>\nUser: a\nAria: b\nUser: c\n</messages>"));
}

// Creates a QCoreApplication without a GUI, which is enough for the event loop that the sockets
// and coroutines need.
QTEST_GUILESS_MAIN(TestChatService)
#include "tst_chatservice.moc"
