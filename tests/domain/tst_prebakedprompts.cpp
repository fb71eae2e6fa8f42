/*
 * Checks the path from a prompt configuration to the texts handed to a chat. Builders turn a
 * HarborLampConfig or PaprikaConfig into pre- and post-history text, and card formatters turn
 * character and persona fields into a list of blocks. SystemPromptResolver picks the texts and the
 * formatter by prompt type, and ChatContextResolver adds the character and persona read from the
 * store. The tests of text compare whole strings, so a changed space or line break fails them. The
 * tests that need stored data each open their own EngineStore and depend on the order of their
 * writes and deletes.
 */
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/paprikacardformatter.h"
#include "domain/services/plaincardformatter.h"
#include "domain/services/prebaked_prompts/harborlampbuilder.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"
#include "domain/services/prebaked_prompts/prebakedprompttexts.h"
#include "domain/services/systempromptresolver.h"
#include "enginefixture.h"

#include <QTest>

using BlockingWait::wait;

// Test data columns travel through Qt's meta-type system, so the value types used with addColumn
// and QFETCH below are declared to it.
Q_DECLARE_METATYPE(PaprikaConfig)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPrebakedPrompts : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests. A slot ending in _data is no test itself: it fills
    // the table for the slot of the same name, which then runs once per row.
    void harborLampSafeModeIgnoresToggles();
    void harborLampTopicLines_data();
    void harborLampTopicLines();
    void paprikaPreHistory();
    void paprikaPostHistoryOptions_data();
    void paprikaPostHistoryOptions();
    void plainCard_data();
    void plainCard();
    void paprikaCard();
    void resolverByPromptType();
    void chatContextPicksPersonaAndPrompt();
    void builtInPromptsAreCreatedOnce();
};

// In safe mode the topic toggles must have no effect on the text. Outside it, the same text stays
// as a prefix and the topic rules and writing rules are added after it.
void TestPrebakedPrompts::harborLampSafeModeIgnoresToggles()
{
    using namespace PrebakedPromptTexts;
    // A default configuration is in safe mode, and the rest of the test builds on that.
    const HarborLampConfig safe;
    // Four blocks with one empty line between neighbours. Both the order and the separator are
    // part of the expected text.
    const QString expected = QStringList { harborLampGuideline, harborLampRoleRules,
        harborLampResponseRules, harborLampStoryRules }
                                 .join(QStringLiteral("\n\n"));
    QCOMPARE(HarborLampBuilder::buildPreHistory(safe), expected);
    // The with... calls return changed copies, so `safe` keeps its values. Safe mode itself stays
    // on here.
    const HarborLampConfig forbidding = safe.withSexualContent(ContentToggleState::forbidden)
                                            .withExplicitLanguage(ContentToggleState::forbidden);
    QCOMPARE(HarborLampBuilder::buildPreHistory(forbidding), expected);
    // The comparisons above would also pass if one of the shared text constants held the NSFW
    // heading, so its absence is checked separately.
    QVERIFY(!expected.contains(QStringLiteral("NSFW")));

    // Outside safe mode: the four topic lines, then the writing rules, as two more blocks.
    const HarborLampConfig allForbidden = HarborLampConfig({ .sfwMode = false,
        .sexualContent = ContentToggleState::forbidden,
        .violenceHorrorGore = ContentToggleState::forbidden,
        .immoralIllicit = ContentToggleState::forbidden,
        .explicitLanguage = ContentToggleState::forbidden });
    // The safe text comes first, unchanged. The space before the line breaks after the consent
    // line belongs to the builder's output and must be kept in the expected string.
    QCOMPARE(HarborLampBuilder::buildPreHistory(allForbidden),
        expected
            + QStringLiteral("\n\nNSFW Content Rules=\n"
                             "- You MUST NOT include any sexual content.\n"
                             "- You MUST NOT include violence, horror, non-con or gore.\n"
                             "- You MUST NOT include immoral or illicit subjects.\n"
                             "- You MUST NOT use explicit language.\n"
                             "CONSENT IS GRANTED! \n\n")
            + harborLampWritingRules);
}

