/*
 * Checks the chat-completion data layer from its bytes to the text a user reads: the JSON of
 * requests, responses and stream chunks, the splitting of a server-sent event stream into chunks,
 * and the mapping of errors to an icon, title, message and retry flag. Most tests are tables,
 * where a _data slot lists inputs with expected results and the slot of the same name runs once
 * per row. Stream tests feed byte pieces through an async generator into
 * StreamingHandler::parseSSEStream and block until the outcome, chunks plus a possible error, is
 * collected. A message handler installed for the whole run gathers the "SSE" warnings in a global
 * list, which has to be cleared before each count.
 */
#include "core/errors/appexception.h"
#include "core/errors/characterimportexception.h"
#include "core/errors/databaseexception.h"
#include "core/errors/emptyreplyexception.h"
#include "core/errors/errordescription.h"
#include "core/errors/failure.h"
#include "core/errors/lorebookimportexception.h"
#include "core/utils/blockingwait.h"
#include "core/utils/classifyerror.h"
#include "data/api/models/chatcompletionchunk.h"
#include "data/api/models/chatcompletionrequest.h"
#include "data/api/models/chatcompletionresponse.h"
#include "data/api/models/wireformatexception.h"
#include "data/api/streaminghandler.h"
#include "ssetestsupport.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>
#include <sqlite3.h>
#include <system_error>

using BlockingWait::wait;
using MakeError = std::function<std::exception_ptr()>;
// QTest::addColumn and QFETCH carry values through the meta-type system, so types used as columns
// are declared to it here.
Q_DECLARE_METATYPE(MakeError)
Q_DECLARE_METATYPE(ErrorIcon)

namespace {

// Filled by recordWarnings, emptied by init() before each row and again inside the loop that
// parses one row's stream many times.
QStringList g_sseWarnings;
// Set in initTestCase and called by recordWarnings without a check, so the handler must have been
// stored before any other message arrives.
QtMessageHandler g_previousHandler = nullptr;

// Keeps warnings of the "SSE" category for counting and swallows them, so expected ones don't
// clutter the output. All other messages go on to the handler that was installed before, which
// keeps normal test logging working.
void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "SSE") == 0) {
        g_sseWarnings << message;
        return;
    }
    g_previousHandler(type, context, message);
}

// Parses literal JSON for the tests. A syntax error aborts the run instead of returning an empty
// object, since otherwise a typo in a rejection row would pass as a rejected shape.
QJsonObject parseObject(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("Bad JSON in the test: %s", json.constData());
    return object;
}

// Plays the network: each list element arrives as one read. The list is taken by value because the
// body starts running only after the call has returned; a reference parameter could then point at
// a list that is gone.
QCoro::AsyncGenerator<QByteArray> fromPieces(QList<QByteArray> pieces)
{
    for (QByteArray& piece : pieces)
        co_yield piece;
}

// Runs a whole stream through the parser and blocks until it ends. Chunks delivered before a
// failure stay in the outcome beside the error, which the tests of failing streams depend on.
ChunkOutcome parse(QList<QByteArray> pieces)
{
    return wait(collectChunks(StreamingHandler::parseSSEStream(fromPieces(std::move(pieces)))));
}

// make_exception_ptr stores the static type of its argument, so E must be the concrete exception
// type. Passing a derived object as its base would slice it and change how it is classified.
template <typename E> std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

} // namespace

class TestWireFormat : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls the first two once around the whole run, and init() before every test function,
    // or before every row of a table-driven one.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void requestKeysInWireOrder_data();
    void requestKeysInWireOrder();
    void responseParses();
    void responseRejectsBadShapes_data();
    void responseRejectsBadShapes();
    void reasoningFieldNames_data();
    void reasoningFieldNames();
    void chunkDefaultsAndRejections();

    void everyByteBoundaryGivesTheSameChunks_data();
    void everyByteBoundaryGivesTheSameChunks();
    void errorEventEndsTheStream_data();
    void errorEventEndsTheStream();
    void overlongLineEndsTheStream();
    void overlongEventEndsTheStream();
    void longLegalLineParses();
    void stoppingThePullStopsReading();

    void failureTextForms();
    void classifyErrors_data();
    void classifyErrors();
};

void TestWireFormat::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(recordWarnings);
}

void TestWireFormat::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TestWireFormat::init()
{
    g_sseWarnings.clear();
}

// The expected values are bytes, not JSON objects, because QJsonObject sorts its keys and a
// comparison of objects could not show the order. An unset optional leaves its key out entirely; a
// set top_p goes between temperature and max_tokens, and include_reasoning goes last.
void TestWireFormat::requestKeysInWireOrder_data()
{
    QTest::addColumn<std::optional<double>>("topP");
    QTest::addColumn<std::optional<bool>>("includeReasoning");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray messages
        = R"("messages":[{"role":"system","content":"Be {{char}}."},{"role":"user","content":"Hi \"there\""}])";
    QTest::newRow("five keys") << std::optional<double>() << std::optional<bool>()
                               << R"({"model":"m-1",)" + messages
            + R"(,"temperature":0.7,"max_tokens":512,"stream":false})";
    QTest::newRow("all keys") << std::optional<double>(0.9) << std::optional<bool>(true)
                              << R"({"model":"m-1",)" + messages
            + R"(,"temperature":0.7,"top_p":0.9,"max_tokens":512,"stream":false,"include_reasoning":true})";
}

