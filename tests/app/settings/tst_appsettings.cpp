/*
 * Checks how the general settings, reduced animations and syntax colours are read from a real
 * SQLite store, changed, and written back. A test usually seeds raw JSON values first, then
 * creates a notifier, lets its asynchronous load finish, and awaits a setter. It then compares the
 * state in memory with the stored text or with a fresh read. Order matters: seeding has to come
 * before the notifier is created, and signal spies are attached after the load so that they count
 * just the change under test. Several tests break the table or its contents on purpose to see what
 * the state does on failure.
 */
#include "app/settings/reduceanimationsnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "app/settings/syntaxcolornotifier.h"
#include "core/errors/valueerrors.h"
#include "settingstestsupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

using BlockingWait::wait;

using Change = std::function<QCoro::Task<void>(SettingsNotifier&)>;
// Lets a test column and QFETCH carry the callable as a QVariant. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

namespace {

// True once loading has ended, with a value or with an error, so callers still have to check which
// one it was.
bool settled(const SettingsNotifier& notifier)
{
    return !notifier.state().isLoading();
}

} // namespace

class TestAppSettings : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreGivesDefaults();
    void storedValuesAreRead_data();
    void storedValuesAreRead();
    void wronglyTypedValueGivesErrorState_data();
    void wronglyTypedValueGivesErrorState();
    void jsonFormKeepsFieldOrder();

    void changesAreStoredThenPatched_data();
    void changesAreStoredThenPatched();
    void batchedChangeIsAllOrNothing();
    void writeInErrorStateReloads();
    void failedWriteLeavesState();
    void destroyedNotifierIgnoresLoad();

    void reduceAnimationsTogglesAndPersists();

    void colorIndexIsClampedAndStored_data();
    void colorIndexIsClampedAndStored();
    void storedMappingsAreReadLeniently_data();
    void storedMappingsAreReadLeniently();
    void unreadableSyntaxFlagGivesInitialState();
    void changeRightAfterStartWaitsForLoad();
    void mappingDefaultsAndActivity();

private:
    // Holds the database files of the whole run; SettingsStore numbers them, so data rows do not
    // share a file.
    QTemporaryDir m_dir;
};

void TestAppSettings::emptyStoreGivesDefaults()
{
    SettingsStore store(m_dir);
    // Reads through the repository first, so the defaults are known to come from there before the
    // notifier is compared with the same record.
    const AppSettingsEntity s = wait(store.repository().getSettings());
    QCOMPARE(s.apiBaseUrl(), QString());
    QCOMPARE(s.apiModel(), QString());
    QCOMPARE(s.apiProviderId(), QString());
    QCOMPARE(s.temperature(), 0.8);
    QCOMPARE(s.topP(), 0.95);
    QCOMPARE(s.maxTokens(), 1280);
    QCOMPARE(s.streaming(), true);
    QCOMPARE(s.showThinking(), true);
    QCOMPARE(s.contextMaxTokens(), 32768);
    QCOMPARE(s.autoScroll(), true);
    QCOMPARE(s.confirmDelete(), true);
    QCOMPARE(s.showTokenCount(), false);
    QCOMPARE(s.onboardingCompleted(), false);
    // An absent persona is an empty optional, not an id of 0.
    QVERIFY(!s.activePersonaId());
    QCOMPARE(s.summaryEnabled(), false);
    QCOMPARE(s.summaryTriggerInterval(), 40);
    QCOMPARE(s.summaryRecentMessageCount(), 20);
    QCOMPARE(s.summaryMaxTokens(), 1024);
    QCOMPARE(s.ghostwritingEnabled(), false);
    QVERIFY(s.summaryModel().isEmpty() && s.summaryPrompt().isEmpty());
    QVERIFY(s.ghostwritingModel().isEmpty() && s.ghostwritingPrompt().isEmpty());

    SettingsNotifier notifier(store.repository());
    QVERIFY(notifier.state().isLoading());
    QTRY_VERIFY(settled(notifier));
    QVERIFY(notifier.state().hasValue());
    // The notifier must publish the same defaults as the repository and not a set of its own.
    QCOMPARE(*notifier.state().value(), s);
}