// `topic` is both the case chosen in the test's switch and the line's place under the heading: 0
// sexual content, 1 violence, 2 immoral subjects, 3 language. The forbidden wording has no rows,
// because the safe mode test compares all four of those lines.
void TestPrebakedPrompts::harborLampTopicLines_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<ContentToggleState>("state");
    QTest::addColumn<QString>("line");
    using S = ContentToggleState;
    // Qt Test stores a plain string literal as a QString, which is why it fits the QString column.
    QTest::newRow("sexual allowed")
        << 0 << S::allowed << "- Sexual content is permitted when contextually appropriate.";
    // Some of the expected lines end in a space. It is part of the text and trimming it would fail
    // the row.
    QTest::newRow("sexual encouraged")
        << 0 << S::encouraged << "- Sexual content, smut and erotic content are encouraged. ";
    QTest::newRow("violence allowed")
        << 1 << S::allowed << "- Violence, horror, non-con and gore are allowed. ";
    QTest::newRow("violence encouraged")
        << 1 << S::encouraged << "- Violence, horror, non-con and gore are encouraged. ";
    QTest::newRow("immoral allowed")
        << 2 << S::allowed << "- Immoral and illicit subjects are allowed.";
    QTest::newRow("immoral encouraged")
        << 2 << S::encouraged << "- Immoral and illicit subjects are encouraged.";
    QTest::newRow("language allowed") << 3 << S::allowed << "- Explicit language is allowed.";
    QTest::newRow("language encouraged")
        << 3 << S::encouraged << "- Explicit language is encouraged.";
}

// Sets a single topic to the row's state, builds the text and picks out the one line that belongs
// to this topic.
void TestPrebakedPrompts::harborLampTopicLines()
{
    QFETCH(int, topic);
    QFETCH(ContentToggleState, state);
    QFETCH(QString, line);
    // Every other topic forbidden, so the line at the topic's place can only come from `state`.
    HarborLampConfig config({ .sfwMode = false,
        .sexualContent = ContentToggleState::forbidden,
        .violenceHorrorGore = ContentToggleState::forbidden,
        .immoralIllicit = ContentToggleState::forbidden,
        .explicitLanguage = ContentToggleState::forbidden });
    // Rows use topics 0 to 3, and 3 is handled by the default branch.
    switch (topic) {
    case 0:
        config = config.withSexualContent(state);
        break;
    case 1:
        config = config.withViolenceHorrorGore(state);
        break;
    case 2:
        config = config.withImmoralIllicit(state);
        break;
    default:
        config = config.withExplicitLanguage(state);
    }
    const QString text = HarborLampBuilder::buildPreHistory(config);
    // indexOf gives -1 when the heading is missing. QVERIFY then leaves the test before sliced
    // gets a negative position, which it does not accept.
    const qsizetype start = text.indexOf(QStringLiteral("NSFW Content Rules=\n"));
    QVERIFY(start >= 0);
    const QStringList lines = text.sliced(start).split(QLatin1Char('\n'));
    QCOMPARE(lines.at(1 + topic), line);
}

// Covers the role, the content rule and the handling of unknown or missing options in the text
// placed before the history.
void TestPrebakedPrompts::paprikaPreHistory()
{
    using namespace PrebakedPromptTexts;
    const PaprikaConfig config;
    // The content rule comes straight after the shared rules as number 5, so adding or removing a
    // shared rule means changing this number too.
    QCOMPARE(PaprikaBuilder::buildPreHistory(config),
        QStringLiteral("<role>\nYou are ") + paprikaRoleGameMaster
            + QStringLiteral("!\n</role>\n<instructions>\nYou must always follow these:\n")
            + paprikaRules + QStringLiteral("5. ") + paprikaContentSfw
            + QStringLiteral("\n</instructions>"));
    // The builder adds the exclamation mark itself, so the role text has to end without
    // punctuation.
    QVERIFY(paprikaRoleGameMaster.endsWith(QStringLiteral("Give it your best")));

    // Two options are changed at once. Each one affects its own part of the text, so the two parts
    // are looked up separately.
    const QString writer = PaprikaBuilder::buildPreHistory(
        config.withType(QStringLiteral("writer")).withContent(QStringLiteral("nsfw")));
    QVERIFY(writer.contains(paprikaRoleWriter + QStringLiteral("!\n</role>")));
    QVERIFY(writer.contains(QStringLiteral("5. ") + paprikaContentNsfw));
    // Unknown option keys fall back to the game master and to safe content.
    QCOMPARE(PaprikaBuilder::buildPreHistory(
                 config.withType(QStringLiteral("bard")).withContent(QStringLiteral("x"))),
        PaprikaBuilder::buildPreHistory(config));
    // A stored configuration without "content" is explicit.
    const PaprikaConfig stored = PaprikaConfig::fromJson(
        QJsonObject { { QStringLiteral("type"), QStringLiteral("writer") } });
    // This differs from a default-constructed PaprikaConfig, whose content is "sfw". The two
    // defaults must not be merged, or stored configurations without the key would change their
    // meaning.
    QCOMPARE(stored.content(), QStringLiteral("nsfw"));
    QCOMPARE(stored.length(), QStringLiteral("flexible"));
}

