/*
 * Checks that the prompt report explains what goes into a request and why the rest stays out. Each
 * test fills a GenerationFixture with messages, and two of them add a lorebook and ask the service
 * for the next request without sending it. The last one really sends a message and compares the
 * recorded request with what the loopback server received. Expected lore is written as short text
 * lines, so name, outcome, reason and key are compared together.
 */
#include "data/database/daos/activelorebookentriesdao.h"
#include "generationfixture.h"

#include <QTest>

using BlockingWait::wait;

namespace {

// Each lore entry of a report as "name: in|out reason [key]".
QStringList loreLines(const PromptReport& report)
{
    QStringList lines;
    for (const PromptReport::LoreEntry& entry : report.lore) {
        // Example: an entry that matched its key gives "Castle: in key_matched castle".
        QString line = entry.name + QStringLiteral(": ") + (entry.included ? "in " : "out ")
            + PromptReport::reasonName(entry.reason);
        // Entries that are constant, sticky or not matched carry no key, so their line ends with
        // the reason.
        if (!entry.key.isEmpty())
            line += QLatin1Char(' ') + entry.key;
        lines << line;
    }
    return lines;
}

} // namespace

// What the prompt inspector shows: the next request built by the generation's own steps, and
// the last one that really left.
class TestPromptInspector : public QObject {
    Q_OBJECT

private slots:
    void budgetLeavesOutHistoryAndLore();
    void explainsWhyEachEntryIsIn();
    void lastSentIsTheBodyTheServerGot();
};

// Two separate limits apply at once: the lorebook's token budget cuts lore entries, and the
// context size cuts messages.
void TestPromptInspector::budgetLeavesOutHistoryAndLore()
{
    GenerationFixture f;
    const qint64 book = f.store.addLorebook(LorebookEntity(
        { .name = QStringLiteral("World"), .scanDepth = 10, .tokenBudget = 10, .ttl = 2 }));
    // With a lore budget of 10 tokens, this text of 20 characters gets in. Dragon's 40 characters
    // do not, although its key matched too.
    f.store.addEntry(keyedEntry(book, "Castle", { "castle" }, QString(20, u'c'), 10));
    f.store.addEntry(keyedEntry(book, "Dragon", { "dragon" }, QString(40, u'd'), 0));
    f.store.addEntry(keyedEntry(book, "Inn", { "tavern" }, QStringLiteral("An inn."), 0));
    f.store.link(f.chatId, book);
    f.addLines({ { "user", "The castle. " + QString(800, u'x') }, { "assistant", "A dragon!" },
        { "user", "Run to the castle" } });
    const QList<MessageEntity> history = f.store.history(f.chatId);

    // The opening line has 812 characters and does not fit into a context of 200 tokens, while the
    // short last line does.
    const AppSettingsEntity settings(
        { .apiModel = QStringLiteral("m-1"), .maxTokens = 100, .contextMaxTokens = 200 });
    const InspectedRequest inspected = wait(f.service.inspectNextRequest(f.inputs(settings)));
    const PromptReport& report = inspected.report;

    QCOMPARE(loreLines(report),
        (QStringList { "Castle: in key_matched castle", "Dragon: out skipped_for_budget dragon",
            "Inn: out not_matched" }));
    // The long opening does not fit; the reply after it cannot open the history.
    QCOMPARE(report.leftOut.size(), 2);
    QCOMPARE(report.leftOut.at(0).messageId, history.at(0).id());
    QCOMPARE(report.leftOut.at(0).reason, PromptReport::LeftOutReason::Budget);
    QCOMPARE(report.leftOut.at(1).messageId, history.at(1).id());
    QCOMPARE(report.leftOut.at(1).reason, PromptReport::LeftOutReason::LeadingReply);
    QCOMPARE(report.messages, inspected.request.messages);
    QCOMPARE(report.messages.constLast(), (ChatMessage { "user", "Run to the castle" }));
    // The texts are runs of one letter each, so a search in the first message tells which entry
    // was really placed there.
    QVERIFY(report.messages.constFirst().content.contains(QString(20, u'c')));
    QVERIFY(!report.messages.constFirst().content.contains(QString(40, u'd')));
    // Looking stores nothing: no activation, no request.
    QVERIFY(f.store.activeTtls(f.chatId).isEmpty());
    QVERIFY(f.server.requests().isEmpty());
}

