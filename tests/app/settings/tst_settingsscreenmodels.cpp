// The settings screens' logic: the number and list rules, the API connection form against a
// loopback endpoint, and the lazily saved text settings, over a real database.
#include "../../domain/enginefixture.h"
#include "../failingsecurestorage.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/apipresetsnotifier.h"
#include "app/settings/apisettingsmodel.h"
#include "app/settings/settingsnotifier.h"
#include "app/settings/settingstextmodel.h"
#include "app/settings/settingsvalues.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

// Secrets live in memory here, so a test needs no keyring. A new storage is made on each call, and
// two stores built this way share no keys.
AppContext::Platform memoryPlatform()
{
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<MemorySecureStorage>();
    return platform;
}

// For the case where the secret store is out of reach from the start. The test that uses it casts
// the storage back to FailingSecureStorage to read its call count.
AppContext::Platform failingPlatform()
{
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<FailingSecureStorage>();
    return platform;
}

// Reads work, writes are refused: a keyring locked after the app started.
class WriteRefusingStorage : public MemorySecureStorage {
public:
    // The co_return is never reached, but it makes this function a coroutine. The exception is
    // then kept in the task and thrown where the task is awaited, as with a real store's failed
    // write. Without it, the throw would leave the call itself, before there is a task to await.
    QCoro::Task<void> write(QString key, QString) override
    {
        throw SecureStorageException(QStringLiteral("The keyring refused to write %1").arg(key));
        co_return;
    }
};

// Runs the event loop until the settings have left their loading state, within qWaitFor's default
// time limit. Tests that write or read settings without first waiting for a form to fill call
// this. A failed QVERIFY returns from this helper, not from the test that called it.
void waitForSettings(AppContext& app)
{
    QVERIFY(QTest::qWaitFor([&app] { return !app.settingsNotifier().state().isLoading(); }));
}

// Dereferences the value without a check, so the settings must have loaded first. Tests ask again
// for each comparison instead of keeping the result, so that each one sees the state of that
// moment.
const AppSettingsEntity& stored(AppContext& app)
{
    return *app.settingsNotifier().state().value();
}

// The key as the notifier holds it, not read again from the secure storage. It needs a loaded
// value, as stored() does.
QString storedKey(AppContext& app)
{
    return *app.apiKeyNotifier().state().value();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs a slot once for each row
// of the _data slot that bears its name. The first three groups check plain functions without a
// database. The slots that need an app build their own EngineStore, so no settings or keys pass
// from one test to the next.
class TestSettingsScreenModels : public QObject {
    Q_OBJECT

private slots:
    void typedNumbersAreSteppedAndKeptInRange_data();
    void typedNumbersAreSteppedAndKeptInRange();
    void numbersAreWrittenForTheScreens();
    void modelSearchRanksExactThenPrefixThenContaining_data();
    void modelSearchRanksExactThenPrefixThenContaining();

    void baseUrlSelectsTheProviderChip_data();
    void baseUrlSelectsTheProviderChip();
    void formFillsOnceAndKeepsWhatWasTyped();
    void choosingAChipPutsItsUrlExceptForCustom();
    void connectionTestReportsEachOutcome_data();
    void connectionTestReportsEachOutcome();
    void fetchedModelsAreSortedAndOpenThePicker();
    void savedConfigurationsAreSavedAppliedAndDeleted();
    void leavingStoresTheForm();
    void lockedSecretStoreKeepsTheTypedKeyAndSaysSo();

    void textIsSavedLazilyAndKeptWhileDirty();
    void leavingSavesPendingTextFirst();
    void resetRestoresTheDefaults();
};

void TestSettingsScreenModels::typedNumbersAreSteppedAndKeptInRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    // An invalid QVariant stands for text that must give no value at all, as opposed to a number
    // that is pulled into the range.
    QTest::addColumn<QVariant>("expected");

    // 1.234 / 0.05 is 24.68, which rounds to 25 steps, and 25 * 0.05 is 1.25.
    QTest::newRow("temperature rounds to 0.05") << "1.234" << 0.05 << 0.0 << 2.0 << QVariant(1.25);
    QTest::newRow("above the range") << "5" << 0.05 << 0.0 << 2.0 << QVariant(2.0);
    QTest::newRow("below the range") << "-1" << 0.05 << 0.0 << 1.0 << QVariant(0.0);
    QTest::newRow("spaces around") << " 0.9 " << 0.05 << 0.0 << 1.0 << QVariant(0.9);
    // 1000 / 64 is 15.625, which rounds to 16 steps, and 16 * 64 is 1024. Rounding down would give
    // 960.
    QTest::newRow("max tokens to 64") << "1000" << 64.0 << 64.0 << 8192.0 << QVariant(1024.0);
    QTest::newRow("not a number") << "abc" << 0.05 << 0.0 << 2.0 << QVariant();
    QTest::newRow("empty") << "" << 64.0 << 64.0 << 8192.0 << QVariant();
    // Infinity needs a refusal of its own: holding it to the range like any large number would
    // quietly give 8192.
    QTest::newRow("infinity") << "inf" << 64.0 << 64.0 << 8192.0 << QVariant();
}