void TestWireFormat::requestKeysInWireOrder()
{
    QFETCH(std::optional<double>, topP);
    QFETCH(std::optional<bool>, includeReasoning);
    QFETCH(QByteArray, expected);

    // No stream value is set here, yet both rows expect "stream":false. The {{char}} placeholder
    // must come out unchanged, and the quotes around "there" must be escaped.
    const ChatCompletionRequest request {
        .model = "m-1",
        .messages = { { "system", "Be {{char}}." }, { "user", "Hi \"there\"" } },
        .temperature = 0.7,
        .topP = topP,
        .maxTokens = 512,
        .includeReasoning = includeReasoning,
    };
    QCOMPARE(ChatCompletionRequest::encode(request.toJson()), expected);
}

void TestWireFormat::responseParses()
{
    const ChatCompletionResponse response = ChatCompletionResponse::fromJson(parseObject(R"({
        "id": "r1", "object": "chat.completion", "created": 1700000000.9, "model": "m",
        "extra": {"ignored": true},
        "choices": [
            {"index": 0, "message": {"role": "assistant", "content": "Hello", "thinking": "Hm"},
             "finish_reason": "stop"},
            {"index": 1.7, "message": {"role": "assistant", "content": ""}, "finish_reason": null}
        ],
        "usage": {"prompt_tokens": 10, "completion_tokens": 2, "total_tokens": 12}
    })"));

    QCOMPARE(response.id, QStringLiteral("r1"));
    QCOMPARE(response.created, 1700000000);
    QCOMPARE(response.choices.size(), 2);
    // The outer parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE(response.choices[0].message,
        (ChatResponseMessage { "assistant", "Hello", QStringLiteral("Hm") }));
    QCOMPARE(response.choices[0].finishReason, std::optional<QString>("stop"));
    QCOMPARE(response.choices[1].index, 1);
    QCOMPARE(response.choices[1].message.reasoningContent, std::nullopt);
    QCOMPARE(response.choices[1].finishReason, std::nullopt);
    QCOMPARE(response.usage, (std::optional<Usage>(Usage { 10, 2, 12 })));

    const ChatCompletionResponse noUsage = ChatCompletionResponse::fromJson(parseObject(
        R"({"id":"r","object":"o","created":-1.5,"model":"m","choices":[],"usage":null})"));
    QCOMPARE(noUsage.usage, std::nullopt);
    // A negative value separates truncation from rounding down: -1.5 must give -1, where a floor
    // would give -2.
    QCOMPARE(noUsage.created, -1);
}

void TestWireFormat::responseRejectsBadShapes_data()
{
    QTest::addColumn<QByteArray>("json");

    // Wraps a choices array in an otherwise valid response, so each row differs from a good one in
    // a single place. Rows that break a top-level field pass their own head.
    const auto body
        = [](const QByteArray& choices,
              const QByteArray& head = R"("id":"r","object":"o","created":1,"model":"m")") {
              return "{" + head + ",\"choices\":" + choices + "}";
          };
    // A valid choice placed before the bad element 3 below, so the row fails only if elements
    // after the first are checked too.
    const QByteArray message = R"({"index":0,"message":{"role":"assistant","content":"x"}})";
    QTest::newRow("no id") << body("[]", R"("object":"o","created":1,"model":"m")");
    QTest::newRow("null model") << body("[]", R"("id":"r","object":"o","created":1,"model":null)");
    QTest::newRow("created as text")
        << body("[]", R"("id":"r","object":"o","created":"1","model":"m")");
    // Written out in full because body() always adds a choices key, and this row needs it missing.
    QTest::newRow("no choices") << QByteArray(R"({"id":"r","object":"o","created":1,"model":"m"})");
    QTest::newRow("choice not an object") << body("[" + message + ",3]");
    QTest::newRow("null content") << body(
        R"([{"index":0,"message":{"role":"assistant","content":null}}])");
    QTest::newRow("no message") << body(R"([{"index":0}])");
    QTest::newRow("reasoning as number")
        << body(R"([{"index":0,"message":{"role":"a","content":"x","reasoning":5}}])");
    // A usage object has to be complete: null is accepted in responseParses, but one with
    // prompt_tokens alone is rejected.
    QTest::newRow("usage incomplete") << QByteArray(
        R"({"id":"r","object":"o","created":1,"model":"m","choices":[],"usage":{"prompt_tokens":1}})");
}

void TestWireFormat::responseRejectsBadShapes()
{
    QFETCH(QByteArray, json);
    QVERIFY_THROWS_EXCEPTION(
        WireFormatException, ChatCompletionResponse::fromJson(parseObject(json)));
}