// "key" is the name in the settings table and "field" is the name in the record's JSON form; the
// two differ, as in "generation_top_p" and "topP".
void TestAppSettings::storedValuesAreRead_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("field");
    // Undefined: the field is left out of the JSON form (an absent persona).
    QTest::addColumn<QJsonValue>("expected");

    // A whole number must be accepted where a real is expected.
    QTest::newRow("whole temperature")
        << "generation_temperature" << QJsonValue(1) << "temperature" << QJsonValue(1.0);
    // Fractions are cut off, not rounded: 900.5 gives 900, and the 12.99 below gives 12 rather
    // than 13.
    QTest::newRow("max tokens fraction dropped")
        << "generation_max_tokens" << QJsonValue(900.5) << "maxTokens" << QJsonValue(900);
    QTest::newRow("context size") << "context_max_tokens" << QJsonValue(4096) << "contextMaxTokens"
                                  << QJsonValue(4096);
    QTest::newRow("summary interval fraction") << "summary_trigger_interval" << QJsonValue(12.99)
                                               << "summaryTriggerInterval" << QJsonValue(12);
    // Zero and negative ids both mean that no persona is active, so the first usable id is 1.
    QTest::newRow("persona 0 is none") << "active_persona_id" << QJsonValue(0) << "activePersonaId"
                                       << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("negative persona is none")
        << "active_persona_id" << QJsonValue(-3) << "activePersonaId"
        << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("persona") << "active_persona_id" << QJsonValue(7) << "activePersonaId"
                             << QJsonValue(7);
    // A stored null counts like a missing row and gives the default 0.95, whereas a value of the
    // wrong type is an error.
    QTest::newRow("null keeps default")
        << "generation_top_p" << QJsonValue(QJsonValue::Null) << "topP" << QJsonValue(0.95);
    QTest::newRow("streaming off")
        << "generation_streaming" << QJsonValue(false) << "streaming" << QJsonValue(false);
    QTest::newRow("base url") << "api_base_url" << QJsonValue("http://localhost:5001/v1")
                              << "apiBaseUrl" << QJsonValue("http://localhost:5001/v1");
    QTest::newRow("ghostwriting prompt") << "ghostwriting_prompt" << QJsonValue("Write as {{user}}")
                                         << "ghostwritingPrompt" << QJsonValue("Write as {{user}}");
}

void TestAppSettings::storedValuesAreRead()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QString, field);
    QFETCH(QJsonValue, expected);

    SettingsStore store(m_dir);
    store.put(key, stored);
    const QJsonObject json = wait(store.repository().getSettings()).toJson();
    // An absent field has to be missing from the object altogether; reading it with value() would
    // not tell this apart as clearly.
    if (expected.isUndefined())
        QVERIFY(!json.contains(field));
    else
        QCOMPARE(json.value(field), expected);
}

// Values are not converted between types: "1280" is no number, "true" is no flag, and a list
// holding 1 is no persona id.
void TestAppSettings::wronglyTypedValueGivesErrorState_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");

    QTest::newRow("text for a number") << "generation_max_tokens" << QJsonValue("1280");
    QTest::newRow("text for a flag") << "generation_streaming" << QJsonValue("true");
    QTest::newRow("number for a text") << "api_base_url" << QJsonValue(3);
    QTest::newRow("flag for a real") << "generation_temperature" << QJsonValue(true);
    QTest::newRow("list for a persona") << "active_persona_id" << QJsonValue(QJsonArray { 1 });
}

void TestAppSettings::wronglyTypedValueGivesErrorState()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);

    SettingsStore store(m_dir);
    store.put(key, stored);
    // The repository throws, and the notifier below has to turn that same failure into an error
    // state.
    QVERIFY_THROWS_EXCEPTION(ValueTypeError, wait(store.repository().getSettings()));

    SettingsNotifier notifier(store.repository());
    QTRY_VERIFY(settled(notifier));
    QVERIFY(notifier.state().hasError());
    // One bad value spoils the whole record; the defaults are not used in its place.
    QVERIFY(!notifier.state().value());
    // The message names the setting, so the bad row can be found.
    QVERIFY(notifier.state().errorMessage().contains(key));
}