void TestPromptInspector::explainsWhyEachEntryIsIn()
{
    GenerationFixture f;
    // Recursive scanning is needed for Moat: no message names it, but the text of the Castle entry
    // does.
    const qint64 book = f.store.addLorebook(LorebookEntity({ .name = QStringLiteral("World"),
        .scanDepth = 10,
        .tokenBudget = 500,
        .ttl = 3,
        .recursiveScanning = true }));
    f.store.addEntry(
        keyedEntry(book, "Sun", {}, QStringLiteral("The sun never sets.")).withConstant(true));
    // The message says "Castle", so matching ignores case. The report names the key that matched,
    // not the first in the list.
    f.store.addEntry(keyedEntry(
        book, "Castle", { "fortress", "castle" }, QStringLiteral("A castle behind a moat.")));
    f.store.addEntry(keyedEntry(book, "Moat", { "moat" }, QStringLiteral("The moat is deep.")));
    const qint64 harbor
        = f.store.addEntry(keyedEntry(book, "Harbor", { "harbor" }, QStringLiteral("Ships.")));
    f.store.link(f.chatId, book);
    // Harbor is made active by hand with 2 turns left. No message mentions it, so it can only get
    // in as a sticky entry.
    f.store.run([&](Connection& c) {
        ActiveLorebookEntriesDao::insertActiveEntry(
            c, db::ActiveLorebookEntriesCompanion::insert(f.chatId, harbor, 1, 2));
    });
    f.addLines({ { "user", "We reach the Castle." } });

    const InspectedRequest inspected = wait(f.service.inspectNextRequest(f.inputs()));

    QCOMPARE(loreLines(inspected.report),
        (QStringList { "Sun: in constant", "Castle: in key_matched castle", "Harbor: in sticky",
            "Moat: in recursion moat" }));
    // Inspecting must neither count Harbor down nor activate the entries that matched.
    QCOMPARE(f.store.activeTtls(f.chatId), (QMap<qint64, qint64> { { harbor, 2 } }));
}

void TestPromptInspector::lastSentIsTheBodyTheServerGot()
{
    GenerationFixture f;
    wait(f.keys.write(QStringLiteral("api_key"), QStringLiteral("sk-very-secret")));
    f.addLines({ { "user", "Hello" }, { "assistant", "Hi" } });
    f.server.enqueue(
        LoopbackResponse::events({ deltaEvent(QStringLiteral("Welcome")), doneEvent }));
    ChatPromptInputs inputs = f.inputs();
    // The caller provides an empty slot, and the service fills it when the request is sent.
    inputs.lastSent = std::make_shared<std::optional<InspectedRequest>>();

    const StreamOutcome outcome
        = wait(drain(f.service.sendMessage(std::make_shared<CancelToken>(), inputs, "Again")));
    QCOMPARE(outcome.events.last(), QStringLiteral("done"));

    QVERIFY(inputs.lastSent->has_value());
    // One star is for the shared pointer and one for the optional. The check above must come
    // first, since reading an empty optional is undefined.
    const InspectedRequest& sent = **inputs.lastSent;
    QVERIFY(sent.sentAt.isValid());
    QCOMPARE(sent.request.toJson(), f.server.requests().at(0).json());
    QCOMPARE(sent.report.messages, sent.request.messages);
    // The key does travel in the header, so its absence from the copied report below means
    // something.
    QVERIFY(f.server.requests().at(0).header("Authorization").contains("sk-very-secret"));
    const QByteArray copied
        = QJsonDocument(sent.report.toJson(sent.request)).toJson(QJsonDocument::Compact);
    QVERIFY(copied.contains("\"Again\""));
    QVERIFY(!copied.contains("sk-very-secret"));
}

QTEST_GUILESS_MAIN(TestPromptInspector)
#include "tst_promptinspector.moc"
