/*
 * Runs an AppContext through changes of its API settings and checks when its OpenAIClient is kept,
 * replaced or disposed. init() gives every test its own database path, and makeContext() builds
 * the context with a client factory that records each client it makes. Tests that change settings
 * through the notifier first wait until its state has a value, then run each setter to its end
 * with wait(). What they check afterwards is client identity, the disposed flag, the change signal
 * and the number of clients built.
 */
#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "domain/services/chatservice.h"
#include "domain/services/ghostwritingservice.h"
#include "domain/services/summaryservice.h"
#include "failingsecurestorage.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using BlockingWait::wait;

using Change = std::function<QCoro::Task<void>(SettingsNotifier&)>;
// QTest tables store their cells as QVariant, so the function type has to be known to the
// meta-object system. With it, a row can carry the setter call itself.
Q_DECLARE_METATYPE(Change)

class TestAppContext : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void otherSettingsKeepTheClient_data();
    void otherSettingsKeepTheClient();
    void endpointChangesRebuildTheClient_data();
    void endpointChangesRebuildTheClient();
    void clientFollowsSettingsOnceLoaded();
    void reasoningFieldOnlyForPresetsThatTakeIt_data();
    void reasoningFieldOnlyForPresetsThatTakeIt();
    void shutdownDisposesTheClient();

private:
    void makeContext();
    std::shared_ptr<OpenAIClient> client();

    // Declared before m_context, so the directory is removed only after a context that uses a file
    // in it.
    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_path;
    std::unique_ptr<AppContext> m_context;
    // Weak pointers, so that the list keeps no client alive. Entries are not removed when a client
    // dies: the size is the number built since init(), not the number living.
    QList<std::weak_ptr<OpenAIClient>> m_built;
};

void TestAppContext::init()
{
    // init() also runs before each data row. The counter is raised first, so the files are
    // context-1.db, context-2.db and so on, and no row sees settings stored by an earlier one.
    m_path = m_dir.filePath(QStringLiteral("context-%1.db").arg(++m_files));
    m_built.clear();
}

void TestAppContext::cleanup()
{
    // Runs after a failed check too, which returns early from its test, so a context never reaches
    // into the next test.
    m_context.reset();
}

void TestAppContext::makeContext()
{
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<FailingSecureStorage>();
    // The factory captures this and writes to m_built, so the context must not outlive the test
    // object.
    platform.apiClientFactory = [this](ApiClientConfig config) {
        auto built = std::make_shared<OpenAIClient>(std::move(config));
        m_built.append(built);
        return built;
    };
    m_context
        = std::make_unique<AppContext>(std::make_unique<AppDatabase>(m_path), std::move(platform));
}

std::shared_ptr<OpenAIClient> TestAppContext::client()
{
    return m_context->apiClient();
}

void TestAppContext::otherSettingsKeepTheClient_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("model") << Change([](SettingsNotifier& n) { return n.setApiModel("m-2"); });
    QTest::newRow("temperature") << Change(
        [](SettingsNotifier& n) { return n.setTemperature(1.3); });
    QTest::newRow("max tokens") << Change([](SettingsNotifier& n) { return n.setMaxTokens(99); });
    QTest::newRow("streaming") << Change([](SettingsNotifier& n) { return n.setStreaming(false); });
    // The test has already set this very URL, so writing it again must not count as a change.
    QTest::newRow("same base url")
        << Change([](SettingsNotifier& n) { return n.setApiBaseUrl("https://one.example/v1"); });
}

void TestAppContext::otherSettingsKeepTheClient()
{
    QFETCH(Change, change);

    makeContext();
    SettingsNotifier& settings = m_context->settingsNotifier();
    QTRY_VERIFY(settings.state().hasValue());
    // The endpoint is set before client() is first called. The first client is then built for it,
    // and the build count can stay at 1.
    wait(settings.setApiBaseUrl("https://one.example/v1"));
    const std::shared_ptr<OpenAIClient> first = client();
    const auto chatService = m_context->chatService();
    // Created after the setup, so it counts only signals caused by the change under test.
    QSignalSpy rebuilt(m_context.get(), &AppContext::apiClientChanged);

    wait(change(settings));

    QCOMPARE(client(), first);
    QVERIFY(!first->isDisposed());
    QCOMPARE(rebuilt.count(), 0);
    QCOMPARE(m_built.size(), 1);
    QCOMPARE(m_context->chatService(), chatService);
}

