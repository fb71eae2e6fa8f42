/*
 * Pins down the prompt built for a chat and the token arithmetic that decides what fits into it.
 * StoredChat writes card, persona and prompt to a store, the test adds messages, and build()
 * resolves the chat, matches lorebooks against its history and hands both to the context builder.
 * The expected numbers fit one estimate: UTF-16 units divided by four and rounded up, plus five
 * percent rounded up again, then 4 per message and 3 per list. The reply's maxTokens comes off the
 * window first, then the fixed texts; history gets what is left.
 */
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/contextbuilder.h"
#include "domain/services/lorebookservice.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"
#include "domain/services/tokencounter.h"
#include "enginefixture.h"

#include <QTest>

using BlockingWait::wait;
using Messages = QList<ChatMessage>;

namespace {

ChatMessage system(const QString& content)
{
    return { QStringLiteral("system"), content };
}
ChatMessage user(const QString& content)
{
    return { QStringLiteral("user"), content };
}
ChatMessage assistant(const QString& content)
{
    return { QStringLiteral("assistant"), content };
}

QString dump(const Messages& messages)
{
    QStringList lines;
    for (const ChatMessage& m : messages)
        lines << m.role + QStringLiteral(": ") + m.content;
    return lines.join(QStringLiteral("\n---\n"));
}

// Compares whole prompts and prints both when they differ.
#define COMPARE_PROMPT(actual, expected)                                                           \
    do {                                                                                           \
        const Messages a_ = (actual);                                                              \
        const Messages e_ = (expected);                                                            \
        if (a_ != e_)                                                                              \
            qWarning().noquote() << "actual:\n" << dump(a_) << "\nexpected:\n" << dump(e_);        \
        QVERIFY(a_ == e_);                                                                         \
    } while (false)

// A stored chat of one character, built through the real resolution, activation and builder.
struct StoredChat {
    // Tests reach in here to add messages and lorebooks after construction; build() picks them up
    // on its next call.
    EngineStore store;
    qint64 character = 0;
    qint64 chat = 0;

    // Persona and prompt are stored before the chat because addChat needs their ids; one that is
    // not given is passed on as nullopt.
    StoredChat(const CharacterEntity& card, std::optional<PersonaEntity> persona = std::nullopt,
        std::optional<SystemPromptEntity> prompt = std::nullopt)
    {
        character = store.addCharacter(card);
        std::optional<qint64> personaId;
        if (persona)
            personaId = store.addPersona(*persona);
        std::optional<qint64> promptId;
        if (prompt)
            promptId = wait(store.app().systemPromptRepository().createSystemPrompt(*prompt));
        chat = store.addChat(character, personaId, promptId);
    }

