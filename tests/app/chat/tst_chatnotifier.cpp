/*
 * Runs ChatNotifier through whole generations, from the stored user message over the streamed
 * reply to the stored answer, and through the ways they can be refused, cancelled or fail. Replies
 * are queued on the loopback server before the operation that uses them. The task of sendMessage()
 * finishes once the user's message is stored, while the reply is still to come, so tests wait
 * separately for isGenerating to drop before they read the final rows. Most checks compare
 * published states, flattened to text by describe(), with the rows in the database.
 */
#include "app/appcontext.h"
#include "chatfixture.h"
#include "core/errors/stateerror.h"
#include "core/utils/classifyerror.h"
#include "domain/services/contextbuilder.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using BlockingWait::wait;

namespace {

// What one published state shows, in a line tests compare.
QString describe(const ChatState& state)
{
    // The space after the first word is there even without content. An idle state without text
    // therefore reads "idle " and a generating one with only a warning reads "gen  [warning]",
    // with two spaces.
    QString line = (state.isGenerating ? QStringLiteral("gen ") : QStringLiteral("idle "))
        + state.streamingContent;
    if (state.warningMessage)
        line += QStringLiteral(" [warning]");
    if (state.errorMessage)
        line += QStringLiteral(" [error ") + *state.errorMessage + QLatin1Char(']');
    return line;
}

// Every state the notifier publishes, in order, into a list that outlives the notifier.
void recordStates(ChatNotifier& notifier, QStringList& states)
{
    // The notifier is also the context object, so the connection ends with it and the captured
    // reference to it cannot be used later.
    QObject::connect(&notifier, &ChatNotifier::stateChanged, &notifier,
        [&states, &notifier] { states << describe(notifier.state()); });
}

// Gives the three operations one result type for the refusal table. Only sending has a result of
// its own; for the other two the false carries no information, and their outcome shows in the
// state and the rows.
bool runOperation(ChatNotifier& notifier, const QString& operation, ChatPromptArguments arguments)
{
    if (operation == QLatin1String("send"))
        return wait(notifier.sendMessage(std::move(arguments), QStringLiteral("Hi")));
    if (operation == QLatin1String("regenerate"))
        wait(notifier.regenerateLastResponse(std::move(arguments)));
    else
        wait(notifier.continueWriting(std::move(arguments)));
    return false;
}

} // namespace

class TestChatNotifier : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void sendAnswersOnceTheMessageIsStored();
    void warningStaysUntilTheEnd();
    void cancelStoresNothing();
    void sendRightAfterTheLastReply();
    void disposingCancels();
    void refusals_data();
    void refusals();
    void lorebookResultOutlivesTheGeneration();
    void rejectedKeyClassifiesAsAuthentication();
    void forkFailureLandsInTheState();
    void historyOperationsPassThrough();
    void oneNotifierPerChatUntilTheClientChanges();
};