void TestSettingsScreenModels::typedNumbersAreSteppedAndKeptInRange()
{
    QFETCH(QString, text);
    QFETCH(double, step);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QVariant, expected);
    const auto value = SettingsValues::parseStepped(text, step, min, max);
    // Compared before the value is used, so that a row where one side has a value and the other
    // has none fails here.
    QCOMPARE(value.has_value(), expected.isValid());
    // qFuzzyCompare works relative to the size of its arguments and is of no use against zero.
    // Adding 1 to both sides keeps the "below the range" row, which expects 0.0, comparable.
    if (value)
        QVERIFY2(qFuzzyCompare(*value + 1, expected.toDouble() + 1),
            qPrintable(QString::number(*value)));
}

void TestSettingsScreenModels::numbersAreWrittenForTheScreens()
{
    QCOMPARE(SettingsValues::formatTokens(131072), QStringLiteral("131,072"));
    QCOMPARE(SettingsValues::formatTokens(2048), QStringLiteral("2,048"));
    QCOMPARE(SettingsValues::formatTokens(512), QStringLiteral("512"));
    QCOMPARE(SettingsValues::formatValue(1.25, 2), QStringLiteral("1.25"));
    // With no decimals the value is rounded, not cut, and unlike a token count it gets no
    // thousands separator.
    QCOMPARE(SettingsValues::formatValue(1279.6, 0), QStringLiteral("1280"));
    // A bound is written without trailing zeros: 2 and not 2.0, while 0.5 keeps its decimal.
    QCOMPARE(SettingsValues::formatBound(2), QStringLiteral("2"));
    QCOMPARE(SettingsValues::formatBound(0.5), QStringLiteral("0.5"));
}

void TestSettingsScreenModels::modelSearchRanksExactThenPrefixThenContaining_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    // The three names that contain "gpt-4o" stand in the reverse of their expected rank, so a
    // filter that merely kept the list's order would fail the first row.
    const QStringList all { "my-gpt-4o", "gpt-4o-mini", "gpt-4o", "claude" };
    QTest::newRow("ranked, any case")
        << ""
        << "GPT-4O" << QStringList { "gpt-4o", "gpt-4o-mini", "my-gpt-4o" };
    // The current model moves to the front and the others keep their order: "my-gpt-4o" was first
    // and is now second.
    QTest::newRow("no query, current first")
        << "gpt-4o"
        << "" << QStringList { "gpt-4o", "my-gpt-4o", "gpt-4o-mini", "claude" };
    // A current model that the list lacks is not added to it.
    QTest::newRow("no query, current not listed") << "other"
                                                  << "" << all;
    QTest::newRow("nothing matches") << ""
                                     << "llama" << QStringList {};
}