    // Reads the stored state anew on each call, so one chat can be built with several windows.
    // What the prompt may use is contextMaxTokens less maxTokens: build(1000, 500) leaves 500.
    // Summary and frontier go straight to the builder and are not stored.
    ContextBuildResult build(int contextMaxTokens, int maxTokens,
        std::optional<QString> summary = std::nullopt,
        std::optional<qint64> frontier = std::nullopt)
    {
        const ResolvedChatContext context
            = wait(store.app().chatContextResolver().resolveChat(chat));
        const QList<MessageEntity> history = store.history(chat);
        // The lorebooks are matched against the full history, before messages are cut for length
        // or because a summary covers them.
        const std::optional<LorebookMatchResult> lore
            = wait(store.app().lorebookService().getMatchesForChat(chat, history, character));
        ContextBuilder::Inputs inputs;
        inputs.cardFormatter = context.prompt.cardFormatter;
        inputs.character = context.character;
        inputs.history = history;
        inputs.lastSummarizedSortOrder = frontier;
        inputs.lorebookResult = lore;
        inputs.persona = context.persona;
        inputs.preHistory = context.prompt.preHistory;
        inputs.postHistory = context.prompt.postHistory;
        inputs.contextMaxTokens = contextMaxTokens;
        inputs.maxTokens = maxTokens;
        inputs.summary = summary;
        return store.app().contextBuilder().buildContext(inputs);
    }
};

// A card with nothing in it, so the prompt holds only what a test adds.
CharacterEntity bareCard()
{
    // The name alone yields no system message, but {{char}} needs it.
    return CharacterEntity({ .name = QStringLiteral("Aria") });
}

QList<EngineStore::Line> alternating(int count, int length)
{
    QList<EngineStore::Line> lines;
    for (int i = 0; i < count; ++i) {
        // The running number makes the texts distinct, so a prompt shifted by one message does not
        // compare equal. The unpadded text has 13 units and leftJustified does not shorten it, so
        // a smaller length such as 4 still gives 13.
        QString text = QStringLiteral("message %1 ").arg(i, 4, 10, QLatin1Char('0'));
        text = text.leftJustified(length, QLatin1Char('.'));
        lines.append({ i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"), text });
    }
    return lines;
}

} // namespace

class TestContextBuilder : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a _data slot with the slot of the same name and runs that one once per row.
    void tokenEstimate_data();
    void tokenEstimate();
    void historyBudget_data();
    void historyBudget();
    void storedChatBuildsTheWholePrompt();
    void longChatIsCutNewestFirst();
    void summaryReplacesTheMessagesItCovers();
    void exampleDialogsAreDroppedFirst();
    void cardLargerThanTheWindow();
    void newestMessageTooLargeLeavesNoHistory();
    void noSystemPromptSendsCardInstructionsTwice();
    void builtInPromptWithItsCardForm();
    void exampleDialogParsing();
    void namesAndMacrosInCardFields();
    void invalidUtf16InHistory();
    void staticEstimate();
};

void TestContextBuilder::tokenEstimate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("tokens");
    QTest::newRow("empty") << QString() << qint64(0);
    // One unit is rounded up to one quarter, and 1.05 is rounded up to 2. Four units are still one
    // quarter and cost the same; 40 units are ten quarters, and 10.5 becomes 11.
    QTest::newRow("1") << QStringLiteral("a") << qint64(2);
    QTest::newRow("4") << QStringLiteral("abcd") << qint64(2);
    QTest::newRow("40") << QString(40, QLatin1Char('x')) << qint64(11);
    QTest::newRow("400") << QString(400, QLatin1Char('x')) << qint64(105);
    // 20 × 1.05 is exactly 21; a floating-point product slightly above it would be rounded up to
    // 22.
    QTest::newRow("80 gives exactly 21") << QString(80, QLatin1Char('x')) << qint64(21);
    // UTF-16 code units: an emoji is two (six units: 2 quarters, 3 tokens), a lone surrogate one.
    QTest::newRow("emoji") << QStringLiteral("\U0001F600\U0001F600\U0001F600") << qint64(3);
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << qint64(2);
}

void TestContextBuilder::tokenEstimate()
{
    QFETCH(QString, text);
    QFETCH(qint64, tokens);
    QCOMPARE(TokenCounter::countTokens(text), tokens);
    QCOMPARE(TokenCounter::countMessageTokens(user(text)), tokens + 4);
    // Two messages at tokens + 4 each, plus 3 for the list: for "a" that is 2 × 6 + 3 = 15. The
    // role does not change the cost.
    QCOMPARE(TokenCounter::countMessagesTokens({ user(text), system(text) }), 2 * tokens + 11);
    QCOMPARE(TokenCounter::countMessagesTokens({}), 3);
}

void TestContextBuilder::historyBudget_data()
{
    QTest::addColumn<int>("contextMax");
    QTest::addColumn<int>("maxTokens");
    QTest::addColumn<qint64>("fixed");
    QTest::addColumn<qint64>("closing");
    QTest::addColumn<qint64>("budget");
    // 32768 − 1280 = 31488 for the prompt, less 100 and 20.
    QTest::newRow("defaults") << 32768 << 1280 << qint64(100) << qint64(20) << qint64(31368);
    QTest::newRow("reply takes the whole window")
        << 4096 << 4096 << qint64(0) << qint64(0) << qint64(0);
    // 4096 − 5000 is raised to 0 before the fixed 10 is taken off, so the result is −10 and not
    // −914.
    QTest::newRow("reply larger than the window counts as 0")
        << 4096 << 5000 << qint64(10) << qint64(0) << qint64(-10);
    // A negative budget is returned as it is, not raised to 0: 8000 − 8001 = −1.
    QTest::newRow("fixed parts one over") << 8000 << 0 << qint64(7999) << qint64(2) << qint64(-1);
    // The highest int minus the lowest gives 4294967295, which needs 64-bit arithmetic. The lowest
    // int is written as a difference because the literal 2147483648 does not fit in a 32-bit int.
    QTest::newRow("large values do not overflow")
        << 2147483647 << -2147483647 - 1 << qint64(0) << qint64(0) << qint64(4294967295LL);
}

