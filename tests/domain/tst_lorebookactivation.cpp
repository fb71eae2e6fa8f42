/*
 * Tests which lorebook entries become active for a chat, how long they stay so and in what order
 * they come out. keysMatch() calls the matcher directly; the other tests go through the lorebook
 * service with a store. There a test adds entries, stores a message and scans the chat's history,
 * then compares the matched names, token totals and remaining counters with the activation records
 * left in the store. Those records carry over from one scan to the next, so the order of sends
 * within a test matters. Most tests use the OneBook fixture, which makes a new store with a
 * character, a chat and a linked book.
 */
#include "domain/repositories/lorebookrepository.h"
#include "domain/services/lorebookmatcher.h"
#include "domain/services/lorebookservice.h"
#include "enginefixture.h"

#include <QTest>

using BlockingWait::wait;

namespace {

// Keeps the order of the matches, so comparing the names also checks the sorting.
QStringList names(const QList<MatchedEntryInfo>& infos)
{
    QStringList result;
    for (const MatchedEntryInfo& info : infos)
        result << info.entry.name();
    return result;
}

QStringList names(const QList<LorebookEntryEntity>& entries)
{
    QStringList result;
    for (const LorebookEntryEntity& entry : entries)
        result << entry.name();
    return result;
}

// A chat of one character with one linked book.
struct OneBook {
    // The store belongs to the fixture, so a new OneBook starts without messages or activation
    // records from another one.
    EngineStore store;
    qint64 character = 0;
    qint64 chat = 0;
    qint64 book = 0;

    // The order follows the ids: the chat needs the character's id, and the link needs those of
    // chat and book. The book is named "World" whatever name the settings carry.
    explicit OneBook(LorebookEntity settings)
    {
        character = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aria") }));
        chat = store.addChat(character);
        book = store.addLorebook(settings.withName(QStringLiteral("World")));
        store.link(chat, book);
    }

    // The chat so far plus `text` as the newest user message, scanned as a new send.
    LorebookMatchResult send(const QString& text, bool skipTtlDecrement = false)
    {
        // The message has to be stored before the scan, because scan() reads the history back from
        // the store. Each call therefore makes the history one message longer.
        store.addMessages(chat, { { QStringLiteral("user"), text } });
        return scan(skipTtlDecrement);
    }

    // Scans the history as it stands without adding a message. With skipTtlDecrement set, this
    // plays the part of regenerating a reply.
    LorebookMatchResult scan(bool skipTtlDecrement)
    {
        const auto result = wait(store.app().lorebookService().getMatchesForChat(
            chat, store.history(chat), character, skipTtlDecrement));
        // A missing result turns into an empty one here, so callers cannot tell the two apart.
        // noBookClearsActivations() needs that difference and calls the service itself.
        return result.value_or(LorebookMatchResult());
    }
};

// Mind the argument order of budget, ttl, depth: bookSettings(1000, 3, 1) is a time to live of 3
// and a scan depth of 1.
LorebookEntity bookSettings(qint64 budget = 1000, qint64 ttl = 3, qint64 depth = 4)
{
    return LorebookEntity({ .scanDepth = depth, .tokenBudget = budget, .ttl = ttl });
}

} // namespace

class TestLorebookActivation : public QObject {
    Q_OBJECT

private slots:
    void keysMatch_data();
    void keysMatch();
    void budget_data();
    void budget();
    void timeToLiveCountsDownPerSend();
    void regenerateKeepsCounters();
    void constantEntriesAreAlwaysActiveWithoutRecord();
    void recursionStopsAfterThreePasses();
    void orderAndPositions();
    void scanDepthLimitsTheWindow();
    void booksComeFromLinksGlobalAndCharacter();
    void booksKeepOneOrder();
    void noBookClearsActivations();
};

