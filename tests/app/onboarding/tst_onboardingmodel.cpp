// The first-run guide's logic over a real database and a loopback endpoint: when "Next" may
// leave a page, the provider switch, the key page's test and fetch, and completing (including a
// retry after a failure on the last page).
#include "../../domain/enginefixture.h"
#include "app/onboarding/onboardingmodel.h"
#include "app/prompts/prebakedconfigvalues.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/settingsnotifier.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"

#include <QSignalSpy>
#include <QTest>

using BlockingWait::wait;

namespace {

// Serves both as the typed input and as the expected value, so the stored key and the
// Authorization header are checked against the same text.
const QString testKey = QStringLiteral("sk-onboarding-3f9a");

// Sets the key storage and leaves the other members of the platform at their defaults. The storage
// object is handed over to the platform, which each test passes on to its own EngineStore.
AppContext::Platform memoryPlatform()
{
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<MemorySecureStorage>();
    return platform;
}

// Dereferences the state's value without a check, so the settings must have loaded before this is
// called. It gives out a reference, so take it after the change that is to be checked.
const AppSettingsEntity& stored(AppContext& app)
{
    return *app.settingsNotifier().state().value();
}

} // namespace

class TestOnboardingModel : public QObject {
    Q_OBJECT

private slots:
    void nextNeedsWhatThePageAsksFor_data();
    void nextNeedsWhatThePageAsksFor();
    void anotherProviderClearsTheKeyPage();
    void aSuccessfulTestFetchesTheModels();
    void completingStoresEverythingAndImportsTheStarters();
    void aRetryAfterAFailureDoesNotRepeatWhatWasDone();
};

// Each row fills in the value its page looks at and leaves the rest empty, so a wrong answer
// points at one rule. Pages count from 0: welcome, provider, key, persona name, prompt,
// configuration.
void TestOnboardingModel::nextNeedsWhatThePageAsksFor_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("personaName");
    QTest::addColumn<QString>("promptType");
    QTest::addColumn<bool>("canGoNext");

    QTest::newRow("welcome") << 0 << ""
                             << ""
                             << "" << true;
    QTest::newRow("no provider") << 1 << ""
                                 << ""
                                 << "" << false;
    QTest::newRow("a provider") << 1 << "openrouter"
                                << ""
                                << "" << true;
    // The key page lets the user pass with no key, URL or model. The provider is set here because
    // page 1 would not have been left without one.
    QTest::newRow("key page, nothing typed") << 2 << "openrouter"
                                             << ""
                                             << "" << true;
    QTest::newRow("no name") << 3 << ""
                             << ""
                             << "" << false;
    // Three spaces count as no name, while " Wren " in the next row passes: the name is judged by
    // what is left after trimming.
    QTest::newRow("a name of spaces") << 3 << ""
                                      << "   "
                                      << "" << false;
    QTest::newRow("a name") << 3 << ""
                            << " Wren "
                            << "" << true;
    QTest::newRow("no prompt") << 4 << ""
                               << ""
                               << "" << false;
    QTest::newRow("a prompt") << 4 << ""
                              << ""
                              << "paprika" << true;
    // This row expects page 6 afterwards, so the configuration page is not the last one.
    QTest::newRow("configuration") << 5 << ""
                                   << ""
                                   << "" << true;
}

// Jumps straight to the page under test instead of walking there. Rows without a provider or a
// prompt still call the select methods with an empty string, which has to count as no choice.
void TestOnboardingModel::nextNeedsWhatThePageAsksFor()
{
    QFETCH(int, page);
    QFETCH(QString, provider);
    QFETCH(QString, personaName);
    QFETCH(QString, promptType);
    QFETCH(bool, canGoNext);

    EngineStore store(memoryPlatform());
    OnboardingModel model(&store.app());
    model.setCurrentPage(page);
    model.selectProvider(provider);
    model.setPersonaName(personaName);
    model.selectPromptType(promptType);
    QCOMPARE(model.canGoNext(), canGoNext);
    // Called even when canGoNext() is false, because next() has to hold the page by itself and not
    // rely on a disabled button. "no name" stays on 3, "a name" moves on to 4.
    model.next();
    QCOMPARE(model.currentPage(), canGoNext ? page + 1 : page);
}