void TestContextBuilder::historyBudget()
{
    QFETCH(int, contextMax);
    QFETCH(int, maxTokens);
    QFETCH(qint64, fixed);
    QFETCH(qint64, closing);
    QFETCH(qint64, budget);
    QCOMPARE(ContextBuilder::historyBudget(contextMax, maxTokens, fixed, closing), budget);
}

// Fixes the order of the parts: pre-history text, lore placed before the card, card and persona
// fields, lore placed after them, example dialogs, history, then the card's closing instructions
// and the prompt's own as two separate messages.
void TestContextBuilder::storedChatBuildsTheWholePrompt()
{
    // {{random::lamp}} has a single choice, so its outcome is fixed. The second dialog separator
    // is in lower case and the speaker after it is the persona's plain name; both are still
    // recognised.
    const CharacterEntity card({ .name = QStringLiteral("Aria"),
        .description = QStringLiteral("Keeper of the {{random::lamp}}."),
        .personality = QStringLiteral("Calm."),
        .scenario = QStringLiteral("A storm over {{user}}'s boat."),
        .firstMessage = QStringLiteral("Welcome."),
        .exampleDialogs = QStringLiteral("<START>\n{{user}}: Hi.\n{{char}}: Hello, {{user}}.\n"
                                         "<start>\nSam: Again."),
        .postHistoryInstructions = QStringLiteral("Stay in character, {{char}}.") });
    const PersonaEntity sam(
        { .name = QStringLiteral("Sam"), .description = QStringLiteral("A sailor.") });
    // The {{// ...}} macro expands to nothing, so the first paragraph ends right after "You are
    // Aria."
    const SystemPromptEntity prompt({ .name = QStringLiteral("Mine"),
        .preHistoryContent = QStringLiteral("You are {{char}}.{{// hidden note}}"),
        .postHistoryContent = QStringLiteral("Reply to: {{lastUserMessage}}") });
    StoredChat chat(card, sam, prompt);
    const qint64 book = chat.store.addLorebook(LorebookEntity(
        { .name = QStringLiteral("World"), .scanDepth = 2, .tokenBudget = 100, .ttl = 2 }));
    chat.store.link(chat.chat, book);
    const auto add = [&](const QString& key, const QString& content, const QString& position) {
        chat.store.addEntry(keyedEntry(book, key, { key }, content).withPosition(position));
    };
    add(QStringLiteral("lamp"), QStringLiteral("The lamp never goes out."),
        QStringLiteral("before_char"));
    add(QStringLiteral("boat"), QStringLiteral("{{user}} owns the boat."),
        QStringLiteral("after_char"));
    // No message contains "sea", so this entry must stay out. "lamp" and "boat" both occur in the
    // last two messages, within the book's scan depth of 2.
    add(QStringLiteral("sea"), QStringLiteral("Unused."), QStringLiteral("after_char"));
    chat.store.addMessages(chat.chat,
        { { QStringLiteral("assistant"), QStringLiteral("Welcome, {{user}}.") },
            { QStringLiteral("user"), QStringLiteral("Is the lamp lit?") },
            { QStringLiteral("assistant"), QStringLiteral("Always. Mind the boat.") } });

    const ContextBuildResult result = chat.build(32768, 1280);
    // The extra parentheses keep the commas between the braces from being read as separate macro
    // arguments. {{lastUserMessage}} picks the lamp question even though a reply is the newest
    // message.
    COMPARE_PROMPT(result.messages,
        (Messages { system(QStringLiteral("You are Aria.\n\n"
                                          "The lamp never goes out.\n\n"
                                          "Aria's Description: Keeper of the lamp.\n\n"
                                          "Aria's Personality: Calm.\n\n"
                                          "User's Persona: Sam - A sailor.\n\n"
                                          "Scenario: A storm over Sam's boat.\n\n"
                                          "Sam owns the boat.")),
            user(QStringLiteral("Hi.")), assistant(QStringLiteral("Hello, Sam.")),
            user(QStringLiteral("Again.")),
            // The greeting is the oldest included message and a reply: it is left out.
            user(QStringLiteral("Is the lamp lit?")),
            assistant(QStringLiteral("Always. Mind the boat.")),
            system(QStringLiteral("Stay in character, Aria.")),
            system(QStringLiteral("Reply to: Is the lamp lit?")) }));
    QCOMPARE(result.warning, std::nullopt);

    // A chat holding only the greeting sends the greeting.
    StoredChat greeting(bareCard());
    greeting.store.addMessages(
        greeting.chat, { { QStringLiteral("assistant"), QStringLiteral("Hi.") } });
    COMPARE_PROMPT(
        greeting.build(8000, 1000).messages, (Messages { assistant(QStringLiteral("Hi.")) }));
}

