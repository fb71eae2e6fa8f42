/*
 * Drives an OpenAIClient against an HTTP server on the loopback interface and checks both ends:
 * what the server received, and the results, chunks or errors the caller got. Before each test
 * init makes a new server, a new store holding the test key and an empty log; client() builds a
 * client on them, and the answers are queued before a call is awaited, in the order the calls will
 * use them. Coroutines are run to their end by wait, exceptions are caught and turned into values,
 * and shapeOf reduces those to a form that can be compared. A message handler stays installed for
 * the whole run and gathers the log lines that some tests search.
 */
#include "../../app/failingsecurestorage.h"
#include "app/keychainsecurestorage.h"
#include "core/errors/failure.h"
#include "core/utils/blockingwait.h"
#include "core/utils/classifyerror.h"
#include "data/api/canceltoken.h"
#include "data/api/httpclient.h"
#include "data/api/httpexception.h"
#include "data/api/models/wireformatexception.h"
#include "data/api/openaiclient.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"
#include "ssetestsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTest>

using BlockingWait::wait;
using namespace std::chrono_literals;

namespace {

// One test searches logs and messages for this exact text, so it must not turn up in a URL, model
// name or answer used there.
const QString testKey = QStringLiteral("sk-test-Zq81VbXk");

// Global because a Qt message handler is a plain function and has no object to write to. It is
// emptied before each test.
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// Stores a message as category, space, text, for example "OpenAIClient --> GET" and the URL. Tests
// compare whole lines or their beginnings, so this layout is part of what they expect.
void recordLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_logLines << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ')
            + message;
    // Critical and fatal messages still go to the handler that was there before; the others are
    // just recorded and do not show in the test output.
    if (type == QtFatalMsg || type == QtCriticalMsg)
        g_previousHandler(type, context, message);
}

// One request serves complete and streamed calls. It says stream = false, yet the streamed tests
// expect true on the wire, so the client has to set the value itself. The reasoning flag is on as
// well, but reaches the body only with a preset that supports it.
ChatCompletionRequest sampleRequest()
{
    return {
        .model = "m-1",
        .messages = { { "system", "You are Mira." }, { "user", "Hello" } },
        .temperature = 0.8,
        .maxTokens = 300,
        .stream = false,
        .includeReasoning = true,
    };
}

// Its message has the content Hi! and the reasoning Greet, which later tests expect back. The
// reasoning stands under the key "reasoning" here and under "reasoning_content" in the events of
// sseEvent, and both have to be read.
const QByteArray completionJson = R"({"id":"r1","object":"chat.completion","created":1,)"
                                  R"("model":"m-1","choices":[{"index":0,"message":)"
                                  R"({"role":"assistant","content":"Hi!","reasoning":"Greet"},)"
                                  R"("finish_reason":"stop"}]})";

// The failure an exception is, described for comparison: kind, message, status, wait.
struct FailureShape {
    // The text of what(), which for the failures compared here is a type name such as
    // ServerFailure, or "no error" or "other" from shapeOf.
    QString kind;
    QString message;
    // Here and in the next field -1 stands for a value the failure does not give.
    int status = -1;
    int retryAfter = -1;

    bool operator==(const FailureShape&) const = default;
};

// Rethrows the stored exception, since its type can be told apart only by catching it. An empty
// pointer becomes "no error", so a call that unexpectedly succeeds fails the comparison with a
// clear text.
FailureShape shapeOf(const std::exception_ptr& error)
{
    if (!error)
        return { QStringLiteral("no error") };
    try {
        std::rethrow_exception(error);
    } catch (const RateLimitFailure& failure) {
        // The first handler that fits wins. The two specific types therefore stand before Failure,
        // where a handler for a common base would lose the wait and the status code.
        return { failure.what(), failure.message(), -1,
            failure.retryAfter() ? int(failure.retryAfter()->count()) : -1 };
    } catch (const ServerFailure& failure) {
        return { failure.what(), failure.message(), failure.statusCode().value_or(-1) };
    } catch (const Failure& failure) {
        return { failure.what(), failure.message() };
    } catch (const std::exception& other) {
        // An exception outside the Failure types gets the kind "other", so it cannot pass for one
        // of the expected failures even if the message matches.
        return { QStringLiteral("other"), QString::fromUtf8(other.what()) };
    }
}