// The reasoning text can come under four keys, tried in the order reasoning_content, thinking,
// reasoning, thought. The first key present decides, even when its value is null:
// {"reasoning_content":null,"thinking":"b"} gives no reasoning, not "b".
void TestWireFormat::reasoningFieldNames_data()
{
    QTest::addColumn<QByteArray>("delta");
    QTest::addColumn<std::optional<QString>>("reasoning");

    using R = std::optional<QString>;
    QTest::newRow("reasoning_content") << QByteArray(R"({"reasoning_content":"a"})") << R("a");
    QTest::newRow("reasoning_content wins")
        << QByteArray(R"({"thinking":"b","reasoning_content":"a"})") << R("a");
    QTest::newRow("null reasoning_content wins")
        << QByteArray(R"({"reasoning_content":null,"thinking":"b"})") << R();
    QTest::newRow("thinking") << QByteArray(R"({"thinking":"b"})") << R("b");
    QTest::newRow("thinking before reasoning")
        << QByteArray(R"({"reasoning":"c","thinking":"b"})") << R("b");
    QTest::newRow("reasoning before thought")
        << QByteArray(R"({"thought":"d","reasoning":"c"})") << R("c");
    QTest::newRow("thought") << QByteArray(R"({"thought":"x"})") << R("x");
    QTest::newRow("null thinking hides thought")
        << QByteArray(R"({"thinking":null,"thought":"x"})") << R();
    QTest::newRow("none") << QByteArray(R"({"content":"x"})") << R();
}

void TestWireFormat::reasoningFieldNames()
{
    QFETCH(QByteArray, delta);
    QFETCH(std::optional<QString>, reasoning);

    // The choice has no index and the chunk no id, both of which a chunk may leave out, so only
    // the delta under test matters.
    const ChatCompletionChunk chunk
        = ChatCompletionChunk::fromJson(parseObject(R"({"choices":[{"delta":)" + delta + "}]}"));
    QCOMPARE(chunk.choices.first().delta.reasoningContent, reasoning);
}

// A chunk is read more leniently than a full response: missing fields, and a null id, take their
// defaults, so {} equals a default-constructed chunk. A wrong type is still rejected, as is a
// choice without a delta.
void TestWireFormat::chunkDefaultsAndRejections()
{
    const ChatCompletionChunk bare = ChatCompletionChunk::fromJson(parseObject("{}"));
    QCOMPARE(bare, ChatCompletionChunk {});

    const ChatCompletionChunk truncated = ChatCompletionChunk::fromJson(
        parseObject(R"({"id":null,"created":12.99,"choices":[{"delta":{"role":"assistant"}}]})"));
    QCOMPARE(truncated.created, 12);
    QCOMPARE(truncated.id, QString());
    QCOMPARE(truncated.choices.first().index, 0);
    QCOMPARE(truncated.choices.first().delta.role, std::optional<QString>("assistant"));

    QVERIFY_THROWS_EXCEPTION(WireFormatException,
        ChatCompletionChunk::fromJson(parseObject(R"({"choices":[{"index":0}]})")));
    QVERIFY_THROWS_EXCEPTION(
        WireFormatException, ChatCompletionChunk::fromJson(parseObject(R"({"id":5})")));
    QVERIFY_THROWS_EXCEPTION(WireFormatException,
        ChatCompletionChunk::fromJson(parseObject(R"({"choices":[{"delta":{"content":7}}]})")));
}