void TestAppSettings::jsonFormKeepsFieldOrder()
{
    // A default record has no persona, so that field is missing from its text.
    const AppSettingsEntity none;
    const QStringList expected { "apiBaseUrl", "apiModel", "apiProviderId", "temperature", "topP",
        "maxTokens", "streaming", "showThinking", "contextMaxTokens", "autoScroll", "confirmDelete",
        "showTokenCount", "onboardingCompleted", "activePersonaId", "summaryEnabled",
        "summaryTriggerInterval", "summaryRecentMessageCount", "summaryMaxTokens", "summaryModel",
        "summaryPrompt", "ghostwritingEnabled", "ghostwritingPrompt", "ghostwritingModel" };

    // Works on the text because QJsonObject would sort the keys and hide the order being tested.
    auto keysOf = [](const QString& text) {
        QStringList keys;
        // Matches a quoted name right after "{" or "," and right before ":", so it depends on
        // compact output. From {"topP":0.95,"maxTokens":1280} it takes topP and then maxTokens.
        static const QRegularExpression member(QStringLiteral("[{,]\"(\\w+)\":"));
        for (const QRegularExpressionMatch& match : member.globalMatch(text))
            keys.append(match.captured(1));
        return keys;
    };
    // Leaving out the persona must not move the other fields.
    QStringList withoutPersona = expected;
    withoutPersona.removeOne(QStringLiteral("activePersonaId"));
    QCOMPARE(keysOf(none.toJsonText()), withoutPersona);
    // Setting a persona puts the field back in its fixed place, between onboardingCompleted and
    // summaryEnabled, and not at the end.
    QCOMPARE(keysOf(none.withActivePersonaId(5).toJsonText()), expected);
}

// "keys" and "storedTexts" run in parallel: the text at an index belongs to the key at that index.
// The new values all differ from the defaults, which the last check of the test relies on, so a
// new row must not set a field to its default.
void TestAppSettings::changesAreStoredThenPatched_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("storedTexts");

    // The parameter types turn the lambda and the braced lists into the exact column types, which
    // the stream operator of a test row requires.
    auto row = [](const char* name, Change change, QStringList keys, QStringList texts) {
        QTest::newRow(name) << change << keys << texts;
    };
    // Texts are stored as JSON, so they carry their own quotes, while numbers and flags do not.
    row("base url", [](SettingsNotifier& n) { return n.setApiBaseUrl("http://x/v1"); },
        { "api_base_url" }, { "\"http://x/v1\"" });
    row("model", [](SettingsNotifier& n) { return n.setApiModel("m-1"); }, { "api_model" },
        { "\"m-1\"" });
    row("provider", [](SettingsNotifier& n) { return n.setApiProviderId("deepseek"); },
        { "api_provider_id" }, { "\"deepseek\"" });
    // One call writes three keys, and the test still expects a single changed signal.
    row("configuration",
        [](SettingsNotifier& n) { return n.setApiConfiguration("http://y", "m-2", "openai"); },
        { "api_base_url", "api_model", "api_provider_id" },
        { "\"http://y\"", "\"m-2\"", "\"openai\"" });
    row("temperature", [](SettingsNotifier& n) { return n.setTemperature(1.25); },
        { "generation_temperature" }, { "1.25" });
    row("top p", [](SettingsNotifier& n) { return n.setTopP(0.5); }, { "generation_top_p" },
        { "0.5" });
    row("max tokens", [](SettingsNotifier& n) { return n.setMaxTokens(2048); },
        { "generation_max_tokens" }, { "2048" });
    row("streaming", [](SettingsNotifier& n) { return n.setStreaming(false); },
        { "generation_streaming" }, { "false" });
    row("thinking", [](SettingsNotifier& n) { return n.setShowThinking(false); },
        { "generation_show_thinking" }, { "false" });
    row("context", [](SettingsNotifier& n) { return n.setContextMaxTokens(8192); },
        { "context_max_tokens" }, { "8192" });
    row("auto scroll", [](SettingsNotifier& n) { return n.setAutoScroll(false); },
        { "chat_auto_scroll" }, { "false" });
    row("confirm delete", [](SettingsNotifier& n) { return n.setConfirmDelete(false); },
        { "chat_confirm_delete" }, { "false" });
    row("token count", [](SettingsNotifier& n) { return n.setShowTokenCount(true); },
        { "chat_show_token_count" }, { "true" });
    // Takes no argument, as the setter just marks onboarding as done.
    row("onboarding", [](SettingsNotifier& n) { return n.setOnboardingCompleted(); },
        { "onboarding_completed" }, { "true" });
    row("summary on", [](SettingsNotifier& n) { return n.setSummaryEnabled(true); },
        { "summary_enabled" }, { "true" });
    row("summary interval", [](SettingsNotifier& n) { return n.setSummaryTriggerInterval(60); },
        { "summary_trigger_interval" }, { "60" });
    row("summary recent", [](SettingsNotifier& n) { return n.setSummaryRecentMessageCount(10); },
        { "summary_recent_message_count" }, { "10" });
    row("summary tokens", [](SettingsNotifier& n) { return n.setSummaryMaxTokens(512); },
        { "summary_max_tokens" }, { "512" });
    row("summary text", [](SettingsNotifier& n) { return n.setSummaryText("s-m", "Sum up"); },
        { "summary_model", "summary_prompt" }, { "\"s-m\"", "\"Sum up\"" });
    row("ghostwriting on", [](SettingsNotifier& n) { return n.setGhostwritingEnabled(true); },
        { "ghostwriting_enabled" }, { "true" });
    row("ghostwriting text",
        [](SettingsNotifier& n) { return n.setGhostwritingText("g-m", "Draft"); },
        { "ghostwriting_model", "ghostwriting_prompt" }, { "\"g-m\"", "\"Draft\"" });
}

