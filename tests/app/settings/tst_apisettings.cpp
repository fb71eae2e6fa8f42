/*
 * Tests the provider preset table, the JSON form of saved configurations, and the two notifiers
 * that handle API keys. Most notifier tests create a secure storage and a SettingsStore first,
 * then a notifier that borrows them and loads asynchronously, so declaration order also keeps the
 * borrowed objects alive longest. Results are compared in the notifier's state, in secure storage,
 * and in the raw database bytes. A message handler collects log lines in a shared list for the
 * whole run, and the list is emptied before every test function and data row, so a key can be
 * searched for there as well.
 */
#include "../failingsecurestorage.h"
#include "app/keychainsecurestorage.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/apipresetsnotifier.h"
#include "core/constants/providerpresets.h"
#include "core/errors/stateerror.h"
#include "core/errors/valueerrors.h"
#include "settingstestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QUrl>

using BlockingWait::wait;

namespace {

// Everything logged while a test runs, to prove that secrets never reach the log.
QMutex logMutex;
// Guarded by logMutex, because Qt calls the message handler on whichever thread is logging.
QStringList logged;
// Set by initTestCase, used to forward messages, and put back by cleanupTestCase.
QtMessageHandler previousHandler = nullptr;

// Records the message first and then passes it on, so the normal test output still appears.
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        // The inner block releases the lock before forwarding, so other threads that log do not
        // wait while the previous handler writes.
        QMutexLocker lock(&logMutex);
        logged.append(message);
    }
    // Null until qInstallMessageHandler has returned; a message from another thread in that short
    // time is recorded but not forwarded.
    if (previousHandler)
        previousHandler(type, context, message);
}

// Looks for a substring, so a key counts as found even in the middle of a longer message.
bool logContains(const QString& text)
{
    QMutexLocker lock(&logMutex);
    return std::any_of(logged.cbegin(), logged.cend(),
        [&text](const QString& line) { return line.contains(text); });
}

// No key is part of another, so a hit tells which one leaked. They hold plain ASCII without
// characters that JSON escapes, so a key inside UTF-8 JSON text would have the same bytes as the
// ones searched for.
const QString activeKey = QStringLiteral("sk-active-7d1f0c2b9e");
const QString savedKeyA = QStringLiteral("sk-saved-a-51e9f3");
const QString savedKeyB = QStringLiteral("sk-saved-b-c08a6d");

} // namespace

class TestApiSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before the first test, init before every test function and
    // data row, and cleanupTestCase once after the last.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void presetsInOrder_data();
    void presetsInOrder();
    void byIdIsExact_data();
    void byIdIsExact();
    void presetDataRoundTrips();
    void presetDataRejectsBadJson_data();
    void presetDataRejectsBadJson();

    void apiKeyAbsentReadsEmpty();
    void apiKeyIsKeptOnlyInSecureStore();
    void secureStoreFailureGivesApiKeyError();

    void savedConfigurationsKeepKeysInSecureStore();
    void savedEmptyKeyLoadsBackEmpty();
    void corruptStoredListIsEmptyUntilNextSave_data();
    void corruptStoredListIsEmptyUntilNextSave();
    void secureStoreFailureNeverStoresInTheClear();
    void deletingUnknownIdIsCallerError();

private:
    // The caller owns the result and must keep it alive longer than the notifiers that refer to
    // it.
    std::unique_ptr<KeychainSecureStorage> keychain();

    // Shared by the whole run; SettingsStore picks a new file name in it every time, and the
    // directory is removed with this object.
    QTemporaryDir m_dir;
};

void TestApiSettings::initTestCase()
{
    previousHandler = qInstallMessageHandler(captureLog);
}

void TestApiSettings::init()
{
    // Worker threads from an earlier test may still be logging, so clearing needs the lock too.
    QMutexLocker lock(&logMutex);
    logged.clear();
}

void TestApiSettings::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

// The name leaves out the data tag, so the rows of a data-driven test, and repeated runs of the
// same test, use the same service.
std::unique_ptr<KeychainSecureStorage> TestApiSettings::keychain()
{
    // One service per test function, so entries never leak from one test into the next.
    return std::make_unique<KeychainSecureStorage>(
        QStringLiteral("LoomwellTest-") + QString::fromLatin1(QTest::currentTestFunction()));
}