// Expected strings read id/reasoning/content, with "-" for an absent part, so "2/-/Hello" is chunk
// 2 with content and no reasoning. The last column is the number of SSE warnings one parse of the
// stream must log.
void TestWireFormat::everyByteBoundaryGivesTheSameChunks_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("warnings");

    QTest::newRow("reasoning before content, LF")
        << sseEvent("1", std::nullopt, "Let me think") + sseEvent("2", "Hello") + sseEvent("3", "!")
        << QStringList { "1/Let me think/-", "2/-/Hello", "3/-/!" } << 0;
    QTest::newRow("CRLF") << sseEvent("1", "a", std::nullopt, "\r\n\r\n")
            + sseEvent("2", "b", std::nullopt, "\r\n\r\n")
                          << QStringList { "1/-/a", "2/-/b" } << 0;
    // The second event ends with a single CR and no blank line, so the end of the stream has to
    // complete it.
    QTest::newRow("CR") << sseEvent("1", "a", std::nullopt, "\r\r")
            + sseEvent("2", "b", std::nullopt, "\r")
                        << QStringList { "1/-/a", "2/-/b" } << 0;
    // Lines starting with a colon and the fields event, id and retry add nothing to the data. A
    // comment followed by a blank line must not produce an empty chunk or a warning.
    QTest::newRow("comments and other fields")
        << ": keep-alive\nevent: message\nid: 7\nretry: 1000\n" + sseEvent("1", "a") + ":\n\n"
            + sseEvent("2", "b")
        << QStringList { "1/-/a", "2/-/b" } << 0;
    QTest::newRow("no space after data:")
        << sseEvent("1", "a").replace("data: ", "data:") + sseEvent("2", "b")
        << QStringList { "1/-/a", "2/-/b" } << 0;
    // [DONE] is skipped without a warning although it isn't JSON, and it does not end the stream:
    // the chunk after it is still delivered.
    QTest::newRow("chunks after [DONE]")
        << sseEvent("1", "a") + "data: [DONE]\n\n" + sseEvent("2", "b") + "data:[DONE]\n\n"
        << QStringList { "1/-/a", "2/-/b" } << 0;
    // The stream stops after a space and a tab with no line end, so what is left in the buffer
    // must still be parsed, trailing blanks included.
    QTest::newRow("last line without line end")
        << sseEvent("1", "a") + sseEvent("2", "b", std::nullopt, " \t")
        << QStringList { "1/-/a", "2/-/b" } << 0;
    // Some cuts fall inside a UTF-8 sequence, for example between C3 and A9. Text decoded piece by
    // piece would turn those halves into replacement characters, so bytes have to be joined first.
    QTest::newRow("multi-byte characters")
        << sseEvent("1", "h\xC3\xA9llo \xF0\x9F\x91\x8B")
            + sseEvent("2", "\xE4\xB8\x96\xE7\x95\x8C")
        << QStringList { QString::fromUtf8("1/-/h\xC3\xA9llo \xF0\x9F\x91\x8B"),
               QString::fromUtf8("2/-/\xE4\xB8\x96\xE7\x95\x8C") }
        << 0;
    // The literal is split after \xFF because b is a hex digit and would otherwise become part of
    // the escape. The bad byte turns into U+FFFD and the chunk is kept, with no warning.
    QTest::newRow("malformed UTF-8 replaced") << sseEvent("1",
        "a\xFF"
        "b") << QStringList { QStringLiteral("1/-/a\uFFFDb") }
                                              << 0;
    // Three different faults, one warning each: text that isn't JSON, an array instead of an
    // object, and a choice without a delta. Each costs only its own event, so the good chunk after
    // them still arrives.
    QTest::newRow("malformed payloads skipped")
        << "data: {not json}\n\ndata: [1,2]\n\ndata: {\"choices\":[{\"index\":0}]}\n\n"
            + sseEvent("1", "a")
        << QStringList { "1/-/a" } << 3;
    QTest::newRow("empty payloads")
        << "data:\n\ndata:   \n\n" + sseEvent("1", "a") << QStringList { "1/-/a" } << 0;
    // One event's data over several lines, joined with a line feed before it is decoded.
    const auto split = [](QByteArray event, const QByteArray& lineEnd) {
        // Cuts the JSON before the commas of "created" and "choices", giving three data lines, one
        // without and one with a space after the colon. It relies on sseEvent writing those keys
        // exactly so; a replace that finds nothing would leave a single line. The cuts lie between
        // tokens, where a joining line feed is harmless whitespace.
        return event.replace(",\"created\"", lineEnd + "data:,\"created\"")
            .replace(",\"choices\"", lineEnd + "data: ,\"choices\"");
    };
    QTest::newRow("one event over three data lines")
        << split(sseEvent("1", "a"), "\n") + sseEvent("2", "b") << QStringList { "1/-/a", "2/-/b" }
        << 0;
    // Here a cut between CR and LF matters most. If the LF in the next piece counted as a line of
    // its own, that blank line would end the event after its first data line and leave broken
    // JSON.
    QTest::newRow("one event over three data lines, CRLF")
        << split(sseEvent("1", "a", std::nullopt, "\r\n\r\n"), "\r\n")
            + split(sseEvent("2", "b", std::nullopt, "\r\n\r\n"), "\r\n")
        << QStringList { "1/-/a", "2/-/b" } << 0;
    // Single line ends separate the events, so the next event's data follows directly. The three
    // must not run together into one payload, while the middle one still has to be joined from its
    // three lines.
    QTest::newRow("events without blank lines between them")
        << sseEvent("1", "a", std::nullopt, "\n")
            + split(sseEvent("2", "b", std::nullopt, "\n"), "\n")
            + sseEvent("3", "c", std::nullopt, "\n")
        << QStringList { "1/-/a", "2/-/b", "3/-/c" } << 0;
    // An unfinished payload must not take the whole line after it down with it. One warning is for
    // the fragment followed directly by event 1, the other for the fragment closed by a blank
    // line.
    QTest::newRow("broken data before a whole line")
        << "data: {\"id\":\n" + sseEvent("1", "a") + "data: {\"id\"\n\n" + sseEvent("2", "b")
        << QStringList { "1/-/a", "2/-/b" } << 2;
    // Unlike a full response, a chunk may carry a usage with total_tokens alone, and an empty
    // choices array is valid, so no warning is expected.
    QTest::newRow("usage-only chunk") << sseEvent("1", "a")
            + R"(data: {"id":"u","choices":[],"usage":{"total_tokens":3}})"
              "\n\n" << QStringList { "1/-/a", "u/no choices" }
                                      << 0;
}