void TestChatNotifier::cleanup()
{
    // Objects passed to deleteLater() are destroyed only when their event is delivered. Qt Test
    // calls cleanup() after every test and every data row, so none of them lives on into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestChatNotifier::sendAnswersOnceTheMessageIsStored()
{
    ChatFixture f;
    // The delay before each piece keeps the reply running long enough to check what happens in the
    // middle of it.
    f.server.enqueue(streamedReply({ "Hel", "lo" }, 100));
    // Declared before the notifier and so destroyed after it: the recording slot writes into this
    // list as long as the notifier lives.
    QStringList states;
    const auto notifier = f.store.app().chatNotifier(f.chatId);
    recordStates(*notifier, states);

    // The coroutine starts running at the call, not when it is awaited, so the notifier is already
    // busy when the second send comes.
    QCoro::Task<bool> first = notifier->sendMessage(f.arguments(), QStringLiteral("Hi"));
    const QStringList beforeSecond = states;
    QCOMPARE(wait(notifier->sendMessage(f.arguments(), QStringLiteral("Again"))), false);
    // A send during a generation is turned down without a trace: no error, no changed state, and
    // further down neither a row nor a request.
    QCOMPARE(states, beforeSecond);

    QVERIFY(wait(std::move(first)));
    // Answered while the reply is still on its way.
    QVERIFY(notifier->state().isGenerating);
    // Only the question is stored so far; the answer gets its row when the stream has ended.
    QCOMPARE(f.rows(), QStringList { "user: Hi" });

    QTRY_VERIFY(!notifier->state().isGenerating);
    // Pieces accumulate in the state: "Hel" and then "Hello", not "lo". The last state has dropped
    // the text again, as the stored row takes its place.
    QVERIFY(states.contains("gen Hel"));
    QVERIFY(states.contains("gen Hello"));
    QCOMPARE(states.last(), QStringLiteral("idle "));
    QCOMPARE(f.rows(), (QStringList { "user: Hi", "assistant: Hello" }));
    QCOMPARE(f.server.requests().size(), 1);
}

void TestChatNotifier::warningStaysUntilTheEnd()
{
    ChatFixture f;
    // 40 of 50 tokens go to the reply: the card cannot fit.
    wait(f.settings().setContextMaxTokens(50));
    wait(f.settings().setMaxTokens(40));
    f.server.enqueue(streamedReply({ "Fi", "ne" }));
    QStringList states;
    const auto notifier = f.store.app().chatNotifier(f.chatId);
    recordStates(*notifier, states);

    QVERIFY(wait(notifier->sendMessage(f.arguments(), QStringLiteral("Hi"))));
    QTRY_VERIFY(!notifier->state().isGenerating);

    // The first state with the warning. An index above 0 means that at least one state without it
    // was published before.
    const qsizetype warned = states.indexOf("gen  [warning]");
    QVERIFY(warned > 0);
    // From its first appearance the warning has to be in every state up to the final one, which
    // clears it together with the text. It shows twice before any text arrives.
    QCOMPARE(states.mid(warned),
        (QStringList { "gen  [warning]", "gen  [warning]", "gen Fi [warning]", "gen Fine [warning]",
            "idle " }));
}

void TestChatNotifier::cancelStoresNothing()
{
    ChatFixture f;
    // This reply never ends by itself, so only the cancel can finish the generation.
    f.server.enqueue(stalledReply("Par"));
    const auto notifier = f.store.app().chatNotifier(f.chatId);

    QVERIFY(wait(notifier->sendMessage(f.arguments(), QStringLiteral("Hi"))));
    // Waiting for the first piece makes sure that the cancel hits a reply already under way, with
    // partial text that could be stored by mistake.
    QTRY_COMPARE(notifier->state().streamingContent, QStringLiteral("Par"));
    notifier->cancelGeneration();

    QTRY_VERIFY(!notifier->state().isGenerating);
    QCOMPARE(describe(notifier->state()), QStringLiteral("idle "));
    QVERIFY(notifier->state().streamingThinking.isEmpty());
    QCOMPARE(f.rows(), QStringList { "user: Hi" });
    // Cancelling must also drop the connection. The server notices that a little later, hence the
    // wait.
    QTRY_VERIFY(f.server.requests().first().closedByClient);
}

// The finished generation is still winding down when the next one starts; what it does last must
// not touch the new one.
void TestChatNotifier::sendRightAfterTheLastReply()
{
    ChatFixture f;
    f.server.enqueue(streamedReply({ "One" }));
    f.server.enqueue(stalledReply("Two"));
    const auto notifier = f.store.app().chatNotifier(f.chatId);
    // The notifier is also idle without text before the first reply. This flag tells that state
    // from the one after "One".
    bool sawReply = false;
    std::optional<QCoro::Task<bool>> second;
    connect(notifier.get(), &ChatNotifier::stateChanged, this, [&] {
        const ChatState& state = notifier->state();
        sawReply = sawReply || state.streamingContent == QLatin1String("One");
        // Sending from inside the state signal hits the very moment the first generation reports
        // its end. The check on `second` keeps it to a single send.
        if (sawReply && !state.isGenerating && !second)
            second.emplace(notifier->sendMessage(f.arguments(), QStringLiteral("Again")));
    });

    QVERIFY(wait(notifier->sendMessage(f.arguments(), QStringLiteral("Hi"))));
    QTRY_VERIFY(second);
    QVERIFY(wait(std::move(*second)));
    QTRY_COMPARE(notifier->state().streamingContent, QStringLiteral("Two"));
    // Still generating with "Two" on show: the end of the first generation has not reset the state
    // of the second.
    QVERIFY(notifier->state().isGenerating);
    notifier->cancelGeneration();
    QTRY_VERIFY(!notifier->state().isGenerating);
    // The finished reply "One" has its row, while the cancelled "Two" has none.
    QCOMPARE(f.rows(), (QStringList { "user: Hi", "assistant: One", "user: Again" }));
}

void TestChatNotifier::disposingCancels()
{
    ChatFixture f;
    f.server.enqueue(stalledReply("Par"));
    auto notifier = f.store.app().chatNotifier(f.chatId);
    QVERIFY(wait(notifier->sendMessage(f.arguments(), QStringLiteral("Hi"))));
    QTRY_COMPARE(notifier->state().streamingContent, QStringLiteral("Par"));

    // The screen goes away: the last holder lets go.
    const QPointer<ChatNotifier> watcher(notifier.get());
    // The app context hands out notifiers without keeping them alive. Letting go of the last
    // pointer destroys the notifier at once, which the QPointer shows without any event loop in
    // between.
    notifier.reset();
    QVERIFY(watcher.isNull());
    QTRY_VERIFY(f.server.requests().first().closedByClient);

    // Coming back shows the history without the unfinished reply, and the chat goes on.
    f.server.enqueue(streamedReply({ "Back" }));
    // Asking again builds a new notifier, which starts idle and carries over nothing of the
    // interrupted generation.
    const auto reopened = f.store.app().chatNotifier(f.chatId);
    QCOMPARE(describe(reopened->state()), QStringLiteral("idle "));
    QCOMPARE(f.rows(), QStringList { "user: Hi" });
    QVERIFY(wait(reopened->sendMessage(f.arguments(), QStringLiteral("Again"))));
    QTRY_VERIFY(!reopened->state().isGenerating);
    QCOMPARE(f.rows(), (QStringList { "user: Hi", "user: Again", "assistant: Back" }));
}

void TestChatNotifier::refusals_data()
{
    // Each row names an operation, the one condition that stands in its way, and the full message
    // the user gets.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("error");

    const QString notLoaded = QStringLiteral("Settings not loaded. Please try again.");
    const QString noEndpoint = QStringLiteral(
        "No API endpoint configured. Please set a Base URL in Settings > API Settings.");
    QTest::newRow("send, settings loading") << "send"
                                            << "loading" << notLoaded;
    QTest::newRow("regenerate, settings loading") << "regenerate"
                                                  << "loading" << notLoaded;
    QTest::newRow("send, no endpoint") << "send"
                                       << "no endpoint" << noEndpoint;
    QTest::newRow("regenerate, no endpoint") << "regenerate"
                                             << "no endpoint" << noEndpoint;
    QTest::newRow("continue, no endpoint") << "continue"
                                           << "no endpoint" << noEndpoint;
    QTest::newRow("continue, nothing to continue")
        << "continue"
        << "empty chat" << QStringLiteral("No assistant message to continue.");
}

void TestChatNotifier::refusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, condition);
    QFETCH(QString, error);

    ChatFixture f;
    // With an assistant message present, regenerating and continuing have something to work on, so
    // the refusal can come only from the condition under test.
    if (condition != QLatin1String("empty chat"))
        f.addLines({ { "user", "Hello" }, { "assistant", "Hi there" } });
    if (condition == QLatin1String("no endpoint"))
        wait(f.settings().setApiBaseUrl(QString()));
    const QStringList rowsBefore = f.rows();

    AppContext& app = f.store.app();
    // A settings notifier that has only just started loading.
    SettingsNotifier loading(app.settingsRepository());
    const bool settingsLoading = condition == QLatin1String("loading");
    // Built by hand rather than through the app context, so that the settings which are still
    // loading can be passed in.
    ChatNotifier notifier(
        app.chatService(), f.chatId, settingsLoading ? loading : f.settings(), app.messagesDao());

    QCOMPARE(runOperation(notifier, operation, f.arguments()), false);
    QCOMPARE(describe(notifier.state()), QStringLiteral("idle  [error ") + error + "]");
    // A refusal has only a message. The `error` member is left empty, unlike after a failed
    // request, where classifyError() needs it.
    QVERIFY(!notifier.state().error);
    QCOMPARE(f.rows(), rowsBefore);
    QVERIFY(f.server.requests().isEmpty());
    notifier.clearError();
    QCOMPARE(describe(notifier.state()), QStringLiteral("idle "));
}