// Runs the task to its end and drops its result. A task that completes gives an empty pointer,
// which shapeOf reads as "no error".
template <typename T> std::exception_ptr errorOf(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// The HTTP error a cancelled complete call ends with; none when it ended otherwise.
std::optional<HttpException> cancellationOf(QCoro::Task<ChatCompletionResponse> task)
{
    // Normal completion, an HTTP error of another kind and any other exception all end in nullopt,
    // so the caller's QVERIFY fails for each of them.
    try {
        wait(std::move(task));
    } catch (const HttpException& error) {
        if (error.kind() == HttpException::Kind::Cancelled)
            return error;
    } catch (...) {
    }
    return std::nullopt;
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Listening without a port number lets the system pick a free one. The probe is destroyed on
    // return, which closes that port again and leaves its number to connect to in vain.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

namespace QTest {
// QCOMPARE calls this to print both sides of a failed comparison. It frees the result itself, so
// the text has to be a copy made by qstrdup.
template <> char* toString(const FailureShape& shape)
{
    return qstrdup(qPrintable(QStringLiteral("%1 \"%2\" status %3 retry %4")
                                  .arg(shape.kind, shape.message)
                                  .arg(shape.status)
                                  .arg(shape.retryAfter)));
}
} // namespace QTest

class TestOpenAIClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void requestOnTheWire_data();
    void requestOnTheWire();
    void urlJoining_data();
    void urlJoining();
    void noKeyNoAuthorization_data();
    void noKeyNoAuthorization();
    void keyIsReadForEachRequest();
    void requestsTakeTheirKeyOneAtATime();
    void storeErrorEndsTheRequest();

    void statusFailures_data();
    void statusFailures();
    void streamedErrorBodyIsBounded();
    void networkFailures_data();
    void networkFailures();
    void certificateErrorsAreFailures();
    void keyNeverReachesLogsOrErrors();

    void streamDeliversEveryChunkInOrder_data();
    void streamDeliversEveryChunkInOrder();
    void errorEventInTheStream();
    void streamReadsAPlainCompletion_data();
    void streamReadsAPlainCompletion();
    void emptyBodies();
    void malformedCompleteResponse();
    void timeOutCountsTimeWithoutData_data();
    void timeOutCountsTimeWithoutData();
    void streamIsLazyAndDroppingItAborts();
    void cancellation_data();
    void cancellation();

    void listModels_data();
    void listModels();
    void validateConnection_data();
    void validateConnection();
    void disposedClientFinishesWhatRuns();

private:
    // Builds a client on the current server and store. The client gets a bare pointer to the
    // store, so a test that wants another store must replace m_storage before calling this.
    std::shared_ptr<OpenAIClient> client(const QString& path = QStringLiteral("/v1"),
        HttpTimeouts timeouts = {}, const QString& providerId = QStringLiteral("custom"));

    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<MemorySecureStorage> m_storage;
};

void TestOpenAIClient::initTestCase()
{
    // The handler it replaces is kept, since recordLog passes severe messages on to it and
    // cleanupTestCase puts it back.
    g_previousHandler = qInstallMessageHandler(recordLog);
}

void TestOpenAIClient::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

void TestOpenAIClient::init()
{
    g_logLines.clear();
    m_server = std::make_unique<LoopbackServer>();
    m_storage = std::make_unique<MemorySecureStorage>();
    // The client looks up its key under this name. Tests that need no key, or another one, use a
    // store of their own.
    m_storage->put(QStringLiteral("api_key"), testKey);
}

void TestOpenAIClient::cleanup()
{
    // Closes the connections of this test. The call below then runs the pending deleteLater
    // requests at once, which would otherwise be left for the event loop of the next test.
    m_server.reset();
    // Replies and managers of the test go away from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::shared_ptr<OpenAIClient> TestOpenAIClient::client(
    const QString& path, HttpTimeouts timeouts, const QString& providerId)
{
    // The preset chosen by providerId shapes the request body through the adjuster: "custom" sends
    // no reasoning flag, a reasoning preset adds it.
    return std::make_shared<OpenAIClient>(ApiClientConfig {
        .baseUrl = m_server->baseUrl() + path,
        .adjustRequestBody = makeRequestBodyAdjuster(ProviderPresets::byId(providerId)),
        .secureStorage = m_storage.get(),
        .timeouts = timeouts,
    });
}

void TestOpenAIClient::requestOnTheWire_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<bool>("streamed");
    QTest::addColumn<QByteArray>("body");

    // Stops right behind "stream": so that each row can add the value and what follows. The body
    // is compared byte for byte, which fixes the order of the keys and the way 0.8 is written.
    const QByteArray head = R"({"model":"m-1","messages":[{"role":"system","content":"You are )"
                            R"(Mira."},{"role":"user","content":"Hello"}],"temperature":0.8,)"
                            R"("max_tokens":300,"stream":)";
    QTest::newRow("complete, custom endpoint") << "custom" << false << head + "false}";
    QTest::newRow("complete, reasoning preset")
        << "deepseek" << false << head + R"(false,"include_reasoning":true})";
    QTest::newRow("streamed, custom endpoint") << "custom" << true << head + "true}";
    QTest::newRow("streamed, reasoning preset")
        << "deepseek" << true << head + R"(true,"include_reasoning":true})";
}

void TestOpenAIClient::requestOnTheWire()
{
    QFETCH(QString, providerId);
    QFETCH(bool, streamed);
    QFETCH(QByteArray, body);

    const auto api = client(QStringLiteral("/v1"), {}, providerId);
    if (streamed) {
        m_server->enqueue(LoopbackResponse::events({ sseEvent("1", "Hi") }));
        // The chunk reads 1/-/Hi: id, a dash for the missing reasoning, then the content.
        const ChunkOutcome outcome
            = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.chunks, QStringList { "1/-/Hi" });
    } else {
        m_server->enqueue(LoopbackResponse::json(200, completionJson));
        const ChatCompletionResponse response = wait(api->createChatCompletion(sampleRequest()));
        QCOMPARE(response.choices.first().message,
            (ChatResponseMessage { "assistant", "Hi!", QStringLiteral("Greet") }));
    }

    // Exactly one request also shows that nothing was sent twice or beforehand.
    QCOMPARE(m_server->requests().size(), 1);
    const LoopbackRequest& sent = m_server->requests().first();
    QCOMPARE(sent.method, "POST");
    QCOMPARE(sent.path, "/v1/chat/completions");
    QCOMPARE(sent.header("Content-Type"), "application/json");
    QCOMPARE(sent.header("Authorization"), "Bearer " + testKey.toUtf8());
    QCOMPARE(sent.body, body);
}

void TestOpenAIClient::urlJoining_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QByteArray>("completionsPath");

    // Nothing is added to a bare address, not even /v1.
    QTest::newRow("no path") << "" << QByteArray("/chat/completions");
    QTest::newRow("path") << "/v1" << QByteArray("/v1/chat/completions");
    QTest::newRow("trailing slash") << "/v1/" << QByteArray("/v1/chat/completions");
    // Runs of slashes shrink to one and the trailing ones go: //api//v1// gives /api/v1 before the
    // endpoint is appended.
    QTest::newRow("doubled slashes") << "//api//v1//" << QByteArray("/api/v1/chat/completions");
    // The base is treated as text, so the endpoint lands behind the query and the query stays
    // where it was typed.
    QTest::newRow("query kept as typed") << "/v1?x=1" << QByteArray("/v1?x=1/chat/completions");
}

void TestOpenAIClient::urlJoining()
{
    QFETCH(QString, basePath);
    QFETCH(QByteArray, completionsPath);

    const auto api = client(basePath);
    m_server->enqueue(LoopbackResponse::json(200, completionJson));
    m_server->enqueue(LoopbackResponse::json(200, R"({"data":[]})"));
    wait(api->createChatCompletion(sampleRequest()));
    wait(api->listModels());

    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests()[0].path, completionsPath);
    QCOMPARE(m_server->requests()[1].method, "GET");
    // The expected models path is derived from the completions path by swapping the ending:
    // /v1/chat/completions gives /v1/models. The copy is needed because replace changes the array
    // it is called on.
    QCOMPARE(m_server->requests()[1].path,
        QByteArray(completionsPath).replace("/chat/completions", "/models"));
}

