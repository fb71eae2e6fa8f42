/*
 * Tests GhostwritingNotifier, which turns a user's draft into a full message with one unstreamed
 * request. The result of ghostwrite() carries either text or an error message, while state()
 * separately tracks Idle, Done or Error, so tests check both. Ghostwriting is switched on
 * explicitly before a request is expected to go out, and the server's answer is queued first.
 * Refusals must leave the server without any request.
 */
#include "app/appcontext.h"
#include "app/chat/ghostwritingnotifier.h"
#include "chatfixture.h"
#include "core/utils/classifyerror.h"
#include "domain/services/ghostwritingservice.h"

#include <QSignalSpy>
#include <QTest>

using BlockingWait::wait;
using State = GhostwritingNotifier::State;

namespace {

// The body of an unstreamed reply: the whole text stands in `message`, where the streamed events
// of the fixture have a `delta`.
QByteArray completion(const QString& content)
{
    const QJsonObject message { { "role", "assistant" }, { "content", content } };
    const QJsonObject body { { "id", "r" }, { "object", "chat.completion" }, { "created", 1 },
        { "model", "m" },
        { "choices",
            QJsonArray { QJsonObject {
                { "index", 0 }, { "message", message }, { "finish_reason", "stop" } } } } };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QList<EngineStore::Line> conversation(int count)
{
    QList<EngineStore::Line> lines;
    for (int i = 0; i < count; ++i) {
        // The {{char}} placeholder is there on purpose: the sending test expects it in the request
        // exactly as stored, not replaced by the character's name.
        lines << EngineStore::Line(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
            QStringLiteral("Line %1 for {{char}}").arg(i));
    }
    return lines;
}

} // namespace

class TestGhostwritingNotifier : public QObject {
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void sendsTheLatestTenMessages_data();
    void sendsTheLatestTenMessages();
    void failedRequestKeepsItsFailure();
    void replacedWithTheClient();
};

void TestGhostwritingNotifier::refusals_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("error");
    QTest::addColumn<State>("state");

    // The empty condition leaves all settings usable, so only the draft is at fault. This is the
    // one refusal that leaves the state at Idle instead of Error.
    QTest::newRow("blank draft") << ""
                                 << " \n "
                                 << "Draft is empty." << State::Idle;
    QTest::newRow("settings loading") << "loading"
                                      << "draft"
                                      << "Settings not loaded. Please try again." << State::Error;
    QTest::newRow("disabled") << "disabled"
                              << "draft"
                              << "Ghostwriting is disabled." << State::Error;
    QTest::newRow("no model") << "no model"
                              << "draft"
                              << "No model configured. Please choose a model in Settings."
                              << State::Error;
    QTest::newRow("no endpoint")
        << "no endpoint"
        << "draft"
        << "No API endpoint configured. Please set a Base URL in Settings > API Settings."
        << State::Error;
}

void TestGhostwritingNotifier::refusals()
{
    QFETCH(QString, condition);
    QFETCH(QString, draft);
    QFETCH(QString, error);
    QFETCH(State, state);

    ChatFixture f;
    SettingsNotifier& settings = f.settings();
    // Switched on for every row but "disabled", as the other refusals would otherwise be hidden
    // behind that one.
    wait(settings.setGhostwritingEnabled(condition != QLatin1String("disabled")));
    // A model name of only blanks counts as no model.
    if (condition == QLatin1String("no model"))
        wait(settings.setApiModel(QStringLiteral(" ")));
    if (condition == QLatin1String("no endpoint"))
        wait(settings.setApiBaseUrl(QString()));
    AppContext& app = f.store.app();
    // A settings notifier that has only just started loading.
    SettingsNotifier loading(app.settingsRepository());
    GhostwritingNotifier notifier(app.ghostwritingService(), f.chatId,
        condition == QLatin1String("loading") ? loading : settings, app.messagesDao());

    const GhostwritingResult result = wait(notifier.ghostwrite(draft));

    QCOMPARE(result.text, std::nullopt);
    QCOMPARE(result.errorMessage, error);
    QCOMPARE(notifier.state(), state);
    QVERIFY(f.server.requests().isEmpty());
    // The reset has to lead back to Idle from Error as well as from Idle itself.
    notifier.reset();
    QCOMPARE(notifier.state(), State::Idle);
}