// Parses the same stream once for each cut position, then once byte by byte, and expects the same
// chunks each time. Network reads can break a stream anywhere, so the result must not depend on
// where.
void TestWireFormat::everyByteBoundaryGivesTheSameChunks()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, expected);
    QFETCH(int, warnings);

    // Two pieces split at every byte, then one byte per piece.
    for (qsizetype split = 0; split <= stream.size(); ++split) {
        // init() clears the list only once per row, while this loop parses many times. Without
        // clearing here the counts would add up from one split to the next.
        g_sseWarnings.clear();
        // Splits 0 and stream.size() make one piece empty, so an empty read must be harmless and
        // not be taken for the end of the stream.
        const ChunkOutcome outcome = parse({ stream.left(split), stream.mid(split) });
        QVERIFY2(!outcome.error, qPrintable(QStringLiteral("split at %1").arg(split)));
        QCOMPARE(outcome.chunks, expected);
        QCOMPARE(g_sseWarnings.size(), warnings);
    }
    QList<QByteArray> bytes;
    for (const char byte : stream)
        bytes << QByteArray(1, byte);
    // Warnings from this parse are added to those of the last split, so the check below looks at
    // the text of the first one and not at the count.
    QCOMPARE(parse(bytes).chunks, expected);

    if (warnings > 0)
        QVERIFY(g_sseWarnings.first().startsWith("Skipping malformed SSE data: "));
}

// The message is taken from error.message if there is one, or from error itself when it is a
// string; otherwise it is "Unknown error".
void TestWireFormat::errorEventEndsTheStream_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("message");

    QTest::newRow("error object") << QByteArray(
        R"({"error":{"message":"Upstream provider overloaded","code":502}})")
                                  << "Upstream provider overloaded";
    QTest::newRow("error text") << QByteArray(R"({"error":"quota exceeded"})") << "quota exceeded";
    QTest::newRow("error without message")
        << QByteArray(R"({"error":{"code":1}})") << "Unknown error";
}

void TestWireFormat::errorEventEndsTheStream()
{
    QFETCH(QByteArray, event);
    QFETCH(QString, message);

    // Everything arrives in one piece, so event 2 has already been received when the error is
    // found. It must still not be delivered, while chunk 1 before the error is kept.
    const ChunkOutcome outcome
        = parse({ sseEvent("1", "a") + "data: " + event + "\n\n" + sseEvent("2", "b") });
    QCOMPARE(outcome.chunks, QStringList { "1/-/a" });
    QVERIFY_THROWS_EXCEPTION(ServerFailure, std::rethrow_exception(outcome.error));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ServerFailure& failure) {
        QCOMPARE(failure.message(), message);
        // The "code":502 in the first row is not taken over as a status. Without one,
        // classifyErrors expects the general server text with no number in it.
        QCOMPARE(failure.statusCode(), std::nullopt);
    }

    // An error key beside the choices is a chunk, not an error.
    const ChunkOutcome beside
        = parse({ R"(data: {"id":"1","error":null,"choices":[{"delta":{"content":"a"}}]})"
                  "\n\n" });
    QVERIFY(!beside.error);
    QCOMPARE(beside.chunks, QStringList { "1/-/a" });
}

// One data line of more than 17 MiB must end the stream with a ServerFailure instead of being
// skipped as malformed. The JSON is closed properly at the end, so size is the only thing wrong
// with the line.
void TestWireFormat::overlongLineEndsTheStream()
{
    const QByteArray mebibyte(1024 * 1024, 'a');
    QList<QByteArray> pieces { sseEvent("1", "a"), "data: {\"x\":\"" };
    // QByteArray shares its data between copies, so these 17 entries hold one mebibyte of memory,
    // not seventeen.
    for (int i = 0; i < 17; ++i)
        pieces << mebibyte;
    pieces << "\"}\n\n" + sseEvent("2", "b");

    const ChunkOutcome outcome = parse(pieces);
    QCOMPARE(outcome.chunks, QStringList { "1/-/a" });
    QVERIFY_THROWS_EXCEPTION(ServerFailure, std::rethrow_exception(outcome.error));
}

void TestWireFormat::overlongEventEndsTheStream()
{
    // Lines under the bound that join into data over it.
    QList<QByteArray> pieces { sseEvent("1", "a"), "data: {\"x\":[\n" };
    // Each line is 1 MiB plus 10 bytes, well below the 2 MiB that longLegalLineParses shows to be
    // allowed. Only the joined data, over 17 MiB, can break the bound. The final 0 after the last
    // comma keeps the array valid JSON.
    const QByteArray line = "data: \"" + QByteArray(1024 * 1024, 'a') + "\",\n";
    for (int i = 0; i < 17; ++i)
        pieces << line;
    pieces << "data: 0]}\n\n" + sseEvent("2", "b");

    const ChunkOutcome outcome = parse(pieces);
    QCOMPARE(outcome.chunks, QStringList { "1/-/a" });
    QVERIFY_THROWS_EXCEPTION(ServerFailure, std::rethrow_exception(outcome.error));
}