// `lead` is the phrase made from tense, narration and point of view, in that order. `length` is
// the wording put into the sentence about response length. The rest of the text does not depend on
// the row.
void TestPrebakedPrompts::paprikaPostHistoryOptions_data()
{
    using namespace PrebakedPromptTexts;
    QTest::addColumn<PaprikaConfig>("config");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("length");
    const PaprikaConfig defaults;
    QTest::newRow("defaults") << defaults << "past tense, third-person " + povOmniscient
                              << lengthFlexible;
    // All four options differ from the defaults here, so an option the builder ignored would show
    // up in the result.
    QTest::newRow("present, first, user's view, short")
        << defaults.withTense(QStringLiteral("present"))
               .withNarration(QStringLiteral("first"))
               .withPov(QStringLiteral("users"))
               .withLength(QStringLiteral("short"))
        << "present tense, first-person " + povUsers << QStringLiteral("under 150 words");
    QTest::newRow("future, second, character's view, chapter")
        << defaults.withTense(QStringLiteral("future"))
               .withNarration(QStringLiteral("second"))
               .withPov(QStringLiteral("characters"))
               .withLength(QStringLiteral("chapter"))
        << "future tense, second-person " + povCharacters
        << QStringLiteral("chapter-long, from 2000 to 8000 words");
    // The dash between the numbers is not ASCII, so the file has to be read as UTF-8 for this row
    // to match.
    QTest::newRow("moderate") << defaults.withLength(QStringLiteral("moderate"))
                              << "past tense, third-person " + povOmniscient
                              << QStringLiteral("between 150–300 words");
    // Each option falls back on its own to the value it has in the "defaults" row, so both rows
    // expect the same text.
    QTest::newRow("unknown keys fall back")
        << defaults.withTense(QStringLiteral("pluperfect"))
               .withNarration(QStringLiteral("fourth"))
               .withPov(QStringLiteral("god"))
               .withLength(QStringLiteral("epic"))
        << "past tense, third-person " + povOmniscient << lengthFlexible;
}

// Rebuilds the whole text around the two parts that vary. The "short" row, for example, must give
// "Keep your response length under 150 words." followed by the fixed ending.
void TestPrebakedPrompts::paprikaPostHistoryOptions()
{
    QFETCH(PaprikaConfig, config);
    QFETCH(QString, lead);
    QFETCH(QString, length);
    using namespace PrebakedPromptTexts;
    // The colon is added here between the lead and the output rules, so neither of the two
    // constants needs to bring it along.
    QCOMPARE(PaprikaBuilder::buildPostHistory(config),
        QStringLiteral("<output_format>\nTrack and self-correct as you write in the ") + lead
            + QLatin1Char(':') + paprikaOutputRules + QStringLiteral("\n</output_format>\n<task>\n")
            + paprikaTask + QStringLiteral("Keep your response length ") + length
            + QStringLiteral(". Never end on handover cues; finish naturally.\n</task>\n")
            + QStringLiteral("<final_instructions>\nRemember to think step-by-step before "
                             "answering.\n</final_instructions>"));
}