void TestOpenAIClient::noKeyNoAuthorization_data()
{
    // An optional keeps a missing entry apart from an empty one; both have to lead to a request
    // without the header.
    QTest::addColumn<std::optional<QString>>("key");
    QTest::newRow("no entry") << std::optional<QString>();
    QTest::newRow("empty entry") << std::optional<QString>("");
}

void TestOpenAIClient::noKeyNoAuthorization()
{
    QFETCH(std::optional<QString>, key);
    // Replaces the store filled by init, and does so before client() takes its pointer.
    m_storage = std::make_unique<MemorySecureStorage>();
    if (key)
        m_storage->put(QStringLiteral("api_key"), *key);

    m_server->enqueue(LoopbackResponse::json(200, R"({"data":[{"id":"a"}]})"));
    QCOMPARE(wait(client()->listModels()), QStringList { "a" });
    // The header has to be absent altogether; one with an empty token after Bearer would fail
    // here.
    QVERIFY(!m_server->requests().first().hasHeader("Authorization"));
}

void TestOpenAIClient::keyIsReadForEachRequest()
{
    // The real credential store: a key saved in settings applies to the next request of the
    // same client.
    KeychainSecureStorage keychain(QStringLiteral("LoomwellTest-keyIsReadForEachRequest"));
    // One client is used for both keys. Had it read the key once when it was built, the second
    // request would carry the first key again.
    const auto api = std::make_shared<OpenAIClient>(
        ApiClientConfig { .baseUrl = m_server->baseUrl(), .secureStorage = &keychain });
    for (const QString& key : { QStringLiteral("sk-first"), QStringLiteral("sk-second") }) {
        wait(keychain.write(QStringLiteral("api_key"), key));
        m_server->enqueue(LoopbackResponse::json(200, R"({"data":[]})"));
        wait(api->listModels());
    }
    // Takes the entry out of the real store again. This comes before the comparisons, because a
    // failed QCOMPARE returns at once and would leave the entry behind.
    wait(keychain.remove(QStringLiteral("api_key")));

    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests()[0].header("Authorization"), "Bearer sk-first");
    QCOMPARE(m_server->requests()[1].header("Authorization"), "Bearer sk-second");
}

void TestOpenAIClient::requestsTakeTheirKeyOneAtATime()
{
    // The delay keeps a read open long enough for others to overlap with it if nothing held them
    // back.
    m_storage->setReadDelay(40ms);
    const auto api = client();
    for (int i = 0; i < 3; ++i)
        m_server->enqueue(LoopbackResponse::json(200, R"({"data":[{"id":"m"}]})"));

    // A QCoro task starts running when it is called, so all three requests are under way before
    // the first co_await. The sum is one model from each list plus one for the successful check,
    // which makes 3.
    auto all = [&]() -> QCoro::Task<int> {
        auto first = api->listModels();
        auto second = api->validateConnection();
        auto third = api->listModels();
        const int found = (co_await first).size() + (co_await third).size();
        co_return found + ((co_await second).success ? 1 : 0);
    };
    QCOMPARE(wait(all()), 3);
    QCOMPARE(m_storage->reads(), 3);
    // Three reads took place but no two at the same time, so the requests queue up for the store.
    // The answers are identical, which makes the order of arrival irrelevant.
    QCOMPARE(m_storage->mostActiveReads(), 1);
    QCOMPARE(m_server->requests().size(), 3);
}

void TestOpenAIClient::storeErrorEndsTheRequest()
{
    FailingSecureStorage failing;
    const auto api = std::make_shared<OpenAIClient>(
        ApiClientConfig { .baseUrl = m_server->baseUrl(), .secureStorage = &failing });

    // An exception from the store reaches the caller as an UnknownFailure that keeps its text.
    QCOMPARE(shapeOf(errorOf(api->createChatCompletion(sampleRequest()))),
        (FailureShape {
            "UnknownFailure", "Unexpected error: The keyring refused to read api_key" }));
    QCOMPARE(wait(collectChunks(api->createChatCompletionStream(sampleRequest()))).chunks,
        QStringList());
    // Nothing was sent, neither for the complete call nor for the stream: a failing store is not
    // treated like a store without a key.
    QCOMPARE(m_server->requests().size(), 0);
}