// The tags are positions in the preset list: presetsInOrder turns tag "2" back into index 2 and
// expects "zai" there. Reordering the presets therefore means renumbering the rows.
void TestApiSettings::presetsInOrder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("reasoning");

    QTest::newRow("0") << "openrouter"
                       << "OpenRouter"
                       << "/api/v1" << false;
    QTest::newRow("1") << "deepseek"
                       << "DeepSeek"
                       << "/v1" << true;
    QTest::newRow("2") << "zai"
                       << "Z.ai"
                       << "/api/coding/paas/v4" << false;
    QTest::newRow("3") << "nanogpt"
                       << "NanoGPT"
                       << "/api/v1" << false;
    QTest::newRow("4") << "openai"
                       << "OpenAI"
                       << "/v1" << false;
    // The empty path is not compared, because the test returns early for this id.
    QTest::newRow("5") << "custom"
                       << "Custom Endpoint"
                       << "" << false;
}

void TestApiSettings::presetsInOrder()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(bool, reasoning);

    const QList<ProviderPreset>& presets = ProviderPresets::all();
    // Must come before at(), which needs a valid index; QCOMPARE leaves the function on a
    // mismatch.
    QCOMPARE(presets.size(), 6);
    const ProviderPreset& preset = presets.at(QString::fromLatin1(QTest::currentDataTag()).toInt());
    QCOMPARE(preset.id, id);
    QCOMPARE(preset.name, name);
    QVERIFY(!preset.description.isEmpty());
    // Also protects the dereference below: when reasoning is true, a missing parameter has already
    // ended the test here.
    QCOMPARE(preset.reasoningParameter.has_value(), reasoning);
    if (reasoning)
        QCOMPARE(*preset.reasoningParameter, QStringLiteral("include_reasoning"));
    // The user supplies the address for this preset, so both URLs must be empty and the checks on
    // their parts would not apply.
    if (id == QStringLiteral("custom")) {
        QVERIFY(preset.baseUrl.isEmpty());
        QVERIFY(preset.keyPage.isEmpty());
        return;
    }
    const QUrl endpoint(preset.baseUrl);
    QCOMPARE(endpoint.scheme(), QStringLiteral("https"));
    // The whole path is compared, so "/v1/" would not pass for "/v1".
    QCOMPARE(endpoint.path(), path);
    QVERIFY(!preset.baseUrl.endsWith(QLatin1Char('/')));
    QCOMPARE(QUrl(preset.keyPage).scheme(), QStringLiteral("https"));
}

// An empty "found" means that no preset may be returned; otherwise it holds the name of the
// expected one.
void TestApiSettings::byIdIsExact_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("found");

    QTest::newRow("custom") << "custom"
                            << "Custom Endpoint";
    QTest::newRow("deepseek") << "deepseek"
                              << "DeepSeek";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unknown") << "anthropic"
                             << "";
    // Differs from the real id "openai" only in case, and the row below differs from "zai" only by
    // a leading space, so neither case folding nor trimming may happen.
    QTest::newRow("other case") << "OpenAI"
                                << "";
    QTest::newRow("padded") << " zai"
                            << "";
}

void TestApiSettings::byIdIsExact()
{
    QFETCH(QString, id);
    QFETCH(QString, found);

    const std::optional<ProviderPreset> preset = ProviderPresets::byId(id);
    QCOMPARE(preset.has_value(), !found.isEmpty());
    if (preset)
        QCOMPARE(preset->name, found);
}

void TestApiSettings::presetDataRoundTrips()
{
    const ApiPresetData preset {
        .id = QStringLiteral("lx2k9a1b"),
        .name = QStringLiteral("Local \"kobold\""),
        .baseUrl = QStringLiteral("http://127.0.0.1:5001/v1"),
        .model = QStringLiteral("mistral-7b"),
        .apiKeyStorageKey = ApiPresetData::storageKeyFor(QStringLiteral("lx2k9a1b")),
        .createdAt = QDateTime::currentDateTime(),
    };
    QCOMPARE(preset.apiKeyStorageKey, QStringLiteral("api_preset_key_lx2k9a1b"));
    const QJsonObject json = preset.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the order of writing.
    QCOMPARE(json.keys(),
        QStringList({ "apiKeyStorageKey", "baseUrl", "createdAt", "id", "model", "name" }));
    QCOMPARE(ApiPresetData::fromJson(json), preset);
}