void TestAppSettings::changesAreStoredThenPatched()
{
    QFETCH(Change, change);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, storedTexts);

    SettingsStore store(m_dir);
    SettingsNotifier notifier(store.repository());
    QTRY_VERIFY(settled(notifier));
    // A copy from before the change, needed for the comparison at the end.
    const AppSettingsEntity before = *notifier.state().value();

    // Created after the load has settled, so the signal for the load is not counted.
    QSignalSpy changed(&notifier, &SettingsNotifier::changed);
    wait(change(notifier));

    // One signal for a call, however many keys it writes, so listeners do not see a half-applied
    // change.
    QCOMPARE(changed.count(), 1);
    for (qsizetype i = 0; i < keys.size(); ++i)
        QCOMPARE(store.storedText(keys[i]).toString(), storedTexts[i]);
    // The patched record is exactly what a fresh read of the store gives, and it changed.
    const AppSettingsEntity patched = *notifier.state().value();
    // The record in memory is updated separately from the table, so a setter that patches the
    // wrong field or rounds differently shows up here.
    QCOMPARE(patched, wait(store.repository().getSettings()));
    // Guards against a setter that changes neither the store nor the record, which the comparison
    // above could not notice.
    QVERIFY(patched != before);
}

void TestAppSettings::batchedChangeIsAllOrNothing()
{
    SettingsStore store(m_dir);
    SettingsNotifier notifier(store.repository());
    QTRY_VERIFY(settled(notifier));
    // Make the last of the three writes fail; the first two must not stay stored.
    auto addTrigger = [](Connection& c) {
        // ABORT undoes just the failing statement and leaves earlier ones in an open transaction.
        // The first two writes therefore disappear only when the three share a transaction that is
        // rolled back.
        c.execute(QStringLiteral("CREATE TRIGGER reject_provider BEFORE INSERT ON settings "
                                 "WHEN NEW.key = 'api_provider_id' "
                                 "BEGIN SELECT RAISE(ABORT, 'rejected'); END"));
    };
    wait(store.database().run(addTrigger));

    QSignalSpy changed(&notifier, &SettingsNotifier::changed);
    bool threw = false;
    try {
        wait(notifier.setApiConfiguration("http://z", "m", "openai"));
    } catch (const std::exception&) {
        threw = true;
    }
    QVERIFY(threw);
    // No signal may go out for a change that was not stored.
    QCOMPARE(changed.count(), 0);
    // A null here means that there is no row, which differs from a row holding an empty text.
    QVERIFY(store.storedText("api_base_url").isNull());
    QVERIFY(store.storedText("api_model").isNull());
    // The record in memory must not run ahead of the store either, so it still has the default
    // address.
    QCOMPARE(notifier.state().value()->apiBaseUrl(), QString());
}