void TestLorebookActivation::keysMatch_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("secondary");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("selective");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");

    const QStringList none;
    // Keys are found anywhere in the text, not only as whole words: "Rose" matches inside
    // "primrose" once case is ignored.
    QTest::newRow("capitalised key inside a word")
        << QStringList { "Rose" } << none << false << false << "a primrose garden" << true;
    QTest::newRow("case-sensitive key, lower-case text")
        << QStringList { "Rose" } << none << true << false << "a primrose garden" << false;
    QTest::newRow("case-sensitive exact")
        << QStringList { "Rose" } << none << true << false << "Rose Hall" << true;
    QTest::newRow("non-ASCII case")
        << QStringList { "ÄPFEL" } << none << false << false << "grüne äpfel" << true;
    QTest::newRow("dot is literal")
        << QStringList { "a.b" } << none << false << false << "axb" << false;
    QTest::newRow("dot occurs") << QStringList { "a.b" } << none << false << false << "see a.b"
                                << true;
    // Keys are plain text. As regular expressions the first two would match "123 anything", and
    // the third would not even be a valid pattern.
    QTest::newRow("pattern-looking key")
        << QStringList { "(.*)", "\\d+", "[" } << none << false << false << "123 anything" << false;
    QTest::newRow("pattern-looking key occurs")
        << QStringList { "[x](.*)" } << none << false << false << "the [x](.*) mark" << true;
    // An empty string is contained in every text, so an empty key has to be skipped or its entry
    // would match each message.
    QTest::newRow("empty keys only")
        << QStringList { "", "" } << none << false << false << "anything" << false;
    QTest::newRow("empty key skipped")
        << QStringList { "", "dragon" } << none << false << false << "a dragon" << true;
    QTest::newRow("no keys") << none << none << false << false << "anything" << false;
    // A selective entry needs a hit in both lists; the primary key alone is not enough.
    QTest::newRow("selective needs a secondary key")
        << QStringList { "dragon" } << QStringList { "fire" } << false << true << "a dragon"
        << false;
    QTest::newRow("selective with both") << QStringList { "dragon" } << QStringList { "FIRE" }
                                         << false << true << "a dragon breathes fire" << true;
    // An empty secondary list counts as no hit, not as no condition.
    QTest::newRow("selective without secondary keys never matches")
        << QStringList { "dragon" } << none << false << true << "a dragon" << false;
    QTest::newRow("secondary ignored unless selective")
        << QStringList { "dragon" } << QStringList { "fire" } << false << false << "a dragon"
        << true;
    // A high surrogate without its low half is not valid UTF-16, yet it must be found like any
    // other character.
    QTest::newRow("lone surrogates") << QStringList { QString(QChar(0xD83D)) } << none << false
                                     << false << QString(QChar(0xD83D)) + "x" << true;
    QTest::newRow("empty text") << QStringList { "x" } << none << false << false << "" << false;
}

void TestLorebookActivation::keysMatch()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, secondary);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, selective);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    const LorebookEntryEntity subject
        = keyedEntry(1, QStringLiteral("e"), keys, QStringLiteral("c"))
              .withSecondaryKeys(secondary)
              .withCaseSensitive(caseSensitive)
              .withSelective(selective);
    // No book or chat is involved, so the entry's book id, name and content play no part in the
    // result.
    QCOMPARE(LorebookMatcher::keysMatch(subject, LorebookMatcher::ScanText(text)), matches);
}

// Entries are taken in order of priority while they fit, and one that does not fit is passed over
// without ending the walk. In the first row 240 characters cost 60 and exceed 50, while 120 cost
// 30 and fit.
void TestLorebookActivation::budget_data()
{
    QTest::addColumn<QList<int>>("lengths"); // content lengths, highest priority first
    QTest::addColumn<int>("budget");
    QTest::addColumn<QStringList>("active");

    // Costs are ceil(length / 4).
    QTest::newRow("skipped entry makes room for a smaller one")
        << QList<int> { 240, 120 } << 50 << QStringList { "e1" };
    // 200 characters cost exactly 50 and are allowed; the single character after them costs 1 and
    // no longer fits.
    QTest::newRow("exactly the budget") << QList<int> { 200, 1 } << 50 << QStringList { "e0" };
    // 201 characters round up to 51, one too many, so the whole budget is left for the second
    // entry, which costs 1.
    QTest::newRow("one over") << QList<int> { 201, 4 } << 50 << QStringList { "e1" };
    // An empty text costs 0 and fits a budget of 0, while even one character rounds up to a cost
    // of 1.
    QTest::newRow("budget 0 takes only empty entries")
        << QList<int> { 4, 0, 1 } << 0 << QStringList { "e1" };
    QTest::newRow("huge entry is skipped")
        << QList<int> { 4'000'000, 40 } << 100 << QStringList { "e1" };
    // The costs are 10, 100, 10 and 10. The second is skipped, the third brings the sum to 20, and
    // the fourth would make it 30, over 25.
    QTest::newRow("walk continues after a skip")
        << QList<int> { 40, 400, 40, 40 } << 25 << QStringList { "e0", "e2" };
}