void TestSettingsScreenModels::modelSearchRanksExactThenPrefixThenContaining()
{
    QFETCH(QString, current);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    // Must stay the same as the list in the _data slot, which uses its copy as the expected result
    // of a row.
    const QStringList all { "my-gpt-4o", "gpt-4o-mini", "gpt-4o", "claude" };
    QCOMPARE(SettingsValues::filterModels(all, current, query), expected);
}

void TestSettingsScreenModels::baseUrlSelectsTheProviderChip_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("preset");

    QTest::newRow("exact") << "https://openrouter.ai/api/v1"
                           << "openrouter";
    QTest::newRow("case and trailing slashes") << "  HTTPS://OpenRouter.ai/API/v1// "
                                               << "openrouter";
    // The whole address has to match. A known address with more path after it is the user's own,
    // so the chip falls back to custom.
    QTest::newRow("edited further") << "https://openrouter.ai/api/v1/x"
                                    << "custom";
    QTest::newRow("empty") << ""
                           << "custom";
}

void TestSettingsScreenModels::baseUrlSelectsTheProviderChip()
{
    QFETCH(QString, url);
    QFETCH(QString, preset);
    QCOMPARE(ApiSettingsModel::matchPresetId(url), preset);
}

void TestSettingsScreenModels::formFillsOnceAndKeepsWhatWasTyped()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    waitForSettings(app);
    // Both the settings and the key are stored before the model exists, so its first fill already
    // has them to show.
    BlockingWait::wait(
        app.settingsNotifier().setApiConfiguration(QStringLiteral("https://api.openai.com/v1"),
            QStringLiteral("gpt-4o"), QStringLiteral("openai")));
    BlockingWait::wait(app.apiKeyNotifier().setApiKey(QStringLiteral("sk-stored")));

    ApiSettingsModel model(&app);
    // The form fills in the background after the constructor returns. Reading its fields before
    // populated() turns true could find them still empty.
    QTRY_VERIFY(model.populated());
    QCOMPARE(model.status(), ScreenModel::Status::Ready);
    QCOMPARE(model.baseUrl(), QStringLiteral("https://api.openai.com/v1"));
    QCOMPARE(model.model(), QStringLiteral("gpt-4o"));
    QCOMPARE(model.apiKey(), QStringLiteral("sk-stored"));
    QCOMPARE(model.selectedPresetId(), QStringLiteral("openai"));

    // A stored change after the form was filled leaves what the user typed alone.
    model.setModel(QStringLiteral("typed-model"));
    // The wait ends when the change is stored, so the next check looks at a form that had its
    // chance to be overwritten.
    BlockingWait::wait(app.settingsNotifier().setApiModel(QStringLiteral("from-elsewhere")));
    QCOMPARE(model.model(), QStringLiteral("typed-model"));
}

void TestSettingsScreenModels::choosingAChipPutsItsUrlExceptForCustom()
{
    EngineStore store(memoryPlatform());
    ApiSettingsModel model(&store.app());
    QTRY_VERIFY(model.populated());
    // Typed before any chip is chosen, to show at the end that neither chip touches the model
    // name.
    model.setModel(QStringLiteral("kept"));
    model.choosePreset(QStringLiteral("deepseek"));
    QCOMPARE(model.selectedPresetId(), QStringLiteral("deepseek"));
    QVERIFY(model.baseUrl().contains(QStringLiteral("deepseek")));
    // Kept for the comparison below: "custom" has no address of its own, so choosing it changes
    // the chip and leaves the address as it was.
    const QString url = model.baseUrl();
    model.choosePreset(QStringLiteral("custom"));
    QCOMPARE(model.selectedPresetId(), QStringLiteral("custom"));
    QCOMPARE(model.baseUrl(), url);
    QCOMPARE(model.model(), QStringLiteral("kept"));
}