void TestOnboardingModel::anotherProviderClearsTheKeyPage()
{
    // Declared before the store and the model, so it is destroyed after them and the endpoint
    // outlives whatever may still be talking to it.
    LoopbackServer server;
    server.enqueue(LoopbackResponse::modelList({ "m-2", "m-1" }));
    EngineStore store(memoryPlatform());
    OnboardingModel model(&store.app());
    model.selectProvider(QStringLiteral("custom"));
    model.setBaseUrl(server.baseUrl() + QStringLiteral("/v1"));
    model.setApiKey(testKey);
    model.setModel(QStringLiteral("m-1"));
    // Moved away from hidden, so that the last check of this test sees a reset and not an
    // untouched value.
    model.setKeyHidden(false);
    model.fetchModels();
    // The fetch runs in the background. This wait works because fetching() is already true when
    // fetchModels() returns; otherwise the list would be compared before the reply is in.
    QTRY_VERIFY(!model.fetching());
    QCOMPARE(model.fetchedModels(), QStringList({ "m-1", "m-2" }));
    // The search keeps "m-2" alone. The typed model "m-1" is not put on top here, as it would be
    // with an empty search.
    model.setModelSearch(QStringLiteral("2"));
    QCOMPARE(model.filteredModels(), QStringList({ "m-2" }));

    // Choosing the same provider again keeps everything.
    model.selectProvider(QStringLiteral("custom"));
    QCOMPARE(model.apiKey(), testKey);

    // Everything on the key page was filled in above, so each of these checks fails if its field
    // survives the switch.
    model.selectProvider(QStringLiteral("openrouter"));
    QCOMPARE(model.providerName(), QStringLiteral("OpenRouter"));
    QVERIFY(model.apiKey().isEmpty());
    QVERIFY(model.baseUrl().isEmpty());
    QVERIFY(model.model().isEmpty());
    QVERIFY(model.fetchedModels().isEmpty());
    QVERIFY(model.filteredModels().isEmpty());
    QVERIFY(model.modelSearch().isEmpty());
    QVERIFY(model.keyHidden());
}

// One call to testConnection() leads to two requests: the test itself and, once that has
// succeeded, the fetch of the models. The replies are used in the order they are queued, and
// "probe" must not show up in the fetched list.
void TestOnboardingModel::aSuccessfulTestFetchesTheModels()
{
    LoopbackServer server;
    server.enqueue(LoopbackResponse::modelList({ "probe" })); // the connection test
    server.enqueue(LoopbackResponse::modelList({ "zeta", "alpha", "mid" }));
    EngineStore store(memoryPlatform());
    OnboardingModel model(&store.app());
    model.selectProvider(QStringLiteral("custom"));
    const QString url = server.baseUrl() + QStringLiteral("/v1");
    model.setBaseUrl(QStringLiteral("  ") + url + QStringLiteral(" "));
    model.setApiKey(QStringLiteral(" ") + testKey);
    model.setModel(QStringLiteral("mid"));

    model.testConnection();
    // The result can be there before the models are, so the list gets a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(model.connectionResult(), QStringLiteral("success"), 15000);
    QTRY_COMPARE(model.fetchedModels(), QStringList({ "alpha", "mid", "zeta" }));
    QVERIFY(!model.testing());
    QVERIFY(!model.fetching());
    // The typed model leads the list while nothing is searched.
    QCOMPARE(model.filteredModels(), QStringList({ "mid", "alpha", "zeta" }));
    // The endpoint was stored so the client could reach it: the trimmed URL and key.
    QCOMPARE(stored(store.app()).apiBaseUrl(), url);
    QCOMPARE(*store.app().apiKeyNotifier().state().value(), testKey);
    // The last request is the model fetch, so this shows the trimmed key going out on the wire and
    // not just being stored.
    QCOMPARE(server.requests().last().header("Authorization"), "Bearer " + testKey.toUtf8());

    // Picking a model also closes the list: both lists become empty, although the field now holds
    // "zeta", which would otherwise lead the filtered one.
    model.pickModel(QStringLiteral("zeta"));
    QCOMPARE(model.model(), QStringLiteral("zeta"));
    QVERIFY(model.fetchedModels().isEmpty());
    QVERIFY(model.filteredModels().isEmpty());

    // A refused key says so on the banner and fetches nothing.
    server.enqueue(LoopbackResponse::json(401, R"({"error":{"message":"bad key"}})"));
    model.testConnection();
    // The result still read "success" from the first run, so waiting for "failure" cannot be met
    // by the old value.
    QTRY_COMPARE_WITH_TIMEOUT(model.connectionResult(), QStringLiteral("failure"), 15000);
    QVERIFY(!model.testing());
    QVERIFY(model.fetchedModels().isEmpty());
}