void TestLorebookActivation::budget()
{
    QFETCH(QList<int>, lengths);
    QFETCH(int, budget);
    QFETCH(QStringList, active);
    OneBook fixture(bookSettings(budget));
    for (int i = 0; i < lengths.size(); ++i) {
        // The entries share one key, so they all match and only the budget separates them. The
        // priority falls with the index, from 100 down, which makes the order of lengths the order
        // of the walk.
        fixture.store.addEntry(keyedEntry(fixture.book, QStringLiteral("e%1").arg(i),
            { QStringLiteral("storm") }, QString(lengths.at(i), QLatin1Char('x')), 100 - i));
    }
    const LorebookMatchResult result = fixture.send(QStringLiteral("a storm comes"));
    QCOMPARE(names(result.matchedEntries), active);
    // Adding 3 before the integer division rounds up: 200 gives 203 / 4 = 50, and 201 gives 204 /
    // 4 = 51.
    qint64 tokens = 0;
    for (const MatchedEntryInfo& info : result.matchedEntries)
        tokens += (info.entry.content().size() + 3) / 4;
    QCOMPARE(result.totalTokens, tokens);
    QVERIFY(result.totalTokens <= budget);
    // Only the entries that were taken are recorded as active.
    QCOMPARE(fixture.store.activeTtls(fixture.chat).size(), active.size());
}

void TestLorebookActivation::timeToLiveCountsDownPerSend()
{
    // Scan depth 1: only the newest message is searched, so later sends do not see the mention.
    OneBook fixture(bookSettings(1000, 3, 1));
    // With a time to live of 3 the entry is active for the send that mentions it and for two more,
    // showing 3, 2 and 1; the next send without a mention drops it.
    const qint64 dragon = fixture.store.addEntry(keyedEntry(fixture.book, QStringLiteral("Dragon"),
        { QStringLiteral("dragon") }, QStringLiteral("Scales.")));

    // value(0) yields a default-made element when nothing matched, where at(0) would be out of
    // range.
    QCOMPARE(fixture.send(QStringLiteral("A dragon!")).matchedEntries.value(0).remainingTtl, 3);
    QCOMPARE(fixture.store.activeTtls(fixture.chat), (QMap<qint64, qint64> { { dragon, 3 } }));
    // The query has no WHERE clause, so it relies on this one entry being the only active one in
    // the store.
    const qint64 index = fixture.store.run([](Connection& c) {
        return c
            .selectValue(QStringLiteral("SELECT activated_at_message_index FROM "
                                        "active_lorebook_entries"))
            .toLongLong();
    });
    QCOMPARE(index, 1); // the number of messages scanned

    // The next two sends without a mention: still active, counting down.
    QCOMPARE(fixture.send(QStringLiteral("Run.")).matchedEntries.value(0).remainingTtl, 2);
    QCOMPARE(fixture.send(QStringLiteral("Hide.")).matchedEntries.value(0).remainingTtl, 1);
    // The third: gone, record and all.
    QVERIFY(fixture.send(QStringLiteral("Wait.")).matchedEntries.isEmpty());
    QVERIFY(fixture.store.activeTtls(fixture.chat).isEmpty());
    // A new mention starts over.
    QCOMPARE(fixture.send(QStringLiteral("dragon?")).matchedEntries.value(0).remainingTtl, 3);
    QCOMPARE(fixture.send(QStringLiteral("no")).matchedEntries.value(0).remainingTtl, 2);
    // A mention while the entry is still active sets the counter back to 3 instead of adding to
    // the 2 that were left.
    QCOMPARE(fixture.send(QStringLiteral("the DRAGON")).matchedEntries.value(0).remainingTtl, 3);
}