void TestSettingsScreenModels::connectionTestReportsEachOutcome_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("status"); // 0: no server at all
    QTest::addColumn<QString>("outcome");
    // A part of the message to look for. An empty one matches any text, so it makes no demand on
    // the wording.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");

    QTest::newRow("success") << "sk-good" << 200 << "success"
                             << "" << 1;
    QTest::newRow("401") << "sk-bad" << 401 << "failure"
                         << "API key" << 1;
    QTest::newRow("unreachable") << "sk-good" << 0 << "failure"
                                 << "" << 0;
    // A key of spaces counts as no key. The server has a good answer ready for this row, yet it
    // must see no request.
    QTest::newRow("no key") << "   " << 200 << "noApiKey"
                            << "" << 0;
}

void TestSettingsScreenModels::connectionTestReportsEachOutcome()
{
    QFETCH(QString, key);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    QFETCH(int, requests);

    LoopbackServer server;
    QString url = server.baseUrl() + QStringLiteral("/v1");
    if (status == 0) {
        // A port nothing listens on: one the server had and gave back.
        auto closed = std::make_unique<LoopbackServer>();
        // The server goes at the end of this block, before the test connects, so its port is free
        // again and the connection is refused.
        url = closed->baseUrl() + QStringLiteral("/v1");
    } else if (status == 200) {
        server.enqueue(LoopbackResponse::modelList({ "m-1" }));
    } else {
        // The body says "bad key", so the "API key" that the 401 row looks for has to come from
        // the app's own wording.
        server.enqueue(LoopbackResponse::json(status, R"({"error":{"message":"bad key"}})"));
    }

    EngineStore store(memoryPlatform());
    ApiSettingsModel model(&store.app());
    QTRY_VERIFY(model.populated());
    model.setBaseUrl(url);
    model.setApiKey(key);
    model.testConnection();
    // Both conditions are needed: testing() is also false before a test has begun, and the status
    // is what shows that one has ended. The limit is longer than QTRY's usual five seconds to
    // leave room for a slow connection failure.
    QTRY_VERIFY_WITH_TIMEOUT(!model.testing() && !model.connectionStatus().isEmpty(), 15000);
    QCOMPARE(model.connectionStatus(), outcome);
    QVERIFY2(model.connectionMessage().contains(message), qPrintable(model.connectionMessage()));
    // The unreachable row names no wording, so this is what makes sure that its failure is
    // explained to the user.
    if (outcome == QLatin1String("failure"))
        QVERIFY(!model.connectionMessage().isEmpty());
    // For the unreachable row this server is a bystander, since the address points elsewhere, and
    // its count stays 0.
    QCOMPARE(server.requests().size(), requests);
    if (requests > 0) {
        // The test stored the form first, so the request carried the new key.
        QCOMPARE(server.requests().at(0).header("authorization"), "Bearer " + key.toUtf8());
        QCOMPARE(stored(store.app()).apiBaseUrl(), url);
        QCOMPARE(storedKey(store.app()), key);
    }
}

void TestSettingsScreenModels::fetchedModelsAreSortedAndOpenThePicker()
{
    LoopbackServer server;
    // The answers are served in the order they are queued: three unsorted names for the first
    // fetch, an empty list for the second.
    server.enqueue(LoopbackResponse::modelList({ "zeta", "alpha", "mid" }));
    server.enqueue(LoopbackResponse::modelList({}));
    EngineStore store(memoryPlatform());
    ApiSettingsModel model(&store.app());
    QTRY_VERIFY(model.populated());
    QSignalSpy opened(&model, &ApiSettingsModel::modelsFetched);
    QSignalSpy notices(&model, &ScreenModel::notice);
    model.setBaseUrl(server.baseUrl() + QStringLiteral("/v1"));
    model.setApiKey(QStringLiteral("sk-1"));

    model.fetchModels();
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(model.fetchedModels(), (QStringList { "alpha", "mid", "zeta" }));
    // The signal may arrive while the fetch is still finishing. Waiting here keeps the second
    // fetch from starting on top of the first.
    QTRY_VERIFY(!model.fetching());

    // An empty list warns instead of opening the picker.
    model.fetchModels();
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(),
        QStringLiteral("No models returned. Check your URL and API key."));
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Warning));
    // Still the one signal from the first fetch, so the empty list did not open the picker.
    QCOMPARE(opened.size(), 1);
    QTRY_VERIFY(!model.fetching());
}