void TestOnboardingModel::completingStoresEverythingAndImportsTheStarters()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    OnboardingModel model(&app);
    QSignalSpy completed(&model, &OnboardingModel::completed);
    model.selectProvider(QStringLiteral("custom"));
    // No server is started in this test: completing stores the endpoint without needing an answer
    // from it. The spaces here and in the fields below have to be gone from what is stored.
    model.setBaseUrl(QStringLiteral(" http://127.0.0.1:9/v1 "));
    model.setApiKey(testKey);
    model.setModel(QStringLiteral(" my-model "));
    model.setPersonaName(QStringLiteral("  Wren "));
    model.setPersonaDescription(QStringLiteral(" A traveller. "));
    model.selectPromptType(QStringLiteral("paprika"));
    // The map is read whole, changed in one key and written back, so the other options keep their
    // values.
    QVariantMap paprika = model.paprikaConfig();
    paprika.insert(QStringLiteral("length"), QStringLiteral("short"));
    model.setPaprikaConfig(paprika);

    model.complete();
    // Already true when complete() returns, which is what makes the wait on the next line a real
    // one.
    QVERIFY(model.completing());
    QTRY_VERIFY_WITH_TIMEOUT(!model.completing(), 15000);
    QCOMPARE(completed.count(), 1);

    const AppSettingsEntity& settings = stored(app);
    QVERIFY(settings.onboardingCompleted());
    QCOMPARE(settings.apiBaseUrl(), QStringLiteral("http://127.0.0.1:9/v1"));
    QCOMPARE(settings.apiProviderId(), QStringLiteral("custom"));
    QCOMPARE(settings.apiModel(), QStringLiteral("my-model"));
    QCOMPARE(*app.apiKeyNotifier().state().value(), testKey);

    const QList<PersonaEntity> personas = wait(app.personaRepository().getAllPersonas());
    QCOMPARE(personas.size(), 1);
    QCOMPARE(personas[0].name(), QStringLiteral("Wren"));
    QCOMPARE(personas[0].description(), QStringLiteral("A traveller."));
    QVERIFY(personas[0].isDefault());

    const auto prompt = wait(app.systemPromptRepository().getDefaultSystemPrompt());
    QVERIFY(prompt);
    QCOMPARE(prompt->type(), SystemPromptType::paprika);
    QCOMPARE(prompt->name(), QStringLiteral("Paprika's Hearty Stew"));
    QVERIFY(prompt->paprikaConfig());
    QCOMPARE(prompt->paprikaConfig()->length(), QStringLiteral("short"));
    // Building the text again from the stored configuration has to give the stored text, so the
    // prompt and its options cannot drift apart.
    QCOMPARE(
        prompt->postHistoryContent(), PaprikaBuilder::buildPostHistory(*prompt->paprikaConfig()));
    // Harbor-Lamp, the default before, is one no longer.
    const auto harborLamp
        = wait(app.systemPromptRepository().getSystemPromptsByType(SystemPromptType::harborLamp));
    QCOMPARE(harborLamp.size(), 1);
    QVERIFY(!harborLamp[0].isDefault());

    const QList<CharacterEntity> characters = wait(app.characterRepository().getAllCharacters());
    QCOMPARE(characters.size(), 2);
}

void TestOnboardingModel::aRetryAfterAFailureDoesNotRepeatWhatWasDone()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    OnboardingModel model(&app);
    QSignalSpy completed(&model, &OnboardingModel::completed);
    QSignalSpy notices(&model, &ScreenModel::notice);
    model.selectProvider(QStringLiteral("openrouter"));
    model.setPersonaName(QStringLiteral("Wren"));
    model.selectPromptType(QStringLiteral("harborLamp"));

    // The very last write fails, after the persona and the starters are in, as a full disk
    // would make it.
    store.run([](Connection& c) {
        // The condition on NEW.key refuses this one setting and lets the others through, which is
        // why the provider is still stored below. The wording of the error matters: the notice's
        // advice about disk space is drawn from it.
        c.execute(QStringLiteral("CREATE TRIGGER refuse_onboarding BEFORE INSERT ON settings "
                                 "WHEN NEW.key = 'onboarding_completed' BEGIN "
                                 "SELECT RAISE(ABORT, 'database or disk is full'); END"));
    });
    model.complete();
    // A failed run has to clear completing() as well, or the guide could not be tried again.
    QTRY_VERIFY_WITH_TIMEOUT(!model.completing(), 15000);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(notices.count(), 1);
    const QString notice = notices[0][0].toString();
    QVERIFY2(
        notice.startsWith(QStringLiteral("Something went wrong during setup. Please try again.\n")),
        qPrintable(notice));
    QVERIFY2(notice.endsWith(
                 QStringLiteral("\nNot enough disk space to save: free some space and try again.")),
        qPrintable(notice));
    QCOMPARE(notices[0][1].toInt(), int(NoticeCenter::Tone::Failure));
    QVERIFY(!stored(app).onboardingCompleted());
    QCOMPARE(stored(app).apiProviderId(), QStringLiteral("openrouter"));

    store.run([](Connection& c) { c.execute(QStringLiteral("DROP TRIGGER refuse_onboarding")); });
    // The same model goes again with nothing typed anew, so the failed run must have left the
    // choices in place.
    model.complete();
    QTRY_VERIFY_WITH_TIMEOUT(!model.completing(), 15000);
    // The spy counts both runs together: none from the first, one from the second.
    QCOMPARE(completed.count(), 1);
    QVERIFY(stored(app).onboardingCompleted());
    const QList<PersonaEntity> personas = wait(app.personaRepository().getAllPersonas());
    // Repeating the finished steps would leave two personas here and four characters below.
    QCOMPARE(personas.size(), 1);
    QVERIFY(personas[0].isDefault());
    QCOMPARE(wait(app.characterRepository().getAllCharacters()).size(), 2);
    const auto prompt = wait(app.systemPromptRepository().getDefaultSystemPrompt());
    QVERIFY(prompt);
    QCOMPARE(prompt->type(), SystemPromptType::harborLamp);
}

// Runs on a QCoreApplication, so no display is needed, yet there is an event loop for the waits.
// The .moc include below is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestOnboardingModel)
#include "tst_onboardingmodel.moc"