void TestOpenAIClient::statusFailures_data()
{
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<FailureShape>("failure"); // the same for the complete and streamed calls

    using R = LoopbackResponse;
    const auto server = [](const char* message, int status) {
        return FailureShape { "ServerFailure", message, status };
    };
    const FailureShape tooLong { "ContextLengthFailure",
        "The conversation is too long for this model." };
    const FailureShape auth { "AuthFailure", "Invalid or missing API key." };
    const FailureShape rateUnknown { "RateLimitFailure",
        "Rate limited. Please wait before retrying." };

    QTest::newRow("400, context_length in the error message")
        << R::json(400, R"({"error":{"message":"This model's maximum context_length is 8192"}})")
        << tooLong;
    QTest::newRow("400, context_length as the error code") << R::json(
        400, R"({"error":{"message":"Too many tokens","code":"context_length_exceeded"}})")
                                                           << tooLong;
    // The body here gives a message of its own, so context_length in the reason phrase does not
    // count and the result is an ordinary bad request. The phrase matters when no usable body
    // arrives, as in streamedErrorBodyIsBounded.
    R reasonMentions = R::json(400, R"({"error":"Too many tokens"})");
    reasonMentions.reason = "context_length_exceeded";
    QTest::newRow("400, context_length in the reason phrase")
        << reasonMentions << server("Bad request: Too many tokens", 400);
    // The marker is found in a body that is not JSON too.
    QTest::newRow("400, context_length in a text body")
        << R::text(400, "context_length_exceeded: shorten the prompt") << tooLong;
    QTest::newRow("400, error object")
        << R::json(400, R"({"error":{"message":"Invalid model id","type":"invalid"}})")
        << server("Bad request: Invalid model id", 400);
    QTest::newRow("400, error text") << R::json(400, R"({"error":"temperature out of range"})")
                                     << server("Bad request: temperature out of range", 400);
    QTest::newRow("400, message at the top") << R::json(400, R"({"message":"Missing messages"})")
                                             << server("Bad request: Missing messages", 400);
    // Neither the object nor its type is shown to the user; without a message the text falls back
    // to "Unknown error". The same goes for an empty body and for JSON that is not an object.
    QTest::newRow("400, error object without message") << R::json(
        400, R"({"error":{"type":"invalid"}})") << server("Bad request: Unknown error", 400);
    QTest::newRow("400, text body")
        << R::text(400, "model is required") << server("Bad request: model is required", 400);
    QTest::newRow("400, empty body")
        << R::text(400, "") << server("Bad request: Unknown error", 400);
    QTest::newRow("400, JSON array")
        << R::json(400, R"(["no"])") << server("Bad request: Unknown error", 400);
    // For 401 and 403 the text is fixed and the server's own wording is dropped.
    QTest::newRow("401") << R::json(401, R"({"error":{"message":"Incorrect API key"}})") << auth;
    QTest::newRow("403") << R::text(403, "Forbidden") << auth;
    // The status stays at -1, as shapeOf reports none for this type, and the 12 seconds appear
    // both in the message and in the wait.
    const FailureShape rate12 { "RateLimitFailure", "Rate limited. Retry after 12s.", -1, 12 };
    QTest::newRow("429, retry-after in seconds")
        << R::json(429, R"({"error":"slow down"})", { { "Retry-After", "12" } }) << rate12;
    // A date is not turned into a wait, so the failure is the same as without the header.
    QTest::newRow("429, retry-after as a date")
        << R::json(429, "{}", { { "retry-after", "Wed, 21 Oct 2026 07:28:00 GMT" } })
        << rateUnknown;
    QTest::newRow("429, no retry-after") << R::json(429, "{}") << rateUnknown;
    // These three statuses share a fixed text with the number in it, and the body is ignored: 502
    // gives "Server error (502). Try again later." The row for 504 below shows the general form
    // with the body's text instead.
    for (const int status : { 500, 502, 503 }) {
        const FailureShape shape { "ServerFailure",
            QStringLiteral("Server error (%1). Try again later.").arg(status), status };
        QTest::newRow(qPrintable(QString::number(status)))
            << R::json(status, R"({"error":"boom"})") << shape;
    }
    QTest::newRow("404, error text") << R::json(404, R"({"error":"model not found"})")
                                     << server("HTTP 404: model not found", 404);
    QTest::newRow("422, error object")
        << R::json(422, R"({"error":{"message":"stream must be a boolean"}})")
        << server("HTTP 422: stream must be a boolean", 422);
    QTest::newRow("504, text body")
        << R::text(504, "upstream timed out") << server("HTTP 504: upstream timed out", 504);
}

void TestOpenAIClient::statusFailures()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(FailureShape, failure);

    const auto api = client();
    // Queued twice, once for the complete call and once for the streamed one, which must both fail
    // in the same way.
    m_server->enqueue(response);
    m_server->enqueue(response);
    QCOMPARE(shapeOf(errorOf(api->createChatCompletion(sampleRequest()))), failure);
    const ChunkOutcome outcome
        = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
    // An error answer gives no chunk, even though its body may look like readable text.
    QCOMPARE(outcome.chunks, QStringList());
    QCOMPARE(shapeOf(outcome.error), failure);
}

void TestOpenAIClient::streamedErrorBodyIsBounded()
{
    // A body that never ends leaves the status line to speak for it, once the receive time-out
    // has passed; one larger than the bound is read only up to it.
    const auto api = client(QStringLiteral("/v1"), { .receive = 300ms, .streamReceive = 5s });
    // The JSON breaks off and the connection then stays open, so the end of the body never comes.
    // What is left is the reason phrase, whose context_length_exceeded decides the kind of
    // failure.
    LoopbackResponse stalled = LoopbackResponse::json(400, R"({"error":"partial)");
    stalled.reason = "context_length_exceeded";
    stalled.chunked = true;
    stalled.ending = LoopbackResponse::Ending::Stall;
    m_server->enqueue(stalled);
    const ChunkOutcome late = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
    QCOMPARE(shapeOf(late.error).kind, QStringLiteral("ContextLengthFailure"));

    // 4096 bytes more than the client reads of an error body. The message below must hold exactly
    // maxErrorBodyBytes characters behind its prefix, neither the whole body nor an empty text.
    const QByteArray huge(HttpClient::maxErrorBodyBytes + 4096, 'x');
    m_server->enqueue(LoopbackResponse::text(422, huge));
    const ChunkOutcome large
        = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
    QCOMPARE(shapeOf(large.error).message,
        QStringLiteral("HTTP 422: ") + QString(HttpClient::maxErrorBodyBytes, u'x'));
}

void TestOpenAIClient::networkFailures_data()
{
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("chunks"); // of the streamed call
    QTest::addColumn<FailureShape>("failure");

    const FailureShape timedOut { "NetworkFailure", "Request timed out. Check your connection." };
    const FailureShape unreachable { "NetworkFailure", "Unable to connect. Check your network." };
    using R = LoopbackResponse;
    // The response is a mere filler in this row, as the client is pointed at a closed port and
    // never reaches the server.
    QTest::newRow("connection refused") << R() << true << QStringList() << unreachable;
    QTest::newRow("no answer") << R::noAnswer() << false << QStringList() << timedOut;
    // An answer that never comes ends in a time-out, whereas a connection closed without one
    // counts as unreachable; the two have different texts.
    R hangUp = R::noAnswer();
    hangUp.ending = R::Ending::Close;
    QTest::newRow("closed without an answer") << hangUp << false << QStringList() << unreachable;

    // Half a JSON body for the complete call; no event line for the streamed one.
    R stall = R::events({ R"({"id":"r","object":"o","created":1,"model":"m","choices":[)" });
    stall.ending = R::Ending::Stall;
    QTest::newRow("stall in the body") << stall << false << QStringList() << timedOut;
    // What arrived before the stall is still delivered, and only then does the stream fail.
    R stallAfterEvents = R::events({ sseEvent("1", "a"), sseEvent("2", "b") });
    stallAfterEvents.ending = R::Ending::Stall;
    QTest::newRow("stall after two events")
        << stallAfterEvents << false << QStringList { "1/-/a", "2/-/b" } << timedOut;
    // The events arrive a while before the connection drops.
    R closeAfterEvents = R::events({ sseEvent("1", "a"), sseEvent("2", "b"), "" }, 30);
    closeAfterEvents.chunked = false;
    closeAfterEvents.ending = R::Ending::Close;
    QTest::newRow("closed after two events")
        << closeAfterEvents << false << QStringList { "1/-/a", "2/-/b" } << unreachable;
}