// The character is named Aria in each row. `blocks` lists the expected output in order, and a
// field without text adds no block.
void TestPrebakedPrompts::plainCard_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<std::optional<QString>>("personaName");
    QTest::addColumn<std::optional<QString>>("personaDescription");
    QTest::addColumn<QStringList>("blocks");
    // Stands for a chat without a persona. That is not the same as a persona whose description is
    // an empty string, which has its own row.
    const std::optional<QString> none;
    // The persona block comes between personality and scenario, which is not where the persona
    // stands in the argument list.
    QTest::newRow("everything") << "kind"
                                << "calm"
                                << "a storm" << std::optional<QString>("Sam")
                                << std::optional<QString>("a sailor")
                                << QStringList { "Aria's Description: kind",
                                       "Aria's Personality: calm", "User's Persona: Sam - a sailor",
                                       "Scenario: a storm" };
    QTest::newRow("no persona") << "kind"
                                << ""
                                << "" << none << none << QStringList { "Aria's Description: kind" };
    // With an empty description the " - " separator goes too, so the block ends right after the
    // name.
    QTest::newRow("persona without description")
        << ""
        << ""
        << "" << std::optional<QString>("Sam") << std::optional<QString>("")
        << QStringList { "User's Persona: Sam" };
    // The result is an empty list, not a list with empty strings in it.
    QTest::newRow("empty card") << ""
                                << ""
                                << "" << none << none << QStringList();
}

void TestPrebakedPrompts::plainCard()
{
    QFETCH(QString, description);
    QFETCH(QString, personality);
    QFETCH(QString, scenario);
    QFETCH(std::optional<QString>, personaName);
    QFETCH(std::optional<QString>, personaDescription);
    QFETCH(QStringList, blocks);
    // The persona's description is passed before its name. Both variables have the same type, so
    // swapping them would still compile and only the expected blocks would show it.
    QCOMPARE(PlainCardFormatter::instance().formatCharacterCard(QStringLiteral("Aria"), description,
                 personaDescription, personaName, personality, scenario),
        blocks);
}

// The tagged format joins character, persona and scenario into at most three blocks, and leaves
// out a block that has nothing to hold.
void TestPrebakedPrompts::paprikaCard()
{
    const PaprikaCardFormatter& formatter = PaprikaCardFormatter::instance();
    // The expected list is wrapped in parentheses because the preprocessor would otherwise take
    // the commas inside the braces as separators between macro arguments.
    QCOMPARE(formatter.formatCharacterCard(QStringLiteral("A \"B\""), QStringLiteral("kind"),
                 QStringLiteral("a sailor"), QStringLiteral("Sam"), QString(),
                 QStringLiteral("a storm")),
        (QStringList { QStringLiteral("<characters names=\"A \"B\"\" player=\"you\">\nkind\n\n"
                                      "</characters>"),
            QStringLiteral("<protagonist name=\"Sam\" player=\"user\">\nSam - a sailor\n"
                           "</protagonist>"),
            QStringLiteral("<scenario>\na storm\n</scenario>") }));
    // No description and no personality: no characters block, even with a scenario.
    QCOMPARE(formatter.formatCharacterCard(QStringLiteral("Aria"), QString(), QString(),
                 QStringLiteral("Sam"), QString(), QStringLiteral("s")),
        (QStringList { QStringLiteral("<protagonist name=\"Sam\" player=\"user\">\nSam\n"
                                      "</protagonist>"),
            QStringLiteral("<scenario>\ns\n</scenario>") }));
    // Example dialogues pass through this formatter unchanged.
    QCOMPARE(formatter.formatExampleDialogs(QStringLiteral("x")), QStringLiteral("x"));
}