void TestContextBuilder::longChatIsCutNewestFirst()
{
    StoredChat chat(bareCard());
    // 200 messages of 40 code units: each costs 11 + 4.
    const QList<EngineStore::Line> lines = alternating(200, 40);
    chat.store.addMessages(chat.chat, lines);
    // No system texts at all: the fixed part is the list's 3. Budget 500 - 3 = 497 holds 33
    // messages (495); the oldest of them is a reply and is dropped.
    const ContextBuildResult result = chat.build(1000, 500);
    Messages expected;
    // The 33 messages that fit start at index 167, which is odd and so a reply; dropping it leaves
    // 168 to 199, 32 messages.
    for (int i = 168; i < 200; ++i)
        expected.append({ lines.at(i).first, lines.at(i).second });
    COMPARE_PROMPT(result.messages, expected);
    QCOMPARE(result.warning, std::nullopt);
    // 32 × 15 + 3 = 483.
    QVERIFY(TokenCounter::countMessagesTokens(result.messages) <= 500);

    // One token less and the 33rd message no longer fits; the 32 left start with a user turn.
    const ContextBuildResult tighter = chat.build(1000 - 3, 500);
    // 997 − 500 − 3 leaves 494, one short of the 495 that 33 messages cost.
    QCOMPARE(tighter.messages.size(), 32);
    QCOMPARE(tighter.messages.constFirst(), expected.constFirst());
}

void TestContextBuilder::summaryReplacesTheMessagesItCovers()
{
    StoredChat chat(bareCard());
    const QList<EngineStore::Line> lines = alternating(20, 40);
    chat.store.addMessages(chat.chat, lines);
    const QList<MessageEntity> history = chat.store.history(chat.chat);
    // The frontier is the sort order of a stored message, not a list index, and it is inclusive:
    // message 15 itself counts as covered.
    const qint64 frontier = history.at(15).sortOrder();

    const ContextBuildResult result = chat.build(8000, 1000, QStringLiteral("They met."), frontier);
    Messages expected { system(QStringLiteral("[Context Summary of earlier conversation]\n\n"
                                              "They met.")) };
    // Messages 16..19; 16 is a user turn.
    for (int i = 16; i < 20; ++i)
        expected.append({ lines.at(i).first, lines.at(i).second });
    COMPARE_PROMPT(result.messages, expected);

    // Without a frontier the summary is sent and nothing is filtered; an empty summary is not
    // sent and filters nothing either.
    QCOMPARE(chat.build(8000, 1000, QStringLiteral("They met.")).messages.size(), 1 + 20);
    // QString() makes an optional that is set but holds an empty text, unlike the nullopt of the
    // default argument.
    QCOMPARE(chat.build(8000, 1000, QString(), frontier).messages.size(), 20);
}