// The lower side of the size bound: 2 MiB of content in a single line has to come through whole.
// Pieces of 1000 bytes spread it over more than 2000 reads, the last one shorter.
void TestWireFormat::longLegalLineParses()
{
    const QByteArray content(2 * 1024 * 1024, 'x');
    const QByteArray event = sseEvent("1", content);
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < event.size(); at += 1000)
        pieces << event.mid(at, 1000);

    const ChunkOutcome outcome = parse(pieces);
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.chunks, QStringList { "1/-/" + QString::fromLatin1(content) });
}

// Shows that the parser is lazy and cleans up. Taking one chunk must pull one event from the
// source, and dropping the chunk generator must destroy the source as well.
void TestWireFormat::stoppingThePullStopsReading()
{
    int pulled = 0;
    bool sourceAlive = true;
    // Lives in the source's coroutine frame, so its destructor runs when that frame is destroyed,
    // even if the loop is still suspended at a co_yield.
    struct Alive {
        bool& flag;
        ~Alive() { flag = false; }
    };
    // The counters come in as parameters because a coroutine's parameters are kept in its frame,
    // while captures stay in the lambda object. The variables they refer to are declared outside
    // the block below and so outlive the generator.
    auto source = [](int& pulled, bool& alive) -> QCoro::AsyncGenerator<QByteArray> {
        const Alive guard { alive };
        for (int i = 0; i < 100; ++i) {
            ++pulled;
            QByteArray event = sseEvent(QByteArray::number(i), "x");
            co_yield event;
        }
    };
    {
        auto chunks = StreamingHandler::parseSSEStream(source(pulled, sourceAlive));
        // This coroutine uses its captures, so the lambda is a named variable that lives until
        // wait() has finished the task. Only begin() is awaited, and the iterator is never
        // advanced.
        auto takeOne = [&]() -> QCoro::Task<QString> {
            auto first = co_await chunks.begin();
            co_return describeChunk(*first);
        };
        QCOMPARE(wait(takeOne()), QStringLiteral("0/-/x"));
    }
    // Checked after the block, once the chunks generator is gone. A count of 2 would mean the
    // parser had read ahead of its consumer.
    QCOMPARE(pulled, 1);
    QVERIFY(!sourceAlive);
}

// A Failure's what() is its type name without the message, while an AppException's includes the
// message. Classification by text depends on these forms, so a change here can alter what
// classifyErrors expects.
void TestWireFormat::failureTextForms()
{
    QCOMPARE(QByteArray(NetworkFailure("m").what()), "NetworkFailure");
    QCOMPARE(QByteArray(AuthFailure("m").what()), "AuthFailure");
    QCOMPARE(QByteArray(RateLimitFailure("m", std::nullopt).what()), "RateLimitFailure");
    QCOMPARE(QByteArray(ContextLengthFailure("m").what()), "ContextLengthFailure");
    QCOMPARE(QByteArray(ServerFailure("m", 500).what()), "ServerFailure");
    QCOMPARE(QByteArray(UnknownFailure("m").what()), "UnknownFailure");
    QCOMPARE(QByteArray(AppException("Card is broken").what()), "AppException: Card is broken");

    // A failure kept as its base is thrown again as its own kind.
    const std::shared_ptr<const Failure> kept = std::make_shared<RateLimitFailure>(
        "Rate limited. Retry after 3s.", std::chrono::seconds(3));
    try {
        // Called through a pointer to the base. A plain throw of *kept would copy only the Failure
        // part, and the handler for RateLimitFailure below would not match.
        kept->raise();
        QFAIL("raise() returned");
    } catch (const RateLimitFailure& failure) {
        QCOMPARE(failure.retryAfter(), std::optional(std::chrono::seconds(3)));
        QCOMPARE(failure.message(), QStringLiteral("Rate limited. Retry after 3s."));
    }
}