// In the error state there is no record to patch, so a successful write has to read everything
// again. The reload may fail once more without making the setter throw.
void TestAppSettings::writeInErrorStateReloads()
{
    SettingsStore store(m_dir);
    store.put("generation_max_tokens", QJsonValue("lots"));
    SettingsNotifier notifier(store.repository());
    QTRY_VERIFY(settled(notifier));
    QVERIFY(notifier.state().hasError());

    // The write lands, but the bad value still spoils the reload.
    wait(notifier.setTemperature(0.5));
    // Read straight from the table, because getSettings would throw on the bad value.
    QCOMPARE(store.storedText("generation_temperature").toString(), QStringLiteral("0.5"));
    QVERIFY(notifier.state().hasError());

    // Replacing the bad value brings the record back, with both changes.
    wait(notifier.setMaxTokens(300));
    QVERIFY(notifier.state().hasValue());
    // The temperature written during the error state must be there as well, which shows that the
    // record was read again and not patched from defaults.
    QCOMPARE(notifier.state().value()->maxTokens(), 300);
    QCOMPARE(notifier.state().value()->temperature(), 0.5);
}

void TestAppSettings::failedWriteLeavesState()
{
    SettingsStore store(m_dir);
    SettingsNotifier notifier(store.repository());
    QTRY_VERIFY(settled(notifier));
    // With the table gone the write must fail, while the record loaded before it is still in
    // memory.
    auto dropTable = [](Connection& c) { c.execute(QStringLiteral("DROP TABLE settings")); };
    wait(store.database().run(dropTable));

    QSignalSpy changed(&notifier, &SettingsNotifier::changed);
    bool threw = false;
    try {
        // The error has to reach the caller, who could not learn of it from the state, since that
        // stays as it was.
        wait(notifier.setTopP(0.1));
    } catch (const std::exception&) {
        threw = true;
    }
    QVERIFY(threw);
    QCOMPARE(changed.count(), 0);
    // Still the default, not 0.1, so the state is patched only after the write has succeeded.
    QCOMPARE(notifier.state().value()->topP(), 0.95);
}

// There is nothing to compare at the end: the test passes when late results do not touch the
// destroyed notifiers.
void TestAppSettings::destroyedNotifierIgnoresLoad()
{
    SettingsStore store(m_dir);
    auto settings = std::make_unique<SettingsNotifier>(store.repository());
    auto animations = std::make_unique<ReduceAnimationsNotifier>(store.repository());
    auto colors = std::make_unique<SyntaxColorNotifier>(store.repository());
    // No event loop has run since the notifiers were created, so their results cannot have been
    // delivered yet.
    settings.reset();
    animations.reset();
    colors.reset();
    // The worker runs jobs in order: once this read is back, the loads have finished too.
    QVERIFY(!wait(store.dao().getString("anything")));
    // Delivers results that are still queued, so a continuation that used a destroyed notifier
    // would run here and not in a later test.
    QCoreApplication::processEvents();
}