void TestSettingsScreenModels::savedConfigurationsAreSavedAppliedAndDeleted()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    ApiSettingsModel model(&app);
    QTRY_VERIFY(model.populated());
    QSignalSpy notices(&model, &ScreenModel::notice);

    // A blank name is refused straight away through the return value, before there is anything to
    // wait for.
    QVERIFY(!model.saveConfiguration(QStringLiteral("   ")));
    // Long enough to be shortened in the list: the line expected below keeps the first 30
    // characters and adds three dots.
    model.setBaseUrl(QStringLiteral("https://example.test/a/very/long/path/to/the/api/v1"));
    model.setModel(QStringLiteral("model-a"));
    model.setApiKey(QStringLiteral("sk-a"));
    // True means that the save was accepted, not that it is done. The list and the notice come
    // later, and each is waited for. The name loses its outer spaces on the way.
    QVERIFY(model.saveConfiguration(QStringLiteral(" Work ")));
    QTRY_COMPARE(model.savedConfigurations().size(), 1);
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Saved: Work"));
    // A copy, as its id is still needed after the form has changed.
    const QVariantMap saved = model.savedConfigurations().at(0).toMap();
    QCOMPARE(saved.value("name").toString(), QStringLiteral("Work"));
    QCOMPARE(saved.value("line").toString(),
        QStringLiteral("https://example.test/a/very/lo...  •  model-a"));

    // Applying fills the form, key included, without storing anything.
    model.setBaseUrl(QStringLiteral("https://api.openai.com/v1"));
    model.setModel(QStringLiteral("other"));
    model.setApiKey(QStringLiteral("sk-other"));
    model.applyConfiguration(saved.value("id").toString());
    // The key is what to wait for. The model name and the chip are then compared without waiting,
    // so they have to be in place by the time the key is.
    QTRY_COMPARE(model.apiKey(), QStringLiteral("sk-a"));
    QCOMPARE(model.model(), QStringLiteral("model-a"));
    QCOMPARE(model.selectedPresetId(), QStringLiteral("custom"));
    QTRY_COMPARE(notices.size(), 2);
    QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("Loaded: Work"));
    // Still empty, as in a new store: neither saving a configuration nor applying one made it the
    // connection in use.
    QCOMPARE(stored(app).apiModel(), QString());

    model.deleteConfiguration(saved.value("id").toString());
    QTRY_VERIFY(model.savedConfigurations().isEmpty());
}

void TestSettingsScreenModels::leavingStoresTheForm()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    ApiSettingsModel model(&app);
    QTRY_VERIFY(model.populated());
    QSignalSpy left(&model, &ApiSettingsModel::readyToLeave);
    QSignalSpy notices(&model, &ScreenModel::notice);
    model.setBaseUrl(QStringLiteral(" https://openrouter.ai/api/v1 "));
    model.setModel(QStringLiteral(" new-model "));
    model.setApiKey(QStringLiteral(" sk-new "));
    model.saveAndLeave();
    // The stored values are compared right after this signal with no further wait, which holds the
    // model to sending it after the form is stored, not before.
    QTRY_COMPARE(left.size(), 1);
    QCOMPARE(stored(app).apiBaseUrl(), QStringLiteral("https://openrouter.ai/api/v1"));
    QCOMPARE(stored(app).apiModel(), QStringLiteral("new-model"));
    // The provider was never chosen here. It follows from the typed address, which matches once
    // its spaces are gone.
    QCOMPARE(stored(app).apiProviderId(), QStringLiteral("openrouter"));
    QCOMPARE(storedKey(app), QStringLiteral("sk-new"));
    // Leaving says nothing; the save button does.
    QCOMPARE(notices.size(), 0);
    // Nothing has changed since the form was stored, and the save is still confirmed.
    model.save(true);
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Settings saved"));
}