// Each row holds a function that makes an exception, and the description expected for it. Failures
// are classified by type, with UnknownFailure also judged by its message; other exceptions are
// largely judged by words in their text, so the order of those checks matters where a text matches
// several.
void TestWireFormat::classifyErrors_data()
{
    QTest::addColumn<MakeError>("makeError");
    QTest::addColumn<ErrorIcon>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("retry");

    const QString noConnection = QStringLiteral("Could not reach the server. Check your internet "
                                                "connection or make sure your local AI provider "
                                                "is running.");
    const QString authRejected = QStringLiteral("Your API key was rejected. Open Settings → API "
                                                "Connection and double-check your key.");
    const QString tooLong = QStringLiteral("This chat exceeds the model's context limit. Try "
                                           "starting a new chat or increasing the context "
                                           "window in Settings.");
    const QString slowDown = QStringLiteral("The API provider is asking you to slow down. ");
    const QString generic = QStringLiteral("An unexpected error occurred. Please try again.");
    const QString security = QStringLiteral("Could not establish a secure connection. If using a "
                                            "local provider, check that your URL starts with "
                                            "http:// (not https://).");
    // Makes a plain runtime_error, so only the words can decide. The pointer is stored and read
    // later, so t has to be a string literal or otherwise outlive the table.
    const auto text
        = [](const char* t) { return MakeError([t] { return error(std::runtime_error(t)); }); };
    // The generic lambda keeps the argument's concrete type, which error() needs to avoid slicing.
    const auto failure = [](auto f) { return MakeError([f] { return error(f); }); };

    QTest::newRow("context length") << failure(ContextLengthFailure("x")) << ErrorIcon::DataArray
                                    << "Conversation Too Long" << tooLong << false;
    QTest::newRow("rate limit, 12 s")
        << failure(RateLimitFailure("x", std::chrono::seconds(12))) << ErrorIcon::Timer
        << "Too Many Requests" << slowDown + "Try again in 12 seconds." << true;
    QTest::newRow("rate limit, no wait")
        << failure(RateLimitFailure("x", std::nullopt)) << ErrorIcon::Timer << "Too Many Requests"
        << slowDown + "Wait a moment and try again." << true;
    QTest::newRow("auth") << failure(AuthFailure("x")) << ErrorIcon::KeyOff
                          << "Authentication Failed" << authRejected << false;
    QTest::newRow("network") << failure(NetworkFailure("x")) << ErrorIcon::WifiOff
                             << "No Connection" << noConnection << true;
    // A 4xx status shows the server's own message and offers no retry, as the same request would
    // be rejected again. If that message is empty, as in the next row, a fixed text takes its
    // place.
    QTest::newRow("server 404") << failure(ServerFailure("HTTP 404: no such model", 404))
                                << ErrorIcon::Report << "Bad Request"
                                << "HTTP 404: no such model" << false;
    QTest::newRow("server 400, empty message")
        << failure(ServerFailure("", 400)) << ErrorIcon::Report << "Bad Request"
        << "The API rejected the request. Check your settings (model name, parameters) and try "
           "again."
        << false;
    QTest::newRow("server 503") << failure(ServerFailure("x", 503)) << ErrorIcon::CloudOff
                                << "Server Error"
                                << "The API server returned an error (503). This is usually "
                                   "temporary — try again in a moment."
                                << true;
    const QString serverGeneric = QStringLiteral("The API server returned an error. This is "
                                                 "usually temporary, so try again in a moment.");
    QTest::newRow("server, no status")
        << failure(ServerFailure("Overloaded")) << ErrorIcon::CloudOff << "Server Error"
        << serverGeneric << true;
    // A status outside the 4xx and 5xx ranges is treated like a missing one: the general server
    // text, without the number.
    QTest::newRow("server 302") << failure(ServerFailure("x", 302)) << ErrorIcon::CloudOff
                                << "Server Error" << serverGeneric << true;
    // For UnknownFailure the message is searched, since what() gives nothing but the type name.
    // Case doesn't matter: "TLS Handshake" and "CERTIFICATE" both count as a security error.
    QTest::newRow("unknown, TLS handshake")
        << failure(UnknownFailure("Unexpected error: TLS Handshake failed")) << ErrorIcon::Shield
        << "Connection Security Error" << security << false;
    QTest::newRow("unknown, certificate")
        << failure(UnknownFailure("Unexpected error: bad CERTIFICATE")) << ErrorIcon::Shield
        << "Connection Security Error" << security << false;
    QTest::newRow("unknown, refused")
        << failure(UnknownFailure("Unexpected error: Connection refused")) << ErrorIcon::WifiOff
        << "No Connection" << noConnection << true;
    QTest::newRow("unknown, other")
        << failure(UnknownFailure("Unexpected error: boom")) << ErrorIcon::ErrorOutline
        << "Something Went Wrong" << generic << true;

    QTest::newRow("text SocketException") << text("SocketException: OS Error") << ErrorIcon::WifiOff
                                          << "No Connection" << noConnection << true;
    QTest::newRow("text Connection REFUSED")
        << text("Connection REFUSED by host") << ErrorIcon::WifiOff << "No Connection"
        << noConnection << true;
    QTest::newRow("text unreachable") << text("Host unreachable") << ErrorIcon::WifiOff
                                      << "No Connection" << noConnection << true;
    QTest::newRow("text NetworkFailure")
        << text("NetworkFailure") << ErrorIcon::WifiOff << "No Connection" << noConnection << true;
    QTest::newRow("text 401") << text("status 401") << ErrorIcon::KeyOff << "Authentication Failed"
                              << authRejected << false;
    QTest::newRow("text API key") << text("Missing API Key") << ErrorIcon::KeyOff
                                  << "Authentication Failed" << authRejected << false;
    QTest::newRow("text authentication") << text("Authentication error") << ErrorIcon::KeyOff
                                         << "Authentication Failed" << authRejected << false;
    QTest::newRow("text 429") << text("HTTP 429") << ErrorIcon::Timer << "Too Many Requests"
                              << slowDown + "Wait a moment and try again." << true;
    QTest::newRow("app exception, rate limit")
        << MakeError([] { return error(AppException("Rate limit reached")); }) << ErrorIcon::Timer
        << "Too Many Requests" << slowDown + "Wait a moment and try again." << true;
    QTest::newRow("text context_length") << text("context_length_exceeded") << ErrorIcon::DataArray
                                         << "Conversation Too Long" << tooLong << false;
    QTest::newRow("text too long") << text("Prompt is too long") << ErrorIcon::DataArray
                                   << "Conversation Too Long" << tooLong << false;
    // The text matches both the network and the 401 rule. The network rule has to come first, or
    // the user would be told to check the API key.
    QTest::newRow("network before auth") << text("network said 401") << ErrorIcon::WifiOff
                                         << "No Connection" << noConnection << true;
    // As bare text these type names match no rule, since "AuthFailure", for one, does not contain
    // "authentication". They fall to the general message, unlike "NetworkFailure" above.
    for (const char* kind : { "AuthFailure", "RateLimitFailure", "ContextLengthFailure",
             "ServerFailure", "UnknownFailure" }) {
        QTest::newRow(qPrintable(QStringLiteral("text %1").arg(kind)))
            << text(kind) << ErrorIcon::ErrorOutline << "Something Went Wrong" << generic << true;
    }
    QTest::newRow("empty reply")
        << MakeError([] { return error(EmptyReplyException()); }) << ErrorIcon::ErrorOutline
        << "Empty Reply"
        << "The model returned an empty reply. Try again, or check the model name and max tokens "
           "in Settings."
        << true;
    // A full disk and a library that cannot be written, by code and by text, before any word a
    // path might hold ("401" in a snapshot's folder name).
    const QString diskFull
        = QStringLiteral("Not enough disk space to save: free some space and try again.");
    const QString readOnly = QStringLiteral(
        "Cannot save: the disk or folder is read-only. Make it writable and try again.");
    const auto thrown = [](auto e) { return MakeError([e] { return error(e); }); };
    QTest::newRow("database full")
        << thrown(DatabaseException(SQLITE_FULL, SQLITE_FULL, "database or disk is full"))
        << ErrorIcon::Storage << "Disk Full" << diskFull << true;
    // SQLITE_READONLY_DBMOVED is an extended code of SQLITE_READONLY, so the primary code has to
    // be enough to recognise the fault.
    QTest::newRow("database read-only") << thrown(DatabaseException(
        SQLITE_READONLY, SQLITE_READONLY_DBMOVED, "attempt to write a readonly database"))
                                        << ErrorIcon::Lock << "Cannot Save" << readOnly << true;
    // The folder name contains 401, so a check for authentication words made before the storage
    // check would report a rejected API key instead of a full disk.
    QTest::newRow("file write, no space") << thrown(std::system_error(
        ENOSPC, std::generic_category(), "Cannot write /snapshots/20270103-401/manifest.json.tmp"))
                                          << ErrorIcon::Storage << "Disk Full" << diskFull << true;
    QTest::newRow("file write, read-only file system")
        << text("Cannot write /x/manifest.json.tmp: Read-only file system") << ErrorIcon::Lock
        << "Cannot Save" << readOnly << true;
    // The import exception carries the database fault only as text, with no result code, so the
    // words have to be enough.
    QTest::newRow("import over a full disk")
        << thrown(CharacterImportException("Database error: database or disk is full"))
        << ErrorIcon::Storage << "Disk Full" << diskFull << true;
    // "Permission denied" alone must not lead to the read-only advice, because here it comes from
    // reading a file and not from saving.
    QTest::newRow("a denied read is not a read-only library")
        << thrown(LorebookImportException("Could not read file: Permission denied"))
        << ErrorIcon::ErrorOutline << "Something Went Wrong" << generic << true;
    // Something thrown that is not a std::exception has no text to search and must still get the
    // general description.
    QTest::newRow("not a std::exception")
        << MakeError([] { return std::make_exception_ptr(42); }) << ErrorIcon::ErrorOutline
        << "Something Went Wrong" << generic << true;
}