void TestAppContext::endpointChangesRebuildTheClient_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("baseUrl");

    QTest::newRow("base url") << Change([](SettingsNotifier& n) {
        return n.setApiBaseUrl("https://two.example/v1");
    }) << "https://two.example/v1";
    // Only the provider moves, from deepseek to openai. The base URL stays as set up, yet a new
    // client is due.
    QTest::newRow("provider") << Change([](SettingsNotifier& n) {
        return n.setApiProviderId("openai");
    }) << "https://one.example/v1";
    QTest::newRow("configuration") << Change([](SettingsNotifier& n) {
        return n.setApiConfiguration("https://three.example/v1", "m", "deepseek");
    }) << "https://three.example/v1";
}

void TestAppContext::endpointChangesRebuildTheClient()
{
    QFETCH(Change, change);
    QFETCH(QString, baseUrl);

    makeContext();
    SettingsNotifier& settings = m_context->settingsNotifier();
    QTRY_VERIFY(settings.state().hasValue());
    wait(settings.setApiConfiguration("https://one.example/v1", "m", "deepseek"));
    const std::shared_ptr<OpenAIClient> first = client();
    const auto chatService = m_context->chatService();
    const auto summaryService = m_context->summaryService();
    const auto ghostwritingService = m_context->ghostwritingService();
    QSignalSpy rebuilt(m_context.get(), &AppContext::apiClientChanged);

    wait(change(settings));

    // The old client is disposed as soon as its inputs change, but stays usable by its holders.
    QVERIFY(first->isDisposed());
    // One signal even for the configuration row, which passes URL, model and provider in a single
    // call.
    QCOMPARE(rebuilt.count(), 1);
    // Fetched after the checks on disposal and signal, so neither can be an effect of this call.
    const std::shared_ptr<OpenAIClient> second = client();
    QVERIFY(second != first);
    QVERIFY(!second->isDisposed());
    QCOMPARE(second->baseUrl(), baseUrl);
    // Compares addresses: the replacement must point at the context's own storage.
    QCOMPARE(second->config().secureStorage, &m_context->secureStorage());
    QCOMPARE(m_built.size(), 2);
    // The generation services follow their client.
    QVERIFY(m_context->chatService() != chatService);
    QVERIFY(m_context->summaryService() != summaryService);
    QVERIFY(m_context->ghostwritingService() != ghostwritingService);
    // Counted again after the services were fetched: they share the second client instead of
    // causing a third.
    QCOMPARE(m_built.size(), 2);
}

void TestAppContext::clientFollowsSettingsOnceLoaded()
{
    {
        // The scope closes this database before the context opens the same file.
        AppDatabase database(m_path);
        SettingsDao dao(database);
        wait(dao.setValue("api_base_url", QJsonValue("http://127.0.0.1:5001/v1")));
    }
    makeContext();
    // Asked for before the settings are read, the client points nowhere...
    const std::shared_ptr<OpenAIClient> early = client();
    QCOMPARE(early->baseUrl(), QString());
    // ...and is replaced once they are.
    QTRY_VERIFY(early->isDisposed());
    QCOMPARE(client()->baseUrl(), QStringLiteral("http://127.0.0.1:5001/v1"));
}

void TestAppContext::reasoningFieldOnlyForPresetsThatTakeIt_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<bool>("kept");

    QTest::newRow("deepseek") << "deepseek" << true;
    QTest::newRow("openrouter") << "openrouter" << false;
    QTest::newRow("zai") << "zai" << false;
    QTest::newRow("openai") << "openai" << false;
    QTest::newRow("custom") << "custom" << false;
    QTest::newRow("none chosen") << "" << false;
    // Begins with a known id, so a match by prefix would wrongly keep the field.
    QTest::newRow("unknown") << "deepseek-v2" << false;
}

void TestAppContext::reasoningFieldOnlyForPresetsThatTakeIt()
{
    QFETCH(QString, providerId);
    QFETCH(bool, kept);

    makeContext();
    SettingsNotifier& settings = m_context->settingsNotifier();
    QTRY_VERIFY(settings.state().hasValue());
    wait(settings.setApiProviderId(providerId));

    const QJsonObject body { { "model", "m" }, { "stream", true }, { "include_reasoning", true } };
    const QJsonObject sent = client()->adjustRequestBody(body);
    QCOMPARE(sent.contains("include_reasoning"), kept);
    // The other fields must come through unchanged, whether or not include_reasoning was dropped.
    QCOMPARE(sent.value("model"), QJsonValue("m"));
    QCOMPARE(sent.value("stream"), QJsonValue(true));
}

void TestAppContext::shutdownDisposesTheClient()
{
    makeContext();
    // Holding the pointer keeps the object alive after the context is gone, so its flag can still
    // be read.
    const std::shared_ptr<OpenAIClient> held = client();
    m_context.reset();
    QVERIFY(held->isDisposed());
}

QTEST_GUILESS_MAIN(TestAppContext)
#include "tst_appcontext.moc"