// The case between a prompt that fits and a card that does not: the example dialogs are given up
// while the card and the history stay.
void TestContextBuilder::exampleDialogsAreDroppedFirst()
{
    CharacterEntity card
        = bareCard()
              .withDescription(QString(200, QLatin1Char('d')))
              .withExampleDialogs(QStringLiteral("{{char}}: ") + QString(400, QLatin1Char('e')));
    StoredChat chat(card);
    chat.store.addMessages(chat.chat, alternating(4, 40));
    // This local hides the system() helper, so the expected message below is built by hand.
    const QString system = QStringLiteral("Aria's Description: ") + QString(200, QLatin1Char('d'));
    // System message: 220 units = 58 tokens + 4; example: 105 + 4; list: 3. 174 in all.
    // Window 150: the examples do not fit, the card does, with 150 - 65 = 85 for history.
    const ContextBuildResult result = chat.build(1150, 1000);
    const QList<EngineStore::Line> lines = alternating(4, 40);
    Messages expected { ChatMessage { QStringLiteral("system"), system } };
    // 85 / 15: five would fit, there are four; the oldest is a user turn.
    for (const EngineStore::Line& line : lines)
        expected.append({ line.first, line.second });
    COMPARE_PROMPT(result.messages, expected);
    QCOMPARE(result.warning, ContextBuilder::examplesDroppedWarning);
}

// The card goes out even when it does not fit: with its label the description has 1020 units,
// which is 268 tokens, plus 4 and 3, against a window of 100. The warning is then the one for the
// card, although the examples are missing too.
void TestContextBuilder::cardLargerThanTheWindow()
{
    StoredChat chat(bareCard()
                        .withDescription(QString(1000, QLatin1Char('d')))
                        .withExampleDialogs(QStringLiteral("{{user}}: hi")));
    chat.store.addMessages(chat.chat, alternating(4, 40));
    const ContextBuildResult result = chat.build(200, 100);
    // The card is still sent, without examples and without any history.
    QCOMPARE(result.messages.size(), 1);
    QCOMPARE(result.messages.at(0).role, QStringLiteral("system"));
    QCOMPARE(result.warning, ContextBuilder::cardTooLargeWarning);

    // A reply as large as the window leaves 0: the system message goes, the history does not.
    const ContextBuildResult zero = chat.build(4096, 4096);
    // The fixed 275 tokens against a window of 0 make the budget negative, so the system message
    // stands alone.
    QCOMPARE(zero.messages.size(), 1);
    QCOMPARE(zero.warning, ContextBuilder::cardTooLargeWarning);

    // With nothing fixed at all and a window of 0, there is no warning, and no history either.
    StoredChat empty(bareCard());
    empty.store.addMessages(empty.chat, alternating(2, 4));
    const ContextBuildResult nothing = empty.build(4096, 4096);
    QVERIFY(nothing.messages.isEmpty());
    QCOMPARE(nothing.warning, ContextBuilder::cardTooLargeWarning); // the list's 3 tokens
}

// History is taken from the newest message backwards and stops at the first one that does not fit.
// The 4000 units cost 1050 + 4 against a budget of 1000 − 3 = 997, so the two short messages
// before it are not sent either, though they would fit.
void TestContextBuilder::newestMessageTooLargeLeavesNoHistory()
{
    StoredChat chat(bareCard());
    chat.store.addMessages(chat.chat,
        { { QStringLiteral("user"), QStringLiteral("short") },
            { QStringLiteral("assistant"), QStringLiteral("tiny") },
            { QStringLiteral("user"), QString(4000, QLatin1Char('x')) } });
    const ContextBuildResult result = chat.build(1500, 500);
    QVERIFY(result.messages.isEmpty());
    // The budget of 997 is positive, so nothing is reported even though no message is sent.
    QCOMPARE(result.warning, std::nullopt);
}