void TestSettingsScreenModels::lockedSecretStoreKeepsTheTypedKeyAndSaysSo()
{
    EngineStore store(failingPlatform());
    AppContext& app = store.app();
    ApiSettingsModel model(&app);
    // Without the key the form cannot be filled: the screen shows why, with a retry.
    QTRY_COMPARE(model.status(), ScreenModel::Status::Error);
    QCOMPARE(model.error().value("title").toString(), QStringLiteral("Secret Store Unavailable"));
    QVERIFY(!model.populated());
    // A key that was not read is never written back (a cancelled unlock, say): leaving only
    // leaves.
    QSignalSpy leftUnread(&model, &ApiSettingsModel::readyToLeave);
    model.saveAndLeave();
    QTRY_COMPARE(leftUnread.size(), 1);
    // The one call is the read that failed while loading. Had leaving tried to write the key, the
    // count would be 2. The cast holds because failingPlatform() put this very type in place.
    QCOMPARE(static_cast<FailingSecureStorage&>(app.secureStorage()).calls(), 1);

    // A key that reads but cannot be written (a keyring locked meanwhile): saving says so and
    // keeps the typed key in the form; nothing is stored in the clear instead.
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<WriteRefusingStorage>();
    // The platform owns its storage through a unique_ptr, so it has to be moved in and cannot be
    // used afterwards.
    EngineStore readable(std::move(platform));
    ApiSettingsModel form(&readable.app());
    QTRY_VERIFY(form.populated());
    QSignalSpy errors(&form, &ScreenModel::errorRaised);
    QSignalSpy left(&form, &ApiSettingsModel::readyToLeave);
    form.setApiKey(QStringLiteral("sk-typed-secret"));
    form.saveAndLeave();
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(
        errors.at(0).at(0).toMap().value("title").toString(), QStringLiteral("API Key Not Saved"));
    // The exception's own sentence speaks of a refused write, so this hint about the cause is the
    // app's.
    QVERIFY(errors.at(0).at(0).toMap().value("message").toString().contains("locked"));
    QCOMPARE(form.apiKey(), QStringLiteral("sk-typed-secret"));
    // The screen has to stay open after a failed save, or the typed key would be lost along with
    // it.
    QCOMPARE(left.size(), 0);
    const QString path = readable.app().database().path();
    // SQLite in WAL mode keeps recent writes in the -wal file until a checkpoint, so a look at the
    // main file alone could miss a key just written.
    for (const QString& suffix : { QString(), QStringLiteral("-wal") }) {
        QFile file(path + suffix);
        // There may be no -wal file, and then there is nothing to search.
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("sk-typed-secret"));
    }
}

void TestSettingsScreenModels::textIsSavedLazilyAndKeptWhileDirty()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    waitForSettings(app);
    SettingsTextModel text(&app);
    // Without this the model works on the summary texts, as the next test shows.
    text.setTarget(SettingsTextModel::Target::Ghostwriting);
    text.setModel(QStringLiteral("draft-model"));
    QVERIFY(text.dirty());
    // Typing marks the text dirty but writes nothing until saveText().
    QCOMPARE(stored(app).ghostwritingModel(), QString());

    // A stored change from elsewhere does not overwrite typed text.
    BlockingWait::wait(app.settingsNotifier().setGhostwritingText(
        QStringLiteral("elsewhere"), QStringLiteral("prompt elsewhere")));
    QCOMPARE(text.model(), QStringLiteral("draft-model"));

    // Writes the model and the prompt together. The prompt is empty on the screen, so it replaces
    // the "prompt elsewhere" stored a moment ago.
    text.saveText();
    QTRY_VERIFY(!text.dirty());
    QCOMPARE(stored(app).ghostwritingModel(), QStringLiteral("draft-model"));
    // Both fields as they stand on the screen: the prompt was never taken from elsewhere.
    QCOMPARE(stored(app).ghostwritingPrompt(), QString());

    // Clean again, it follows the stored text.
    BlockingWait::wait(
        app.settingsNotifier().setGhostwritingText(QStringLiteral("m2"), QStringLiteral("p2")));
    // With nothing typed and unsaved, a stored change flows straight into the fields.
    QCOMPARE(text.model(), QStringLiteral("m2"));
    QCOMPARE(text.prompt(), QStringLiteral("p2"));
}