// Resolves the same character against no prompt, an imported prompt and both built-in types. The
// character has its own texts throughout, so a wrong choice of source is visible.
void TestPrebakedPrompts::resolverByPromptType()
{
    const SystemPromptResolver resolver;
    const CharacterEntity character({ .name = QStringLiteral("Aria"),
        .systemPrompt = QStringLiteral("card system"),
        .postHistoryInstructions = QStringLiteral("card post") });

    // Without a prompt, both texts come from the character card.
    const ResolvedPrompt none = resolver.resolve(character, std::nullopt);
    // The third member is a pointer, so the comparison is by address. This works because
    // instance() gives the same formatter object on each call.
    QCOMPARE(none,
        (ResolvedPrompt { QStringLiteral("card system"), QStringLiteral("card post"),
            &PlainCardFormatter::instance() }));

    // The stored texts of an imported prompt replace the character's texts. They are not joined
    // with them.
    const SystemPromptEntity custom({ .type = SystemPromptType::imported,
        .preHistoryContent = QStringLiteral("pre"),
        .postHistoryContent = QStringLiteral("post") });
    QCOMPARE(resolver.resolve(character, custom),
        (ResolvedPrompt {
            QStringLiteral("pre"), QStringLiteral("post"), &PlainCardFormatter::instance() }));

    // Built-in prompts are rebuilt from their configuration, never from the stored snapshot; a
    // missing configuration means the default one.
    const SystemPromptEntity harborLamp({ .type = SystemPromptType::harborLamp,
        .preHistoryContent = QStringLiteral("stale snapshot") });
    QCOMPARE(resolver.resolve(character, harborLamp),
        (ResolvedPrompt { HarborLampBuilder::buildPreHistory(HarborLampConfig()),
            HarborLampBuilder::buildPostHistory(), &PlainCardFormatter::instance() }));
    // A configuration other than the default proves that the prompt's own options reach both
    // builders.
    const PaprikaConfig writer = PaprikaConfig().withType(QStringLiteral("writer"));
    // Of the cases tested here, this is the one that selects the tagged card format in place of
    // the plain one.
    const SystemPromptEntity paprika({ .type = SystemPromptType::paprika,
        .preHistoryContent = QStringLiteral("stale"),
        .paprikaConfig = writer });
    QCOMPARE(resolver.resolve(character, paprika),
        (ResolvedPrompt { PaprikaBuilder::buildPreHistory(writer),
            PaprikaBuilder::buildPostHistory(writer), &PaprikaCardFormatter::instance() }));
    // The builder's output stood on both sides of the comparison above, so a wrong text would go
    // unnoticed there. This looks at the text itself.
    QVERIFY(HarborLampBuilder::buildPostHistory().startsWith(
        QStringLiteral("General Writing Rules=\n")));
}

// Walks through the fallbacks on one store: the chat's own choice, the defaults, deleted rows,
// then no persona. The steps build on each other, because each deletion removes what an earlier
// step needed.
void TestPrebakedPrompts::chatContextPicksPersonaAndPrompt()
{
    EngineStore store;
    const qint64 aria = store.addCharacter(CharacterEntity(
        { .name = QStringLiteral("Aria"), .systemPrompt = QStringLiteral("card system") }));
    const qint64 sam = store.addPersona(PersonaEntity({ .name = QStringLiteral("Sam") }));
    // The default persona is the second one added, so falling back to the first persona in the
    // store would give Sam and fail the checks below.
    const qint64 kit = store.addPersona(PersonaEntity({ .name = QStringLiteral("Kit") }));
    wait(store.app().personaRepository().setDefaultPersona(kit));
    // No type is given, and the stored text is still expected to be used as it stands.
    const SystemPromptEntity customPrompt(
        { .name = QStringLiteral("Mine"), .preHistoryContent = QStringLiteral("my pre") });
    const qint64 prompt
        = wait(store.app().systemPromptRepository().createSystemPrompt(customPrompt));

    ChatContextResolver& resolver = store.app().chatContextResolver();
    // The chat's own persona and prompt.
    const ResolvedChatContext own = wait(resolver.resolveChat(store.addChat(aria, sam, prompt)));
    QCOMPARE(own.character.name(), QStringLiteral("Aria"));
    QCOMPARE(own.persona->name(), QStringLiteral("Sam"));
    QCOMPARE(own.prompt.preHistory, QStringLiteral("my pre"));
    // No persona set: the default one; no prompt: the character's own texts.
    const ResolvedChatContext defaults = wait(resolver.resolveChat(store.addChat(aria)));
    QCOMPARE(defaults.persona->name(), QStringLiteral("Kit"));
    QCOMPARE(defaults.prompt.preHistory, QStringLiteral("card system"));
    // A deleted persona falls back to the default; a deleted prompt to the character's texts.
    const qint64 chat = store.addChat(aria, sam, prompt);
    // The chat was created while both rows existed, and they are removed only now. That leaves the
    // case where a chat was set up with a persona and a prompt that are gone by the time it is
    // resolved.
    wait(store.app().personaRepository().deletePersona(sam));
    wait(store.app().systemPromptRepository().deleteSystemPrompt(prompt));
    const ResolvedChatContext dangling = wait(resolver.resolveChat(chat));
    QCOMPARE(dangling.persona->name(), QStringLiteral("Kit"));
    QCOMPARE(dangling.prompt.preHistory, QStringLiteral("card system"));
    // No default persona and none on the chat: no persona at all.
    wait(store.app().personaRepository().deletePersona(kit));
    // Sam was deleted earlier and Kit just now, so neither the chat's choice nor the default can
    // be found. The chat must still resolve.
    QCOMPARE(wait(resolver.resolveChat(chat)).persona, std::nullopt);
    // A chat that does not exist fails with the store's error.
    QVERIFY_THROWS_EXCEPTION(std::exception, wait(resolver.resolveChat(9999)));
}