// Without a stored system prompt the card's own system prompt opens the context, and the card's
// post-history text fills both closing places, its own and the one a stored prompt would use.
void TestContextBuilder::noSystemPromptSendsCardInstructionsTwice()
{
    StoredChat chat(bareCard()
                        .withSystemPrompt(QStringLiteral("Card system for {{user}}."))
                        .withPostHistoryInstructions(QStringLiteral("Be brief.")));
    // <BOT> is another spelling of {{char}} and is expanded in history messages too.
    chat.store.addMessages(
        chat.chat, { { QStringLiteral("user"), QStringLiteral("Hello <BOT>") } });
    // No persona: {{user}} is "User" and the card has no persona block.
    COMPARE_PROMPT(chat.build(8000, 1000).messages,
        (Messages { system(QStringLiteral("Card system for User.")),
            user(QStringLiteral("Hello Aria")), system(QStringLiteral("Be brief.")),
            system(QStringLiteral("Be brief.")) }));
    // Both copies count. Fixed: list 3 + system (21 units: 7 tokens) + 4 = 14; closing
    // 2 × (4 + 4) = 16. The message ("Hello Aria", 10 units) costs 4 + 4.
    const ContextBuildResult exact = chat.build(1030, 1000);
    // 1030 − 1000 − 30 = 0: a budget of exactly 0 leaves no room for history but raises no
    // warning.
    QCOMPARE(exact.messages.size(), 3);
    QCOMPARE(exact.warning, std::nullopt);
    // A budget of 7 is one short of the message's 8; the next line grants 8 and the message
    // appears.
    QCOMPARE(chat.build(1037, 1000).messages.size(), 3);
    QCOMPARE(chat.build(1038, 1000).messages.size(), 4);
    // One token below the fixed 30 gives a budget of −1, and a negative budget is what raises the
    // warning.
    QCOMPARE(chat.build(1029, 1000).warning, ContextBuilder::cardTooLargeWarning);
}

// For this prompt type the text comes from paprikaConfig and not from the stored
// preHistoryContent, so "stale snapshot" must not show up. The card is written as tagged blocks
// instead of labelled lines, and a persona without a description contributes its name as the
// block's content.
void TestContextBuilder::builtInPromptWithItsCardForm()
{
    const PaprikaConfig config = PaprikaConfig().withPov(QStringLiteral("users"));
    const SystemPromptEntity paprika({ .name = QStringLiteral("Paprika"),
        .type = SystemPromptType::paprika,
        .preHistoryContent = QStringLiteral("stale snapshot"),
        .paprikaConfig = config });
    StoredChat chat(bareCard().withDescription(QStringLiteral("Kind.")),
        PersonaEntity({ .name = QStringLiteral("Sam") }), paprika);
    chat.store.addMessages(chat.chat, { { QStringLiteral("user"), QStringLiteral("Hi") } });
    // The prompt's macros are written in both cases; they are names, whatever their case.
    const auto expanded = [](QString text) {
        return text.replace(QStringLiteral("{{char}}"), QStringLiteral("Aria"), Qt::CaseInsensitive)
            .replace(QStringLiteral("{{user}}"), QStringLiteral("Sam"), Qt::CaseInsensitive);
    };
    COMPARE_PROMPT(chat.build(32768, 1280).messages,
        (Messages { system(expanded(PaprikaBuilder::buildPreHistory(config))
                        + QStringLiteral("\n\n<characters names=\"Aria\" player=\"you\">\nKind.\n\n"
                                         "</characters>\n\n<protagonist name=\"Sam\" "
                                         "player=\"user\">\nSam\n</protagonist>")),
            user(QStringLiteral("Hi")),
            system(expanded(PaprikaBuilder::buildPostHistory(config))) }));
    // Shows that the pov setting reaches the closing text. The comparison above takes its expected
    // text from the same builder and would not notice if it did not.
    QVERIFY(PaprikaBuilder::buildPostHistory(config).contains(
        QStringLiteral("{{user}}'s perspective")));
}