void TestSettingsScreenModels::leavingSavesPendingTextFirst()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    waitForSettings(app);
    SettingsTextModel text(&app);
    QSignalSpy left(&text, &SettingsTextModel::readyToLeave);
    text.setModel(QStringLiteral("summary-model"));
    text.setPrompt(QStringLiteral("Summarise tersely."));
    // Started but not waited for, so that the next edit and the leaving fall into a save that may
    // still be running.
    text.saveText();
    // Leaving while that save runs waits for it, and saves the text typed since.
    text.setPrompt(QStringLiteral("Summarise tersely, please."));
    text.saveAndLeave();
    // The model is ready to leave once, after the later text is stored. A signal at the end of the
    // first save would leave the old prompt in the store.
    QTRY_COMPARE(left.size(), 1);
    QCOMPARE(stored(app).summaryModel(), QStringLiteral("summary-model"));
    QCOMPARE(stored(app).summaryPrompt(), QStringLiteral("Summarise tersely, please."));
    QVERIFY(!text.dirty());

    // Nothing to save: it may leave at once.
    text.saveAndLeave();
    // Compared without waiting: with clean text the signal comes during the call itself.
    QCOMPARE(left.size(), 2);
}

void TestSettingsScreenModels::resetRestoresTheDefaults()
{
    EngineStore store(memoryPlatform());
    AppContext& app = store.app();
    waitForSettings(app);
    SettingsNotifier& settings = app.settingsNotifier();
    // The values set here differ from the defaults expected below, such as 70 against 40 and 2048
    // against 1024, so a reset that skipped one would show.
    BlockingWait::wait(settings.setSummaryEnabled(true));
    BlockingWait::wait(settings.setSummaryTriggerInterval(70));
    BlockingWait::wait(settings.setSummaryRecentMessageCount(35));
    BlockingWait::wait(settings.setSummaryMaxTokens(2048));
    BlockingWait::wait(settings.setSummaryText(QStringLiteral("m"), QStringLiteral("p")));
    // Belongs to the other target, and must survive the reset of the summary settings.
    BlockingWait::wait(settings.setGhostwritingEnabled(true));

    SettingsTextModel summary(&app);
    summary.resetToDefaults();
    QCOMPARE(summary.model(), QString());
    // The reset is stored in the background. The token limit and the prompt are waited for, and
    // the other summary values are then expected to be in place.
    QTRY_COMPARE(stored(app).summaryMaxTokens(), 1024);
    QTRY_COMPARE(stored(app).summaryPrompt(), QString());
    QCOMPARE(stored(app).summaryEnabled(), false);
    QCOMPARE(stored(app).summaryTriggerInterval(), 40);
    QCOMPARE(stored(app).summaryRecentMessageCount(), 20);
    QCOMPARE(stored(app).ghostwritingEnabled(), true);

    SettingsTextModel ghostwriting(&app);
    ghostwriting.setTarget(SettingsTextModel::Target::Ghostwriting);
    ghostwriting.resetToDefaults();
    QTRY_COMPARE(stored(app).ghostwritingEnabled(), false);
}

// Runs on a QCoreApplication: the tests need an event loop for timers, signals and the network,
// but no display. The .moc include below is needed because the Q_OBJECT class is declared in a
// source file.
QTEST_GUILESS_MAIN(TestSettingsScreenModels)
#include "tst_settingsscreenmodels.moc"