void TestLorebookActivation::regenerateKeepsCounters()
{
    OneBook fixture(bookSettings(1000, 3, 1));
    const qint64 dragon = fixture.store.addEntry(keyedEntry(fixture.book, QStringLiteral("Dragon"),
        { QStringLiteral("dragon") }, QStringLiteral("Scales.")));
    fixture.send(QStringLiteral("A dragon!"));
    fixture.send(QStringLiteral("Run."));
    // The first send set the counter to 3 and the second, without a mention, took it to 2.
    QCOMPARE(fixture.store.activeTtls(fixture.chat).value(dragon), 2);
    // Regenerating neither counts down nor removes.
    QCOMPARE(fixture.scan(true).matchedEntries.value(0).remainingTtl, 2);
    // The second scan would show 1 if the first one had counted down in the store.
    QCOMPARE(fixture.scan(true).matchedEntries.value(0).remainingTtl, 2);
    QCOMPARE(fixture.store.activeTtls(fixture.chat).value(dragon), 2);
    // A regenerate whose scan mentions the entry sets the counter back to the book's ttl.
    fixture.store.addMessages(
        fixture.chat, { { QStringLiteral("assistant"), QStringLiteral("dragon") } });
    // The window holds just the newest message, which is now the assistant's, so messages of
    // either role are searched.
    QCOMPARE(fixture.scan(true).matchedEntries.value(0).remainingTtl, 3);
    QCOMPARE(fixture.store.activeTtls(fixture.chat).value(dragon), 3);
}

void TestLorebookActivation::constantEntriesAreAlwaysActiveWithoutRecord()
{
    // A budget of 10 tokens binds constant entries as well: "Big" costs 80 / 4 = 20 and is left
    // out despite its higher priority, while "Always" costs 1 and fits.
    OneBook fixture(bookSettings(10));
    fixture.store.addEntry(
        keyedEntry(fixture.book, QStringLiteral("Always"), {}, QStringLiteral("abcd"), 5)
            .withConstant(true));
    fixture.store.addEntry(
        keyedEntry(fixture.book, QStringLiteral("Big"), {}, QString(80, QLatin1Char('x')), 9)
            .withConstant(true));
    // Disabled entries take no part, constant or not.
    fixture.store.addEntry(
        keyedEntry(fixture.book, QStringLiteral("Off"), {}, QStringLiteral("y"), 1)
            .withConstant(true)
            .withIsEnabled(false));
    const LorebookMatchResult result = fixture.send(QStringLiteral("hello"));
    QCOMPARE(names(result.matchedEntries), QStringList { QStringLiteral("Always") });
    // A constant entry has no countdown: it reports 0 and leaves no activation record, since it
    // needs none to be active next time.
    QCOMPARE(result.matchedEntries.at(0).remainingTtl, 0);
    QCOMPARE(result.matchedEntries.at(0).lorebookName, QStringLiteral("World"));
    QVERIFY(fixture.store.activeTtls(fixture.chat).isEmpty());
}

void TestLorebookActivation::recursionStopsAfterThreePasses()
{
    // The same entries are scanned with recursion off and on. Each round builds its own fixture,
    // so no activation carries over.
    for (const bool recursive : { false, true }) {
        OneBook fixture(bookSettings().withRecursiveScanning(recursive));
        // A chain: the message names A, A's text names B, and so on.
        const QStringList chain { "A", "B", "C", "D", "E" };
        for (int i = 0; i < chain.size(); ++i) {
            // The text of A is "about key-B", that of B "about key-C" and so on; the last one
            // names no key and ends the chain.
            const QString next
                = i + 1 < chain.size() ? QStringLiteral("key-") + chain.at(i + 1) : QString();
            fixture.store.addEntry(keyedEntry(fixture.book, chain.at(i),
                { QStringLiteral("key-") + chain.at(i) }, QStringLiteral("about ") + next, 10 - i));
        }
        // Entries that name each other in a loop do not loop.
        fixture.store.addEntry(keyedEntry(fixture.book, QStringLiteral("X"),
            { QStringLiteral("key-x") }, QStringLiteral("key-y")));
        fixture.store.addEntry(keyedEntry(fixture.book, QStringLiteral("Y"),
            { QStringLiteral("key-y") }, QStringLiteral("key-x")));
        // The message itself matches A and X. With recursion, the first pass adds B and Y, the
        // second C and the third D. E stays out although D names it, because no fourth pass
        // follows.
        const LorebookMatchResult result = fixture.send(QStringLiteral("key-A and key-X"));
        const QStringList expected
            = recursive ? QStringList { "A", "B", "C", "D", "X", "Y" } : QStringList { "A", "X" };
        QCOMPARE(names(result.matchedEntries), expected);
        // Found by recursion counts as matched now: full time to live and a record.
        QCOMPARE(fixture.store.activeTtls(fixture.chat).size(), expected.size());
    }
}