// Undefined marks a member to be removed, while Null stays in the object as a value, so a missing
// member and a null one are separate cases.
void TestApiSettings::presetDataRejectsBadJson_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("missing id") << "id" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("numeric name") << "name" << QJsonValue(3);
    QTest::newRow("null model") << "model" << QJsonValue(QJsonValue::Null);
    // The type is right but the text is no date, and it must raise the same ValueTypeError as a
    // wrong type.
    QTest::newRow("unreadable date") << "createdAt" << QJsonValue("yesterday");
    QTest::newRow("missing date") << "createdAt" << QJsonValue(QJsonValue::Undefined);
}

void TestApiSettings::presetDataRejectsBadJson()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);

    // Starts from a complete object and spoils a single field, so the exception can be put down to
    // that field.
    QJsonObject json = ApiPresetData {
        .id = "a",
        .name = "b",
        .baseUrl = "c",
        .model = "d",
        .apiKeyStorageKey = "api_preset_key_a",
        .createdAt = QDateTime::currentDateTime(),
    }
                           .toJson();
    if (value.isUndefined())
        json.remove(field);
    else
        json.insert(field, value);
    QVERIFY_THROWS_EXCEPTION(ValueTypeError, ApiPresetData::fromJson(json));
}

void TestApiSettings::apiKeyAbsentReadsEmpty()
{
    auto storage = keychain();
    ApiKeyNotifier notifier(*storage);
    // The load cannot finish before the event loop runs, so the state is still loading right after
    // construction.
    QVERIFY(notifier.state().isLoading());
    QTRY_VERIFY(!notifier.state().isLoading());
    // A missing entry must count as a successful load of an empty key, not as an error.
    QVERIFY2(notifier.state().hasValue(), qPrintable(notifier.state().errorMessage()));
    QCOMPARE(*notifier.state().value(), QString());
}

void TestApiSettings::apiKeyIsKeptOnlyInSecureStore()
{
    auto storage = keychain();
    SettingsStore store(m_dir);
    {
        // The block destroys this notifier, so the value seen later by the second one must come
        // from storage and not from memory.
        ApiKeyNotifier notifier(*storage);
        QTRY_VERIFY(notifier.state().hasValue());
        wait(notifier.setApiKey(activeKey));
        QCOMPARE(*notifier.state().value(), activeKey);
    }
    QCOMPARE(wait(storage->read(QStringLiteral("api_key"))), std::optional<QString>(activeKey));

    ApiKeyNotifier reloaded(*storage);
    QTRY_VERIFY(reloaded.state().hasValue());
    QCOMPARE(*reloaded.state().value(), activeKey);

    // Clearing writes the empty key rather than deleting the entry.
    wait(reloaded.setApiKey(QString()));
    // An optional holding an empty string differs from an empty optional, which would mean that
    // the entry is gone.
    QCOMPARE(wait(storage->read(QStringLiteral("api_key"))), std::optional<QString>(QString()));
    QVERIFY(!store.allFileBytes().contains(activeKey.toUtf8()));
    QVERIFY(!logContains(activeKey));
}

void TestApiSettings::secureStoreFailureGivesApiKeyError()
{
    FailingSecureStorage storage;
    ApiKeyNotifier notifier(storage);
    QTRY_VERIFY(!notifier.state().isLoading());
    // A failed load ends in an error state with an exception and no value, so it cannot be
    // mistaken for an absent key, which reads as an empty string.
    QVERIFY(notifier.state().hasError());
    QVERIFY(!notifier.state().value());
    QVERIFY(notifier.state().exception());

    // The failure must reach the caller as well as show in the state, and the message must not
    // quote the key that was being saved.
    QVERIFY_THROWS_EXCEPTION(SecureStorageException, wait(notifier.setApiKey(activeKey)));
    QVERIFY(notifier.state().hasError());
    QVERIFY(!notifier.state().errorMessage().contains(activeKey));
    QVERIFY(!logContains(activeKey));
}