void TestOpenAIClient::networkFailures()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(bool, refused);
    QFETCH(QStringList, chunks);
    QFETCH(FailureShape, failure);

    // Both receive limits are 300 ms so that the stalling rows end soon. Connecting gets more
    // time, since no row is about a slow connection.
    HttpTimeouts shortTimeouts { .connect = 2s, .receive = 300ms, .streamReceive = 300ms };
    const auto api = refused ? std::make_shared<OpenAIClient>(ApiClientConfig {
                         .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
                         .secureStorage = m_storage.get(),
                         .timeouts = shortTimeouts })
                             : client(QStringLiteral("/v1"), shortTimeouts);
    // Qt sends a request again once when the connection closes before any answer.
    for (int i = 0; i < 4; ++i)
        m_server->enqueue(response);

    // A complete call would only see a body that does not parse; the stream is the point.
    if (chunks.isEmpty()) {
        // The complete call runs just for the rows without chunks; the others send events, which
        // are not a completion.
        QCOMPARE(shapeOf(errorOf(api->createChatCompletion(sampleRequest()))), failure);
    }
    const ChunkOutcome outcome
        = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
    QCOMPARE(outcome.chunks, chunks);
    QCOMPARE(shapeOf(outcome.error), failure);
    // Time-out and unreachable server differ in message but share this title.
    QCOMPARE(classifyError(outcome.error).title, QStringLiteral("No Connection"));
}

void TestOpenAIClient::certificateErrorsAreFailures()
{
    // A self-signed certificate for 127.0.0.1 (openssl req -x509 -newkey rsa:2048 -nodes ...).
    QFile certificate(QStringLiteral(LOOMWELL_TEST_DATA_DIR "/tls/cert.pem"));
    QFile key(QStringLiteral(LOOMWELL_TEST_DATA_DIR "/tls/key.pem"));
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    // Only the server is given the certificate. The client keeps its default trust settings, to
    // which a self-signed certificate is unknown.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll()));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
    LoopbackServer secure(tls);
    secure.enqueue(LoopbackResponse::json(200, completionJson));

    const auto api = std::make_shared<OpenAIClient>(
        ApiClientConfig { .baseUrl = secure.baseUrl(), .secureStorage = m_storage.get() });
    const std::exception_ptr complete = errorOf(api->createChatCompletion(sampleRequest()));
    const ChunkOutcome streamed
        = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
    for (const std::exception_ptr& error : { complete, streamed.error }) {
        const FailureShape shape = shapeOf(error);
        // The failure type is the general one, so the cause shows only in what classifyError makes
        // of the same exception: a title of its own and no offer to retry.
        QCOMPARE(shape.kind, QStringLiteral("UnknownFailure"));
        QVERIFY2(shape.message.startsWith("Unexpected error: "), qPrintable(shape.message));
        const ErrorInfo info = classifyError(error);
        QCOMPARE(info.title, QStringLiteral("Connection Security Error"));
        QVERIFY(!info.canRetry);
    }
    // This call reports trouble in its result and does not throw.
    QVERIFY(!wait(api->validateConnection()).success);
    // The handshake fails before any HTTP is sent, so neither the request nor the key in its
    // header reached the server.
    QCOMPARE(secure.requests().size(), 0);
}

void TestOpenAIClient::keyNeverReachesLogsOrErrors()
{
    const auto api = client(QStringLiteral("/v1"), { .receive = 200ms, .streamReceive = 200ms });
    // The five answers belong to the five calls below in this order: complete 401, streamed 500,
    // complete without an answer until the 200 ms run out, connection check 403, model list 404.
    m_server->enqueue(LoopbackResponse::json(401, R"({"error":"bad key"})"));
    m_server->enqueue(LoopbackResponse::json(500, "{}"));
    m_server->enqueue(LoopbackResponse::noAnswer());
    m_server->enqueue(LoopbackResponse::json(403, "{}"));
    m_server->enqueue(LoopbackResponse::text(404, "no"));

    QStringList seen;
    // Gathers what a user could get to see of an error: its message, and the title and text made
    // from it.
    const auto note = [&seen](const std::exception_ptr& error) {
        seen << shapeOf(error).message;
        const ErrorInfo info = classifyError(error);
        seen << info.title << info.message;
    };
    note(errorOf(api->createChatCompletion(sampleRequest())));
    note(wait(collectChunks(api->createChatCompletionStream(sampleRequest()))).error);
    note(errorOf(api->createChatCompletion(sampleRequest())));
    seen << wait(api->validateConnection()).error.value_or(QString());
    // The list comes back empty here, but the failure is logged, and the log is part of the search
    // below.
    seen << wait(api->listModels());

    // Cancelled: the caller gets the HTTP error itself, whose request keeps no Authorization.
    auto token = std::make_shared<CancelToken>();
    // Cancelled before the call and without a text, so the message checked below is the default
    // one.
    token->cancel();
    const std::optional<HttpException> cancelled
        = cancellationOf(api->createChatCompletion(sampleRequest(), token));
    QVERIFY(cancelled);
    QCOMPARE(cancelled->message(), QStringLiteral("User cancelled generation"));
    QVERIFY(cancelled->request().header("Authorization").isEmpty());
    seen << cancelled->message();

    // Five, not six: the cancelled call sent nothing.
    QCOMPARE(m_server->requests().size(), 5);
    // Shows that the key really was in use. Without this the search below would also pass if no
    // key had been sent at all.
    QCOMPARE(m_server->requests()[0].header("Authorization"), "Bearer " + testKey.toUtf8());
    const QString everything = (seen + g_logLines).join(QLatin1Char('\n'));
    QVERIFY(!everything.contains(testKey));
    // The scheme and the header name are searched for as well, in any letter case, so a header
    // printed with its value masked would fail too.
    QVERIFY(!everything.contains(QLatin1String("Bearer"), Qt::CaseInsensitive));
    QVERIFY(!everything.contains(QLatin1String("Authorization"), Qt::CaseInsensitive));
    // The log still says what happened: method, URL and status.
    QVERIFY2(g_logLines.contains(
                 "OpenAIClient <-- 401 POST " + m_server->baseUrl() + "/v1/chat/completions"),
        qPrintable(g_logLines.join('\n')));
    QVERIFY(g_logLines.contains("OpenAIClient --> GET " + m_server->baseUrl() + "/v1/models"));
}