void TestLorebookActivation::orderAndPositions()
{
    OneBook fixture(bookSettings());
    const QString key = QStringLiteral("moon");
    // The name doubles as the content, which keeps each entry at two or three characters and so at
    // one token.
    auto add = [&](const QString& name, qint64 order, qint64 priority, const QString& position) {
        fixture.store.addEntry(keyedEntry(fixture.book, name, { key }, name, priority)
                                   .withInsertionOrder(order)
                                   .withPosition(position));
    };
    add(QStringLiteral("b2"), 2, 1, QStringLiteral("before_char"));
    add(QStringLiteral("a9"), 9, 3, QStringLiteral("after_char"));
    add(QStringLiteral("b1"), 1, 2, QStringLiteral("before_char"));
    // This position is neither before_char nor after_char; the entry is expected to land in the
    // after group.
    add(QStringLiteral("odd"), 0, 0, QStringLiteral("at_depth"));
    const LorebookMatchResult result = fixture.send(QStringLiteral("the moon"));
    // The full list is sorted by falling priority: 3, 2, 1, 0.
    QCOMPARE(names(result.matchedEntries), (QStringList { "a9", "b1", "b2", "odd" }));
    // Within a position group the insertion order counts, lowest first, and the priority does not.
    // That puts "odd" with order 0 ahead of "a9" with order 9, the reverse of their places in the
    // full list.
    QCOMPARE(names(result.beforeCharEntries), (QStringList { "b1", "b2" }));
    QCOMPARE(names(result.afterCharEntries), (QStringList { "odd", "a9" }));
    QCOMPARE(result.totalTokens, 4);
}

void TestLorebookActivation::scanDepthLimitsTheWindow()
{
    OneBook fixture(bookSettings(1000, 1, 1));
    fixture.store.addEntry(keyedEntry(
        fixture.book, QStringLiteral("Cave"), { QStringLiteral("cave") }, QStringLiteral("dark")));
    QCOMPARE(fixture.send(QStringLiteral("a cave")).matchedEntries.size(), 1);
    // Depth 1: the mention has left the window; ttl 1: nothing carries it over.
    QCOMPARE(fixture.send(QStringLiteral("outside")).matchedEntries.size(), 0);

    // At depth 0 no message is searched, not even the newest, so a mention in it has no effect.
    OneBook blind(bookSettings(1000, 3, 0));
    blind.store.addEntry(keyedEntry(
        blind.book, QStringLiteral("Cave"), { QStringLiteral("cave") }, QStringLiteral("dark")));
    QCOMPARE(blind.send(QStringLiteral("a cave")).matchedEntries.size(), 0);
}