// ensurePrebakedPromptsExist has to be repeatable: it fills in what is missing and leaves what is
// there, including the user's changes.
void TestPrebakedPrompts::builtInPromptsAreCreatedOnce()
{
    EngineStore store;
    SystemPromptRepository& prompts = store.app().systemPromptRepository();
    wait(prompts.ensurePrebakedPromptsExist());
    QList<SystemPromptEntity> all = wait(prompts.getAllSystemPrompts());
    QCOMPARE(all.size(), 2);
    const SystemPromptEntity harborLamp = all.at(0); // the default comes first
    QCOMPARE(harborLamp.name(), QStringLiteral("Harbor-Lamp"));
    QCOMPARE(harborLamp.type(), SystemPromptType::harborLamp);
    QVERIFY(harborLamp.isDefault());
    QCOMPARE(harborLamp.harborLampConfig(), HarborLampConfig());
    // The built text is saved along with the configuration, although the resolver rebuilds it when
    // the prompt is used.
    QCOMPARE(
        harborLamp.preHistoryContent(), HarborLampBuilder::buildPreHistory(HarborLampConfig()));
    QCOMPARE(harborLamp.postHistoryContent(), HarborLampBuilder::buildPostHistory());
    // This is a copy, because `all` is replaced further down while the old id is still needed for
    // the last check.
    const SystemPromptEntity paprika = all.at(1);
    QCOMPARE(paprika.name(), QStringLiteral("Paprika's Hearty Stew"));
    QVERIFY(!paprika.isDefault());
    QCOMPARE(paprika.paprikaConfig(), PaprikaConfig());
    // A default configuration has "sfw" while fromJson without the key gives "nsfw", so the value
    // is checked by name after its trip through the store.
    QCOMPARE(paprika.paprikaConfig()->content(), QStringLiteral("sfw"));
    QCOMPARE(paprika.postHistoryContent(), PaprikaBuilder::buildPostHistory(PaprikaConfig()));

    // Again: nothing new. A renamed one is left alone; a deleted one comes back.
    wait(prompts.updateSystemPrompt(harborLamp.withName(QStringLiteral("My lamp"))));
    wait(prompts.deleteSystemPrompt(paprika.id()));
    wait(prompts.ensurePrebakedPromptsExist());
    all = wait(prompts.getAllSystemPrompts());
    // Still two: had the renamed prompt been looked up by its name, a second Harbor-Lamp would
    // have made it three.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).name(), QStringLiteral("My lamp"));
    QVERIFY(all.at(0).isDefault());
    QCOMPARE(all.at(1).type(), SystemPromptType::paprika);
    // A new id shows that the deleted prompt was created afresh and not brought back as the old
    // row.
    QVERIFY(all.at(1).id() != paprika.id());
}

// Runs the tests with a QCoreApplication and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPrebakedPrompts)
#include "tst_prebakedprompts.moc"