// Seeds true because the notifier starts at false; that way a finished load can be seen in the
// state.
void TestAppSettings::reduceAnimationsTogglesAndPersists()
{
    SettingsStore store(m_dir);
    store.put("reduce_animations", true);
    {
        ReduceAnimationsNotifier notifier(store.repository());
        // The constructor must not wait for the database, so the initial false is visible first.
        QCOMPARE(notifier.state(), false);
        QTRY_COMPARE(notifier.state(), true);
    }

    // A fresh notifier, loaded before toggling, so that the first toggle goes from true to false.
    ReduceAnimationsNotifier notifier(store.repository());
    QTRY_COMPARE(notifier.state(), true);
    wait(notifier.toggle());
    QCOMPARE(notifier.state(), false);
    // The stored text is compared after each toggle, since a correct state alone would not prove
    // that the value was saved.
    QCOMPARE(store.storedText("reduce_animations").toString(), QStringLiteral("false"));
    wait(notifier.toggle());
    QCOMPARE(notifier.state(), true);
    QCOMPARE(store.storedText("reduce_animations").toString(), QStringLiteral("true"));
}

// Valid indexes run from 0 to 7, so 99 becomes 7 and -4 becomes 0, while 7 itself and 3 stay
// unchanged.
void TestAppSettings::colorIndexIsClampedAndStored_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    QTest::newRow("beyond the pool") << 99 << 7;
    QTest::newRow("negative") << -4 << 0;
    QTest::newRow("last colour") << 7 << 7;
    QTest::newRow("inside") << 3 << 3;
}

void TestAppSettings::colorIndexIsClampedAndStored()
{
    QFETCH(int, index);
    QFETCH(int, expected);

    SettingsStore store(m_dir);
    SyntaxColorNotifier notifier(store.repository());
    // Another theme and category are set first, to show that the second change keeps them both in
    // memory and in the stored text.
    wait(notifier.setColorIndex(LoomwellThemeId::hanami, SyntaxCategory::action, 2));
    wait(notifier.setColorIndex(LoomwellThemeId::standard, SyntaxCategory::dialogue, index));

    const SyntaxColorState::Mapping standard
        = notifier.state().mappingFor(LoomwellThemeId::standard);
    QCOMPARE(standard.value(SyntaxCategory::dialogue), expected);
    // Other themes keep their choices.
    QCOMPARE(notifier.state().mappingFor(LoomwellThemeId::hanami).value(SyntaxCategory::action), 2);

    // All themes share one setting that holds JSON text, so a change has to write the other
    // themes' choices back as well.
    const QString text = wait(store.repository().getString("syntax_color_mappings_v1")).value();
    const QJsonObject stored = QJsonDocument::fromJson(text.toUtf8()).object();
    // The fallback of -1 matters for the negative row: a missing entry would otherwise read as 0,
    // which is the expected value there.
    QCOMPARE(stored.value("standard").toObject().value("dialogue").toInt(-1), expected);
    QCOMPARE(stored.value("hanami").toObject().value("action").toInt(-1), 2);

    SyntaxColorNotifier reloaded(store.repository());
    QTRY_VERIFY(reloaded.isLoaded());
    // Compares the whole state, so the clamped index and the other theme both have to survive a
    // reload.
    QCOMPARE(reloaded.state(), notifier.state());
}

// Bad parts are dropped one by one and the usable rest is kept, unlike the general settings, where
// one bad value fails the whole record.
void TestAppSettings::storedMappingsAreReadLeniently_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    // The unknown category goes but its theme keeps "dialogue"; the unknown theme goes together
    // with its otherwise valid entry.
    QTest::newRow("unknown theme and category")
        << R"({"standard":{"dialogue":2,"bogus":3},"noSuchTheme":{"dialogue":1}})"
        << R"({"standard":{"dialogue":2}})";
    // Out-of-range indexes are clamped on reading too: 42 becomes 7 and -2 becomes 0. The output
    // is in a fixed order, so "action" comes before "plain" although it was stored after it.
    QTest::newRow("index clamped") << R"({"hanami":{"plain":42,"action":-2}})"
                                   << R"({"hanami":{"action":0,"plain":7}})";
    // Neither 1.5 nor the text "2" is turned into an index. The theme itself stays, with no
    // entries.
    QTest::newRow("non-integer indexes") << R"({"hanami":{"action":1.5,"plain":"2"}})"
                                         << R"({"hanami":{}})";
    // Here the theme is dropped completely, in contrast to the row above, because its value is not
    // an object.
    QTest::newRow("theme value not an object") << R"({"hanami":3})"
                                               << "{}";
    QTest::newRow("a list") << "[1,2]"
                            << "{}";
    QTest::newRow("not json") << "{standard"
                              << "{}";
    QTest::newRow("empty") << ""
                           << "{}";
}