void TestOpenAIClient::streamDeliversEveryChunkInOrder_data()
{
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<QStringList>("expected");

    // The fourth text ends in a character of three UTF-8 bytes, which the row with one write per
    // byte tears apart. The keep-alive comment and the [DONE] line must not show up as chunks.
    const QByteArray reasoningThenContent = sseEvent("1", std::nullopt, "Thinking")
        + sseEvent("2", std::nullopt, " more") + sseEvent("3", "Hel")
        + sseEvent("4", "lo \xE2\x9C\xA8") + ": keep-alive\n\n" + "data: [DONE]\n\n";
    const QStringList expected { "1/Thinking/-", "2/ more/-", "3/-/Hel",
        QString::fromUtf8("4/-/lo \xE2\x9C\xA8") };

    QTest::newRow("one write per event") << LoopbackResponse::events(
        { sseEvent("1", std::nullopt, "Thinking"), sseEvent("2", std::nullopt, " more"),
            sseEvent("3", "Hel"), sseEvent("4", "lo \xE2\x9C\xA8"), "data: [DONE]\n\n" },
        5) << expected;
    // Every line, event and character arrives in pieces, so the reader has to hold back incomplete
    // input until the rest is there.
    QList<QByteArray> bytes;
    for (const char byte : reasoningThenContent)
        bytes << QByteArray(1, byte);
    QTest::newRow("one write per byte") << LoopbackResponse::events(bytes, 1) << expected;
    QByteArray crlf = reasoningThenContent;
    crlf.replace("\n", "\r\n");
    // indexOf finds the CR, and one further is the LF: the first write ends with CR and the second
    // begins with LF. Taken separately they would count as two line ends.
    const qsizetype cut = crlf.indexOf("\r\n") + 1; // between CR and LF
    QTest::newRow("CRLF split between CR and LF")
        << LoopbackResponse::events({ crlf.left(cut), crlf.mid(cut) }, 20) << expected;
    // The last event has an empty end in place of the blank line. It still counts when the
    // connection closes, and the missing [DONE] is no error.
    QTest::newRow("no [DONE], last line without line end")
        << LoopbackResponse::events({ sseEvent("1", "a"), sseEvent("2", "b", std::nullopt, "") }, 5)
        << QStringList { "1/-/a", "2/-/b" };
}

void TestOpenAIClient::streamDeliversEveryChunkInOrder()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(QStringList, expected);

    m_server->enqueue(response);
    const ChunkOutcome outcome
        = wait(collectChunks(client()->createChatCompletionStream(sampleRequest())));
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.chunks, expected);
    // The sample request says false, so this value comes from the streaming call itself.
    QCOMPARE(m_server->requests().first().json().value("stream"), QJsonValue(true));
}

void TestOpenAIClient::errorEventInTheStream()
{
    // The error arrives inside a stream that began with status 200. The chunk before it is
    // delivered, the one after it is not.
    m_server->enqueue(LoopbackResponse::events({ sseEvent("1", "Once"),
        R"(data: {"error":{"message":"Provider returned error","code":502}})"
        "\n\n",
        sseEvent("2", "never") }));
    const ChunkOutcome outcome
        = wait(collectChunks(client()->createChatCompletionStream(sampleRequest())));
    QCOMPARE(outcome.chunks, QStringList { "1/-/Once" });
    // The status is -1 although the event names the code 502, so that number is not carried over
    // into the failure.
    QCOMPARE(shapeOf(outcome.error), (FailureShape { "ServerFailure", "Provider returned error" }));
}

void TestOpenAIClient::streamReadsAPlainCompletion_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<FailureShape>("failure");

    const FailureShape none { QStringLiteral("no error") };
    // The expected line reads id, reasoning, content, so the single chunk brings both parts of the
    // message at once.
    QTest::newRow("application/json") << QByteArray("application/json") << completionJson
                                      << QStringList { "r1/Greet/Hi!" } << none;
    QTest::newRow("with a charset") << QByteArray("application/json; charset=utf-8")
                                    << completionJson << QStringList { "r1/Greet/Hi!" } << none;
    // Media types are compared without regard to letter case and apart from their parameters.
    QTest::newRow("any letter case") << QByteArray("Application/JSON;charset=UTF-8")
                                     << completionJson << QStringList { "r1/Greet/Hi!" } << none;
    // The status is 200, so only the body can tell that this is an error and not a reply.
    QTest::newRow("an error in place of the reply")
        << QByteArray("application/json")
        << QByteArray(R"({"error":{"message":"Model is overloaded"}})") << QStringList {}
        << FailureShape { "ServerFailure", "Model is overloaded" };
}

// A proxy that ignores "stream": true answers with a plain completion: its message arrives as
// one chunk, however the body was split on the way.
void TestOpenAIClient::streamReadsAPlainCompletion()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, chunks);
    QFETCH(FailureShape, failure);

    // Cut in the middle and sent 20 ms apart, so that neither half is valid JSON alone and the
    // body has to be gathered first.
    const qsizetype half = body.size() / 2;
    m_server->enqueue({ .status = 200,
        .headers = { { "Content-Type", contentType } },
        .pieces = { { 0, body.left(half) }, { 20, body.mid(half) } },
        .chunked = true });
    const ChunkOutcome outcome
        = wait(collectChunks(client()->createChatCompletionStream(sampleRequest())));
    QCOMPARE(outcome.chunks, chunks);
    QCOMPARE(shapeOf(outcome.error), failure);
    QCOMPARE(m_server->requests().first().json().value("stream"), QJsonValue(true));
}