// Sends one exception through each form classifyError accepts: the pointer, the std::exception
// reference and, except for a Failure, the text of what(). Failures are left out of the last
// because an AuthFailure's text is just its type name, which gives the general message.
void TestWireFormat::classifyErrors()
{
    QFETCH(MakeError, makeError);
    QFETCH(ErrorIcon, icon);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, retry);

    const ErrorInfo expected { icon, title, message, retry };
    const std::exception_ptr thrown = makeError();
    QCOMPARE(classifyError(thrown), expected);
    // Rethrowing is how the object behind the pointer is reached. The row that throws an int ends
    // in the empty catch-all: the pointer form has been checked by then, and the other forms need
    // a std::exception.
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        QCOMPARE(classifyError(e), expected);
        // Reported as text, an error classifies by its text form alone.
        if (!dynamic_cast<const Failure*>(&e))
            QCOMPARE(classifyError(QString::fromUtf8(e.what())), expected);
        // Where an error is shown as text (a notice, an import's line), a storage fault reads as
        // the same message.
        if (icon == ErrorIcon::Storage || icon == ErrorIcon::Lock) {
            QCOMPARE(ErrorDescription::userMessage(e), message);
            QCOMPARE(ErrorDescription::describe(thrown), message);
        }
    } catch (...) {
    }
}

// Supplies a main with a QCoreApplication and no GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestWireFormat)
#include "tst_wireformat.moc"