void TestChatNotifier::lorebookResultOutlivesTheGeneration()
{
    ChatFixture f;
    const qint64 book = f.store.addLorebook(LorebookEntity(
        { .name = QStringLiteral("World"), .scanDepth = 4, .tokenBudget = 500, .ttl = 3 }));
    f.store.addEntry(keyedEntry(book, "Castle", { "castle" }, QStringLiteral("It is old.")));
    f.store.link(f.chatId, book);
    // The first reply completes and the second stalls, which keeps the regeneration open while its
    // states are checked.
    f.server.enqueue(streamedReply({ "We ride" }));
    f.server.enqueue(stalledReply("We"));
    const auto notifier = f.store.app().chatNotifier(f.chatId);

    QVERIFY(wait(notifier->sendMessage(f.arguments(), QStringLiteral("To the castle"))));
    QTRY_VERIFY(!notifier->state().isGenerating);
    QVERIFY(notifier->state().lastLorebookResult);
    QCOMPARE(notifier->state().lastLorebookResult->matchedEntries.size(), 1);

    // The next start clears it until its own activation arrives.
    QCoro::Task<void> regenerating = notifier->regenerateLastResponse(f.arguments());
    // Checked before the event loop runs again: the call itself has already set the generating
    // flag and cleared the old result.
    QVERIFY(notifier->state().isGenerating);
    QVERIFY(!notifier->state().lastLorebookResult);
    QTRY_VERIFY(notifier->state().lastLorebookResult);
    // The stalled reply would keep the regeneration going, so it is cancelled before its task is
    // awaited.
    notifier->cancelGeneration();
    wait(std::move(regenerating));
    QVERIFY(!notifier->state().isGenerating);
    // Cancelling drops the reply but keeps the lorebook result that this generation had already
    // produced.
    QVERIFY(notifier->state().lastLorebookResult);
}