// The preamble has no speaker and is dropped. {{USER}} and the card's name match whatever their
// case, and spaces around the colon do not count. "Axr*ia (2)" would match if the dot were a
// wildcard; it does not, so that line continues the reply above it. The empty {{user}} turn and
// the empty block between the separators add no message.
void TestContextBuilder::exampleDialogParsing()
{
    // Names with characters that mean something in a pattern are matched as they are.
    const CharacterEntity card
        = bareCard()
              .withName(QStringLiteral("A.r*ia (2)"))
              .withExampleDialogs(QStringLiteral("ignored preamble\n"
                                                 "{{USER}}: one\n"
                                                 "a.r*IA (2)  :  two\n"
                                                 "Axr*ia (2): still two\n"
                                                 "{{user}}:\n"
                                                 "<START>\n\n<START>\n"
                                                 "S+m: three {{char}}\n"
                                                 "{{char}}: four {{trim}}\n\nend"));
    // In a pattern the plus sign would mean repetition; "S+m:" must still open a user turn.
    const PersonaEntity persona({ .name = QStringLiteral("S+m") });
    StoredChat chat(card, persona);
    // {{trim}} removes the line breaks after it but not the space before it, so the last turn
    // reads "four end".
    COMPARE_PROMPT(chat.build(8000, 1000).messages,
        (Messages { system(QStringLiteral("User's Persona: S+m")), user(QStringLiteral("one")),
            assistant(QStringLiteral("two\nAxr*ia (2): still two")),
            user(QStringLiteral("three A.r*ia (2)")), assistant(QStringLiteral("four end")) }));
}

void TestContextBuilder::namesAndMacrosInCardFields()
{
    // Card fields full of macros that name other macros, and themselves: the system text is
    // expanded twice in all (the parts, then the joined text), so this ends, with every macro
    // of the second round resolved and nothing further.
    CharacterEntity card = bareCard()
                               .withName(QStringLiteral("{{user}}"))
                               .withDescription(QStringLiteral("{{description}} {{char}}"))
                               .withSystemPrompt(QStringLiteral("{{scenario}}"))
                               .withScenario(QStringLiteral("{{scenario}}!"));
    StoredChat chat(card);
    const ContextBuildResult result = chat.build(8000, 1000);
    QCOMPARE(result.messages.size(), 1);
    const QString system = result.messages.at(0).content;
    // The system prompt {{scenario}} becomes {{scenario}}! in the first round and {{scenario}}!!
    // in the second, where expansion stops.
    QVERIFY2(system.startsWith(QStringLiteral("{{scenario}}!!")), qPrintable(system));
    // The character's name is itself {{user}}, which becomes "User" because the chat has no
    // persona.
    QVERIFY(system.contains(QStringLiteral("User's Description: ")));
}

void TestContextBuilder::invalidUtf16InHistory()
{
    StoredChat chat(bareCard());
    // 0xD83D is the first half of a surrogate pair, here without its second half.
    const QString broken
        = QStringLiteral("half an emoji: ") + QChar(0xD83D) + QStringLiteral(" {{char}}");
    chat.store.addMessages(chat.chat, { { QStringLiteral("user"), broken } });
    const ContextBuildResult result = chat.build(8000, 1000);
    QCOMPARE(result.messages.size(), 1);
    // SQLite stores UTF-8, which cannot hold a lone surrogate: it comes back replaced, and the
    // macro after it is still expanded.
    const QString content = result.messages.at(0).content;
    // Only the two ends are compared, so the exact replacement text in the middle is left open.
    QVERIFY2(content.startsWith(QStringLiteral("half an emoji: ")), qPrintable(content));
    QVERIFY2(content.endsWith(QStringLiteral(" Aria")), qPrintable(content));
}

// Works from texts passed in directly, with no stored chat and no messages.
void TestContextBuilder::staticEstimate()
{
    const CharacterEntity card = bareCard()
                                     .withDescription(QString(40, QLatin1Char('d')))
                                     .withExampleDialogs(QString(4, QLatin1Char('e')))
                                     .withPostHistoryInstructions(QString(1, QLatin1Char('p')));
    const PersonaEntity sam({ .name = QStringLiteral("Sam") });
    // pre 11 + description block (60 units: 16) + persona block (19 units: 6) + examples 2 +
    // card post 2 + post 0 + lorebooks 50 + 20.
    QCOMPARE(ContextBuilder::estimateStaticTokens(PlainCardFormatter::instance(), card, 50, sam,
                 QString(), QString(40, QLatin1Char('x'))),
        11 + 16 + 6 + 2 + 2 + 0 + 50 + 20);
}

QTEST_GUILESS_MAIN(TestContextBuilder)
#include "tst_contextbuilder.moc"