void TestOpenAIClient::emptyBodies()
{
    const auto api = client();
    m_server->enqueue(LoopbackResponse::json(200, ""));
    // A stream with status 200 and no events. It has to end in a failure, as an empty reply would
    // otherwise look like success; its text differs from that of the complete call.
    m_server->enqueue(LoopbackResponse::events({}));
    QCOMPARE(shapeOf(errorOf(api->createChatCompletion(sampleRequest()))),
        (FailureShape { "ServerFailure", "Empty response from server" }));
    QCOMPARE(shapeOf(wait(collectChunks(api->createChatCompletionStream(sampleRequest()))).error),
        (FailureShape { "ServerFailure", "Empty stream response from server" }));
}

void TestOpenAIClient::malformedCompleteResponse()
{
    const auto api = client();
    // The first body is cut-off JSON. The second is valid JSON whose content is null, which a
    // complete reply may not have. Both exceptions reach the caller as they are, not turned into a
    // Failure.
    m_server->enqueue(LoopbackResponse::json(200, "{\"id\":"));
    m_server->enqueue(LoopbackResponse::json(200,
        R"({"id":"r","object":"o","created":1,"model":"m","choices":[{"index":0,)"
        R"("message":{"role":"assistant","content":null}}]})"));
    QVERIFY_THROWS_EXCEPTION(WireFormatException, wait(api->createChatCompletion(sampleRequest())));
    QVERIFY_THROWS_EXCEPTION(WireFormatException, wait(api->createChatCompletion(sampleRequest())));
}

void TestOpenAIClient::timeOutCountsTimeWithoutData_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("complete") << false;
    QTest::newRow("streamed") << true;
}

void TestOpenAIClient::timeOutCountsTimeWithoutData()
{
    QFETCH(bool, streamed);

    // Eight pieces 100 ms apart take longer than the time-out, but data never stops for long.
    const auto api = client(QStringLiteral("/v1"), { .receive = 400ms, .streamReceive = 400ms });
    if (streamed) {
        QList<QByteArray> events;
        for (int i = 0; i < 8; ++i)
            events << sseEvent(QByteArray::number(i), "x");
        // Eight waits of 100 ms make about 800 ms against a limit of 400 ms, so the test fails if
        // the limit covers the whole transfer and not the gaps between data.
        m_server->enqueue(LoopbackResponse::events(events, 100));
        const ChunkOutcome outcome
            = wait(collectChunks(api->createChatCompletionStream(sampleRequest())));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.chunks.size(), 8);
    } else {
        LoopbackResponse slow = LoopbackResponse::json(200, {});
        // Steps of size / 8 + 1 give at most eight pieces with nothing left over: for 180 bytes
        // the step is 23 and the last piece starts at 161. The + 1 makes up for the remainder that
        // the division drops.
        for (qsizetype at = 0; at < completionJson.size(); at += completionJson.size() / 8 + 1)
            slow.pieces.append({ 100, completionJson.mid(at, completionJson.size() / 8 + 1) });
        m_server->enqueue(slow);
        QCOMPARE(wait(api->createChatCompletion(sampleRequest())).id, QStringLiteral("r1"));
    }
}

void TestOpenAIClient::streamIsLazyAndDroppingItAborts()
{
    LoopbackResponse slow = LoopbackResponse::events({ sseEvent("1", "a"), sseEvent("2", "b") }, 0);
    // The second event is ten seconds away, so the stream is still open when the block below ends.
    slow.pieces[1].delayMs = 10000;
    m_server->enqueue(slow);
    const auto api = client();
    {
        auto chunks = api->createChatCompletionStream(sampleRequest());
        // Lets the event loop run, so a request started by the mere call would reach the server
        // within this time.
        QTest::qWait(100);
        QCOMPARE(m_server->requests().size(), 0);

        // Takes a single chunk. Awaiting begin() is what starts the generator and with it the
        // request.
        auto first = [&]() -> QCoro::Task<QString> {
            auto chunk = co_await chunks.begin();
            co_return describeChunk(*chunk);
        };
        QCOMPARE(wait(first()), QStringLiteral("1/-/a"));
        QCOMPARE(m_server->requests().size(), 1);
    }
    // Leaving the block destroyed the unfinished generator, which has to abort the reply. The
    // server learns of the closed connection only through the event loop, hence the waiting form
    // of the check.
    QTRY_VERIFY(m_server->requests().first().closedByClient);
}

void TestOpenAIClient::cancellation_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("chunks");
    // Requests sent by one call. The test makes a streamed and, except for the body stage, a
    // complete one.
    QTest::addColumn<int>("requests");

    QTest::newRow("before sending") << "before" << QStringList() << 0;
    QTest::newRow("waiting for the answer") << "waiting" << QStringList() << 1;
    QTest::newRow("in the body") << "body" << QStringList { "1/-/a" } << 1;
}