void TestApiSettings::savedConfigurationsKeepKeysInSecureStore()
{
    auto storage = keychain();
    SettingsStore store(m_dir);
    ApiPresetsNotifier notifier(store.repository(), *storage);
    QTRY_VERIFY(notifier.isLoaded());

    wait(notifier.savePreset(savedKeyA, "https://a.example/v1", "model-a", "First"));
    wait(notifier.savePreset(savedKeyB, "https://b.example/v1", "model-b", "Second"));
    const QList<ApiPresetData> saved = notifier.state();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved[0].name, QStringLiteral("First"));
    QCOMPARE(saved[1].model, QStringLiteral("model-b"));
    // Ids come from the clock in milliseconds, so two quick saves must still end up with different
    // ones.
    QVERIFY(saved[0].id != saved[1].id);
    for (const ApiPresetData& preset : saved) {
        bool ok = false;
        // The id is a millisecond time written in base 36, where for example "a1" is 10 * 36 + 1 =
        // 361.
        const qint64 stamp = preset.id.toLongLong(&ok, 36);
        QVERIFY(ok);
        // toLongLong accepts capitals too, so lower case needs its own check.
        QCOMPARE(preset.id, preset.id.toLower());
        // Allows a second of difference, as the id need not match the creation time exactly.
        QVERIFY(qAbs(stamp - preset.createdAt.toMSecsSinceEpoch()) < 1000);
        QCOMPARE(preset.apiKeyStorageKey, QStringLiteral("api_preset_key_") + preset.id);
    }

    QCOMPARE(wait(notifier.loadPresetApiKey(saved[0].id)), savedKeyA);
    QCOMPARE(wait(notifier.loadPresetApiKey(saved[1].id)), savedKeyB);
    const QByteArray bytes = store.allFileBytes();
    // Without this, an unreadable file would give no bytes and the two searches below would pass
    // without proving anything.
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains(savedKeyA.toUtf8()));
    QVERIFY(!bytes.contains(savedKeyB.toUtf8()));
    QVERIFY(!logContains(savedKeyA) && !logContains(savedKeyB));

    // A second notifier on the same store has to rebuild the same list, in the same order, from
    // what was saved.
    ApiPresetsNotifier reloaded(store.repository(), *storage);
    QTRY_VERIFY(reloaded.isLoaded());
    QCOMPARE(reloaded.state(), saved);

    wait(reloaded.deletePreset(saved[0].id));
    QCOMPARE(reloaded.state(), QList<ApiPresetData> { saved[1] });
    // Deleting must remove the key's entry itself, unlike clearing the main API key, which leaves
    // an empty one.
    QVERIFY(!wait(storage->read(saved[0].apiKeyStorageKey)));
    QCOMPARE(wait(reloaded.loadPresetApiKey(saved[0].id)), QString());
    QCOMPARE(wait(reloaded.loadPresetApiKey(saved[1].id)), savedKeyB);
    // The list is kept as JSON text inside a string setting, so it has to be parsed once more
    // after getString.
    const QJsonArray stored = QJsonDocument::fromJson(
        wait(store.repository().getString("api_presets_v1")).value().toUtf8())
                                  .array();
    QCOMPARE(stored, QJsonArray { saved[1].toJson() });
}

void TestApiSettings::savedEmptyKeyLoadsBackEmpty()
{
    auto storage = keychain();
    SettingsStore store(m_dir);
    ApiPresetsNotifier notifier(store.repository(), *storage);
    // Saves without waiting for the load, and the preset must still be in the list afterwards.
    wait(notifier.savePreset(QString(), "http://localhost:8080/v1", "local", "Keyless"));
    QCOMPARE(wait(notifier.loadPresetApiKey(notifier.state().at(0).id)), QString());
    QCOMPARE(wait(notifier.loadPresetApiKey(QStringLiteral("no-such-id"))), QString());
}