void TestLorebookActivation::booksComeFromLinksGlobalAndCharacter()
{
    // The budgets are 100, 200, 400 and 800, so a sum shows which books went into it. The 300
    // expected at the end is World plus Global; the character's own book would make it 700.
    OneBook fixture(bookSettings(100));
    EngineStore& store = fixture.store;
    const qint64 global = store.addLorebook(
        bookSettings(200).withName(QStringLiteral("Global")).withIsGlobal(true));
    const qint64 own = store.addLorebook(
        bookSettings(400).withName(QStringLiteral("Own")).withCharacterId(fixture.character));
    const qint64 otherCharacter
        = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Bo") }));
    const qint64 foreign = store.addLorebook(
        bookSettings(800).withName(QStringLiteral("Foreign")).withCharacterId(otherCharacter));
    store.link(fixture.chat, global); // linked and global: counted once
    // Each book gets an entry with the same key, so the matches show which books took part in the
    // scan.
    for (const qint64 book : { fixture.book, global, own, foreign })
        store.addEntry(keyedEntry(book, QStringLiteral("in %1").arg(book),
            { QStringLiteral("sun") }, QStringLiteral("s")));

    const LorebookMatchResult result = fixture.send(QStringLiteral("sun"));
    QStringList books;
    for (const MatchedEntryInfo& info : result.matchedEntries)
        books << info.lorebookName;
    // Each applicable book once; the other character's book not at all.
    QCOMPARE(books.size(), 3);
    // Sorted because this test is about which books apply; their order is the subject of
    // booksKeepOneOrder().
    books.sort();
    QCOMPARE(books, (QStringList { "Global", "Own", "World" }));
    // The context bar's estimate leaves the character's own books out.
    QCOMPARE(wait(store.app().lorebookService().lorebookBudgetForChat(fixture.chat)), 300);
}

void TestLorebookActivation::booksKeepOneOrder()
{
    // Linked in the opposite order of their creation: the books still come in a fixed order
    // (by id), so entries of equal insertion order land in the prompt the same way every time.
    EngineStore store;
    const qint64 character
        = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aria") }));
    const qint64 chat = store.addChat(character);
    const qint64 first = store.addLorebook(bookSettings().withName(QStringLiteral("First")));
    const qint64 second = store.addLorebook(bookSettings().withName(QStringLiteral("Second")));
    store.link(chat, second);
    store.link(chat, first);
    // The second book is filled first, and "b" is added before "a". Sorting by entry id alone or
    // by name would therefore give a different list from the expected one.
    for (const qint64 book : { second, first }) {
        for (const QString& name : { QStringLiteral("b"), QStringLiteral("a") })
            store.addEntry(keyedEntry(book, name + QString::number(book), { QStringLiteral("sun") },
                QStringLiteral("s")));
    }
    store.addMessages(chat, { { QStringLiteral("user"), QStringLiteral("sun") } });
    // SQLite then returns the rows of a query without an order in reverse, which shows whether
    // every read gives one.
    store.run(
        [](Connection& c) { c.execute(QStringLiteral("PRAGMA reverse_unordered_selects = ON")); });
    // Books come by id, and within a book the entries keep the order in which they were added.
    const QStringList expected { QStringLiteral("b%1").arg(first), QStringLiteral("a%1").arg(first),
        QStringLiteral("b%1").arg(second), QStringLiteral("a%1").arg(second) };
    // Built three times without counting down, so the builds differ in nothing that could excuse
    // another order.
    for (int build = 0; build < 3; ++build) {
        const auto result = wait(store.app().lorebookService().getMatchesForChat(
            chat, store.history(chat), character, true));
        // The result is optional and has to be checked before it is dereferenced below.
        QVERIFY(result);
        QCOMPARE(names(result->matchedEntries), expected);
        QCOMPARE(names(result->afterCharEntries), expected);
    }
}

void TestLorebookActivation::noBookClearsActivations()
{
    OneBook fixture(bookSettings());
    fixture.store.addEntry(keyedEntry(
        fixture.book, QStringLiteral("Sun"), { QStringLiteral("sun") }, QStringLiteral("s")));
    // Leaves one activation record behind, which the last check expects to be gone.
    fixture.send(QStringLiteral("sun"));
    QCOMPARE(fixture.store.activeTtls(fixture.chat).size(), 1);
    wait(fixture.store.app().lorebookRepository().deleteLorebook(fixture.book));
    // With no book left the service returns no value at all, which is not the same as a result
    // without matches.
    const auto none = wait(fixture.store.app().lorebookService().getMatchesForChat(
        fixture.chat, fixture.store.history(fixture.chat), fixture.character));
    QVERIFY(!none.has_value());
    QVERIFY(fixture.store.activeTtls(fixture.chat).isEmpty());
}

// The test runs without a GUI application; the moc output below belongs to the Q_OBJECT class
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLorebookActivation)
#include "tst_lorebookactivation.moc"