void TestAppSettings::storedMappingsAreReadLeniently()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);

    SettingsStore store(m_dir);
    // Stored as true, which differs from the initial state, so the check below shows that bad
    // mappings do not reset the flag.
    store.put("syntax_color_enabled", true);
    store.put("syntax_color_mappings_v1", stored);
    SyntaxColorNotifier notifier(store.repository());
    QTRY_VERIFY(notifier.isLoaded());
    QCOMPARE(notifier.state().enabled(), true);
    // Comparing the encoded text also fixes the order and the compact form in which mappings are
    // written.
    QCOMPARE(SyntaxColorState::encodeMappings(notifier.state().mappings()), expected);
}

// The mappings are valid here and would load by themselves, but an unreadable flag discards them
// too, and the whole state stays at its initial value.
void TestAppSettings::unreadableSyntaxFlagGivesInitialState()
{
    SettingsStore store(m_dir);
    store.put("syntax_color_enabled", "yes");
    store.put("syntax_color_mappings_v1", R"({"standard":{"dialogue":2}})");
    SyntaxColorNotifier notifier(store.repository());
    // A failed load still counts as loaded; otherwise changes that wait for the load could not go
    // on.
    QTRY_VERIFY(notifier.isLoaded());
    QCOMPARE(notifier.state(), SyntaxColorState());
}

// The stored flag is true, so one toggle must give false. A toggle applied to the unloaded state
// would start from false and store true instead.
void TestAppSettings::changeRightAfterStartWaitsForLoad()
{
    SettingsStore store(m_dir);
    store.put("syntax_color_enabled", true);
    SyntaxColorNotifier notifier(store.repository());
    // Confirms that the toggle below really is requested while the load is still under way.
    QVERIFY(!notifier.isLoaded());
    // Toggling before the load would flip the initial false and then be overwritten by it.
    wait(notifier.toggle());
    QCOMPARE(notifier.state().enabled(), false);
    QCOMPARE(store.storedText("syntax_color_enabled").toString(), QStringLiteral("false"));
}

void TestAppSettings::mappingDefaultsAndActivity()
{
    SyntaxColorState state;
    // The state has no entry for this theme, so the mapping must be filled in with defaults.
    const SyntaxColorState::Mapping defaults = state.mappingFor(LoomwellThemeId::neonCircuit);
    // Together with the loop, this shows that the defaults cover the known categories and nothing
    // else; the fallback of -1 keeps a missing category from passing as 0.
    QCOMPARE(defaults.size(), 4);
    for (SyntaxCategory category : SyntaxCategories::all())
        QCOMPARE(defaults.value(category, -1), 0);
    QVERIFY(!state.hasActiveMapping(LoomwellThemeId::neonCircuit));

    // An explicit 0 equals the default, so storing it does not make the mapping active.
    SyntaxColorState::Mappings zeros { { LoomwellThemeId::neonCircuit,
        { { SyntaxCategory::plain, 0 } } } };
    QVERIFY(!state.copyWith(std::nullopt, zeros).hasActiveMapping(LoomwellThemeId::neonCircuit));
    // One category with a colour other than 0 is enough to make the theme's mapping active.
    zeros[LoomwellThemeId::neonCircuit][SyntaxCategory::action] = 1;
    const SyntaxColorState active = state.copyWith(true, zeros);
    QVERIFY(active.hasActiveMapping(LoomwellThemeId::neonCircuit));
    // Activity is judged for a single theme, so a choice in one does not count for another.
    QVERIFY(!active.hasActiveMapping(LoomwellThemeId::standard));
    QVERIFY(active.enabled());
}

// Supplies the QCoreApplication and its event loop; these notifiers need no window system.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