// The rows fail at successive stages: parsing, the outer array, the elements, the required fields,
// and finally the date alone.
void TestApiSettings::corruptStoredListIsEmptyUntilNextSave_data()
{
    QTest::addColumn<QString>("stored");

    QTest::newRow("not json") << "[{\"id\":";
    QTest::newRow("an object") << "{}";
    QTest::newRow("not objects") << "[1,2]";
    QTest::newRow("missing fields") << R"([{"id":"x","name":"n"}])";
    QTest::newRow("bad date")
        << R"([{"id":"x","name":"n","baseUrl":"u","model":"m","apiKeyStorageKey":"api_preset_key_x","createdAt":"soon"}])";
}

void TestApiSettings::corruptStoredListIsEmptyUntilNextSave()
{
    QFETCH(QString, stored);

    auto storage = keychain();
    SettingsStore store(m_dir);
    // put() encodes the text as a JSON string, so the setting itself reads normally and just the
    // list inside it is corrupt.
    store.put("api_presets_v1", stored);
    ApiPresetsNotifier notifier(store.repository(), *storage);
    QTRY_VERIFY(notifier.isLoaded());
    QVERIFY(notifier.state().isEmpty());
    // Loading must leave the corrupt text in place; it is the save below that replaces it with a
    // list of one.
    QCOMPARE(wait(store.repository().getString("api_presets_v1")), std::optional<QString>(stored));

    wait(notifier.savePreset(savedKeyA, "https://a.example/v1", "m", "Fresh"));
    const QJsonArray replaced = QJsonDocument::fromJson(
        wait(store.repository().getString("api_presets_v1")).value().toUtf8())
                                    .array();
    QCOMPARE(replaced.size(), 1);
    QCOMPARE(replaced[0].toObject().value("name").toString(), QStringLiteral("Fresh"));
}

void TestApiSettings::secureStoreFailureNeverStoresInTheClear()
{
    FailingSecureStorage storage;
    SettingsStore store(m_dir);
    const ApiPresetData existing {
        .id = "k1",
        .name = "Existing",
        .baseUrl = "https://e.example/v1",
        .model = "m",
        .apiKeyStorageKey = "api_preset_key_k1",
        .createdAt = QDateTime::currentDateTime(),
    };
    // toJson() indents by default, so the exact comparison further down would notice even the same
    // list rewritten in compact form.
    const QString listText
        = QString::fromUtf8(QJsonDocument(QJsonArray { existing.toJson() }).toJson());
    store.put("api_presets_v1", listText);

    ApiPresetsNotifier notifier(store.repository(), storage);
    QTRY_VERIFY(notifier.isLoaded());
    QCOMPARE(notifier.state().size(), 1);

    QVERIFY_THROWS_EXCEPTION(SecureStorageException,
        wait(notifier.savePreset(savedKeyA, "https://a.example/v1", "m", "Refused")));
    // A refused key must stop the save before either the list in memory or the stored text
    // changes.
    QCOMPARE(notifier.state(), QList<ApiPresetData> { existing });
    QCOMPARE(wait(store.repository().getString("api_presets_v1")).value(), listText);
    // Loading a key does not throw when storage fails; it gives an empty string, as for an unknown
    // id.
    QCOMPARE(wait(notifier.loadPresetApiKey("k1")), QString());

    QVERIFY_THROWS_EXCEPTION(SecureStorageException, wait(notifier.deletePreset("k1")));
    // The preset stays listed when its key could not be deleted, so the deletion can be tried
    // again.
    QCOMPARE(notifier.state().size(), 1);

    // Save, load and delete were tried above, so fewer calls would mean that one of them did not
    // reach the storage.
    QVERIFY(storage.calls() >= 3);
    QVERIFY(!store.allFileBytes().contains(savedKeyA.toUtf8()));
    QVERIFY(!logContains(savedKeyA));
}

void TestApiSettings::deletingUnknownIdIsCallerError()
{
    auto storage = keychain();
    SettingsStore store(m_dir);
    ApiPresetsNotifier notifier(store.repository(), *storage);
    // Nothing was saved, so the id cannot exist; deleting it throws, while loading a key for an
    // unknown id gives an empty string.
    QVERIFY_THROWS_EXCEPTION(StateError, wait(notifier.deletePreset("missing")));
}

// Creates a QCoreApplication, whose event loop the asynchronous loads depend on, without needing a
// display.
QTEST_GUILESS_MAIN(TestApiSettings)
#include "tst_apisettings.moc"