void TestChatNotifier::rejectedKeyClassifiesAsAuthentication()
{
    ChatFixture f;
    f.server.enqueue(
        LoopbackResponse::json(401, R"({"error":{"message":"Incorrect API key provided"}})"));
    const auto notifier = f.store.app().chatNotifier(f.chatId);

    // True in spite of the rejected key: the message is stored before the server's answer counts.
    // The failure shows up later, in the state.
    QVERIFY(wait(notifier->sendMessage(f.arguments(), QStringLiteral("Hi"))));
    QTRY_VERIFY(!notifier->state().isGenerating);

    QVERIFY(notifier->state().errorMessage);
    QVERIFY(notifier->state().error);
    const ErrorInfo info = classifyError(notifier->state().error);
    QCOMPARE(info.title, QStringLiteral("Authentication Failed"));
    QVERIFY(!info.canRetry);
    QCOMPARE(f.rows(), QStringList { "user: Hi" });
}

void TestChatNotifier::forkFailureLandsInTheState()
{
    ChatFixture f;
    f.addLines({ { "user", "Hello" }, { "assistant", "Hi there" } });
    const auto notifier = f.store.app().chatNotifier(f.chatId);
    const qint64 userMessage = f.store.history(f.chatId).first().id();

    const std::optional<qint64> fork = wait(
        notifier->forkConversation(QStringLiteral("Aria"), userMessage, QStringLiteral("You")));

    // The failure is not thrown at the caller. It comes back as an empty result, with message and
    // error in the state.
    QVERIFY(!fork);
    QCOMPARE(notifier->state().errorMessage,
        QStringLiteral("Bad state: Only assistant messages can be forked."));
    QVERIFY(notifier->state().error);
}

void TestChatNotifier::historyOperationsPassThrough()
{
    ChatFixture f;
    f.addLines({ { "user", "Hello" }, { "assistant", "Hi there" }, { "user", "Bye" } });
    const QList<MessageEntity> history = f.store.history(f.chatId);
    const auto notifier = f.store.app().chatNotifier(f.chatId);

    wait(notifier->editMessage(history.at(0).id(), QStringLiteral("Hello again")));
    wait(notifier->deleteMessage(history.at(2).id()));

    QCOMPARE(f.rows(), (QStringList { "user: Hello again", "assistant: Hi there" }));
    QCOMPARE(describe(notifier->state()), QStringLiteral("idle "));
    // Their failures reach the caller, not the state.
    QVERIFY_THROWS_EXCEPTION(StateError, wait(notifier->deleteMessage(history.at(2).id())));
    QCOMPARE(describe(notifier->state()), QStringLiteral("idle "));
}

void TestChatNotifier::oneNotifierPerChatUntilTheClientChanges()
{
    ChatFixture f;
    AppContext& app = f.store.app();
    const qint64 otherChat = f.store.addChat(f.characterId);

    auto first = app.chatNotifier(f.chatId);
    QCOMPARE(app.chatNotifier(f.chatId), first);
    QVERIFY(app.chatNotifier(otherChat) != first);

    // The app context returned the same notifier for this chat as long as `first` held it. Nobody
    // else does, so it is gone after the reset.
    const QPointer<ChatNotifier> released(first.get());
    first.reset();
    QVERIFY(released.isNull());

    // Kept until the end of the test: two live objects cannot share an address, so the comparison
    // with the rebuilt notifier is reliable.
    const auto held = app.chatNotifier(f.chatId);
    QSignalSpy replaced(&app, &AppContext::chatNotifiersReplaced);
    // A different base URL needs a new client. The signal tells holders to ask again, because the
    // notifier they have stays with the old one.
    wait(f.settings().setApiBaseUrl(f.server.baseUrl() + QStringLiteral("/v2")));
    QCOMPARE(replaced.size(), 1);
    const auto rebuilt = app.chatNotifier(f.chatId);
    QVERIFY(rebuilt != held);
    QCOMPARE(app.chatNotifier(f.chatId), rebuilt);

    // A model change keeps the client, and the notifiers with it.
    wait(f.settings().setApiModel(QStringLiteral("m-2")));
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(app.chatNotifier(f.chatId), rebuilt);
}

QTEST_GUILESS_MAIN(TestChatNotifier)
#include "tst_chatnotifier.moc"