void TestGhostwritingNotifier::sendsTheLatestTenMessages_data()
{
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("sent");
    // One row above the limit of ten and one below it, where the whole chat is sent.
    QTest::newRow("25 messages") << 25 << 10;
    QTest::newRow("7 messages") << 7 << 7;
}

void TestGhostwritingNotifier::sendsTheLatestTenMessages()
{
    QFETCH(int, messages);
    QFETCH(int, sent);

    ChatFixture f;
    wait(f.settings().setGhostwritingEnabled(true));
    f.addLines(conversation(messages));
    // The blanks around the reply, like those around the draft below, have to be trimmed away.
    f.server.enqueue(
        LoopbackResponse::json(200, completion(QStringLiteral("  I open the gate.  "))));
    const auto notifier = f.store.app().ghostwritingNotifier(f.chatId);

    const GhostwritingResult result = wait(notifier->ghostwrite(QStringLiteral("  open gate ")));

    QCOMPARE(result.text, QStringLiteral("I open the gate."));
    QCOMPARE(result.errorMessage, std::nullopt);
    QCOMPARE(notifier->state(), State::Done);
    QStringList history;
    for (const EngineStore::Line& line : conversation(messages).mid(messages - sent))
        history << line.first + QStringLiteral(": ") + line.second;
    const QStringList request = f.sentMessages();
    // Leaves out the first message, which precedes the history, and the last, which holds the
    // draft. Of 12 messages sent, the 10 in between are compared.
    QCOMPARE(request.mid(1, request.size() - 2), history);
    QCOMPARE(request.last(),
        QStringLiteral("user: ") + GhostwritingService::outlineLead
            + QStringLiteral("\n\nopen gate"));
}

void TestGhostwritingNotifier::failedRequestKeepsItsFailure()
{
    ChatFixture f;
    wait(f.settings().setGhostwritingEnabled(true));
    f.server.enqueue(
        LoopbackResponse::json(401, R"({"error":{"message":"Incorrect API key provided"}})"));
    const auto notifier = f.store.app().ghostwritingNotifier(f.chatId);

    const GhostwritingResult result = wait(notifier->ghostwrite(QStringLiteral("open gate")));

    // A failed request yields no text. The message is for display, and the error beside it lets
    // classifyError() recognise the 401.
    QCOMPARE(result.text, std::nullopt);
    QVERIFY(result.errorMessage);
    QCOMPARE(classifyError(result.error).title, QStringLiteral("Authentication Failed"));
    QCOMPARE(notifier->state(), State::Error);
}

void TestGhostwritingNotifier::replacedWithTheClient()
{
    ChatFixture f;
    AppContext& app = f.store.app();
    // Held through the change, so that the new notifier cannot turn up at the same address and
    // pass for the old one.
    const auto held = app.ghostwritingNotifier(f.chatId);
    QCOMPARE(app.ghostwritingNotifier(f.chatId), held);

    QSignalSpy replaced(&app, &AppContext::chatNotifiersReplaced);
    // Ghostwriting notifiers are replaced along with the chat notifiers, under the same signal,
    // which comes once for the change.
    wait(f.settings().setApiBaseUrl(f.server.baseUrl() + QStringLiteral("/v2")));
    QCOMPARE(replaced.size(), 1);
    QVERIFY(app.ghostwritingNotifier(f.chatId) != held);
}

// Supplies a QCoreApplication, whose event loop the waits need; no GUI is involved.
QTEST_GUILESS_MAIN(TestGhostwritingNotifier)
#include "tst_ghostwritingnotifier.moc"