void TestOpenAIClient::cancellation()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, chunks);
    QFETCH(int, requests);

    const auto api = client();
    LoopbackResponse response = stage == "body"
        ? LoopbackResponse::events({ sseEvent("1", "a"), sseEvent("2", "b") })
        : LoopbackResponse::noAnswer();
    // The server keeps the connection open by itself, so a connection closed later on must have
    // been closed by the client.
    response.ending = LoopbackResponse::Ending::Stall;
    if (stage == "body")
        response.pieces[1].delayMs = 10000;

    // Streamed: the stream just ends; the caller knows from its own token.
    auto token = std::make_shared<CancelToken>();
    if (stage == "before")
        token->cancel();
    // The lambda holds the variable by reference, not the token in it, so after the new assignment
    // further down the same connection cancels the new token. It lasts as long as the first token
    // object, which is its context.
    if (stage == "waiting")
        connect(m_server.get(), &LoopbackServer::requestReceived, token.get(),
            [&] { token->cancel(); });
    m_server->enqueue(response);
    auto stream = api->createChatCompletionStream(sampleRequest(), token);
    // Does not catch anything: if cancelling made the stream throw, the exception would leave wait
    // and fail the test.
    auto pull = [&]() -> QCoro::Task<ChunkOutcome> {
        ChunkOutcome outcome;
        auto chunk = co_await stream.begin();
        while (chunk != stream.end()) {
            outcome.chunks << describeChunk(*chunk);
            // Cancels with the first chunk in hand, so the second, still ten seconds off, must
            // never arrive. In the other stages no chunk comes and this line is not reached.
            token->cancel();
            co_await ++chunk;
        }
        co_return outcome;
    };
    QCOMPARE(wait(pull()).chunks, chunks);
    QCOMPARE(m_server->requests().size(), requests);
    if (requests > 0)
        QTRY_VERIFY(m_server->requests().last().closedByClient);

    // Complete: the cancellation error itself reaches the caller.
    if (stage == "body")
        return;
    // A new token is needed, because the first has been cancelled by now and would stop the call
    // before it began.
    token = std::make_shared<CancelToken>();
    if (stage == "before")
        token->cancel(QStringLiteral("User cancelled generation"));
    m_server->enqueue(response);
    const std::optional<HttpException> cancelled
        = cancellationOf(api->createChatCompletion(sampleRequest(), token));
    QVERIFY(cancelled);
    QCOMPARE(cancelled->message(), QStringLiteral("User cancelled generation"));
    // Counts both calls: 0 when cancelled before sending, 2 when cancelled while waiting.
    QCOMPARE(m_server->requests().size(), requests * 2);
}

void TestOpenAIClient::listModels_data()
{
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<bool>("warned");

    using R = LoopbackResponse;
    // An empty id, an entry that is no object and one without an id are skipped one by one; they
    // neither spoil the list nor cause a warning.
    QTest::newRow("mixed entries")
        << R::json(200, R"({"data":[{"id":"a"},{"id":""},3,{"object":"model"}]})")
        << QStringList { "a" } << false;
    QTest::newRow("order and duplicates kept") << R::json(
        200, R"({"object":"list","data":[{"id":"z"},{"id":null},{"id":"a"},{"id":"z"}]})")
                                               << QStringList { "z", "a", "z" } << false;
    // JSON of another shape counts as a list without models, with no warning. An error status or a
    // body that is not JSON gives the same empty list but leaves a warning in the log.
    QTest::newRow("data not an array")
        << R::json(200, R"({"data":{"id":"a"}})") << QStringList() << false;
    QTest::newRow("body not an object")
        << R::json(200, R"([{"id":"a"}])") << QStringList() << false;
    QTest::newRow("server error") << R::json(500, "{}") << QStringList() << true;
    QTest::newRow("not JSON") << R::text(200, "<html>") << QStringList() << true;
}

void TestOpenAIClient::listModels()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(QStringList, models);
    QFETCH(bool, warned);

    m_server->enqueue(response);
    QCOMPARE(wait(client()->listModels()), models);
    // The log is the only place where the caller's empty list can be told apart from a failed
    // request. The line begins with the category that recordLog puts in front.
    const bool hasWarning
        = std::any_of(g_logLines.cbegin(), g_logLines.cend(), [](const QString& line) {
              return line.startsWith("OpenAIClient Failed to list models: ");
          });
    QCOMPARE(hasWarning, warned);
}

void TestOpenAIClient::validateConnection_data()
{
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<ConnectionTestResult>("result");

    using R = LoopbackResponse;
    QTest::newRow("200") << R::json(200, R"({"data":[]})") << ConnectionTestResult { true };
    // 204 is a success in HTTP terms, but the check does not accept it, as there is no model list
    // in the answer.
    QTest::newRow("204") << R::text(204, "")
                         << ConnectionTestResult { false, QStringLiteral("Server returned 204") };
    QTest::newRow("401") << R::json(
        401, "{}") << ConnectionTestResult { false, QStringLiteral("Invalid or missing API key.") };
    QTest::newRow("403") << R::json(
        403, "{}") << ConnectionTestResult { false, QStringLiteral("Invalid or missing API key.") };
    // The text names the status with its reason phrase, where the row for 204 gives the bare
    // number.
    QTest::newRow("404") << R::json(404, "{}")
                         << ConnectionTestResult { false,
                                QStringLiteral("The server answered 404 Not Found") };
}

void TestOpenAIClient::validateConnection()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(ConnectionTestResult, result);

    m_server->enqueue(response);
    QCOMPARE(wait(client()->validateConnection()), result);
    QCOMPARE(m_server->requests().first().method, "GET");
    // The check asks for the model list, so it costs no completion.
    QCOMPARE(m_server->requests().first().path, "/v1/models");
}

void TestOpenAIClient::disposedClientFinishesWhatRuns()
{
    // The pauses of 50 ms leave the second and third event outstanding when the client is disposed
    // of at the first.
    m_server->enqueue(LoopbackResponse::events(
        { sseEvent("1", "a"), sseEvent("2", "b"), sseEvent("3", "c") }, 50));
    auto api = client();
    auto stream = api->createChatCompletionStream(sampleRequest());
    QStringList received;
    auto pull = [&]() -> QCoro::Task<void> {
        auto chunk = co_await stream.begin();
        while (chunk != stream.end()) {
            received << describeChunk(*chunk);
            if (received.size() == 1) {
                // The app moves on to a new client while this reply is still streaming.
                api->dispose();
                // Drops the test's only handle on the client, so the running stream must itself
                // keep whatever it still needs.
                api.reset();
            }
            co_await ++chunk;
        }
    };
    wait(pull());
    QCOMPARE(received, (QStringList { "1/-/a", "2/-/b", "3/-/c" }));

    // A disposed client starts nothing new.
    const auto disposed = client();
    // Here the handle is kept, so the calls below meet a client that exists but is closed. The
    // complete call fails with a text, while listModels turns the error into an empty list as it
    // does for others.
    disposed->dispose();
    QVERIFY(disposed->isDisposed());
    QCOMPARE(shapeOf(errorOf(disposed->createChatCompletion(sampleRequest()))),
        (FailureShape { "UnknownFailure", "Unexpected error: The client has been closed" }));
    QCOMPARE(wait(disposed->listModels()), QStringList());
    // The one request is that of the stream above; the closed client sent none.
    QCOMPARE(m_server->requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestOpenAIClient)
#include "tst_openaiclient.moc"
