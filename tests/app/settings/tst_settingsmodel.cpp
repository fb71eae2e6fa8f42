/*
 * Checks that a settings write goes through a notifier to the database before the model shows it.
 * Each test builds its own fixture, and most wait for loaded() before writing, since loading
 * finishes only once the event loop runs. Signal spies are attached after construction and count
 * only what follows.
 */
#include "app/settings/reduceanimationsnotifier.h"
#include "app/settings/settingsmodel.h"
#include "app/settings/settingsnotifier.h"
#include "settingstestsupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A settings model over its notifiers on a fresh store.
struct SettingsFixture {
    explicit SettingsFixture(const QTemporaryDir& dir)
        : store(dir)
        , settings(store.repository())
        , reduce(store.repository())
        , model(settings, reduce)
    {
    }

    // Members are built in this order and destroyed in reverse: the notifiers need the store's
    // repository, and the model needs both notifiers.
    SettingsStore store;
    SettingsNotifier settings;
    ReduceAnimationsNotifier reduce;
    SettingsModel model;
};

} // namespace

// The settings as QML binds and writes them: through the notifiers, to the store.
class TestSettingsModel : public QObject {
    Q_OBJECT

private slots:
    void writesAreStoredThenShown_data();
    void writesAreStoredThenShown();
    void writesBeforeLoadingAreRefused();
    void aFailedWriteKeepsTheValueAndSaysSo();
    void reduceAnimationsFollowsItsOwnSetting();

private:
    QTemporaryDir m_dir;
};

void TestSettingsModel::writesAreStoredThenShown_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    // A row's value must differ from the default, because the test checks that it does not show
    // straight after the write; autoScroll starts as true, so false works.
    QTest::newRow("a switch") << QByteArray("autoScroll") << QVariant(false);
    QTest::newRow("a number") << QByteArray("contextMaxTokens") << QVariant(16000);
    QTest::newRow("a fraction") << QByteArray("temperature") << QVariant(1.25);
    QTest::newRow("a text") << QByteArray("apiModel") << QVariant(QStringLiteral("m-2"));
    // The pairs written together keep their other half.
    QTest::newRow("half of a pair")
        << QByteArray("summaryPrompt") << QVariant(QStringLiteral("Sum it up."));
}

void TestSettingsModel::writesAreStoredThenShown()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    SettingsFixture f(m_dir);
    SettingsModel& model = f.model;
    QTRY_VERIFY(model.loaded());
    const QString summaryModel = model.summaryModel();

    QSignalSpy changed(&model, &SettingsModel::changed);
    QSignalSpy failed(&model, &SettingsModel::writeFailed);
    // For an undeclared name setProperty() returns false but still adds a dynamic property that
    // would read back correctly, so this check is what catches a misspelled row.
    QVERIFY(model.setProperty(property, value));
    // The value shows once it is saved, not before.
    QVERIFY(model.property(property) != value);
    QTRY_COMPARE(model.property(property), value);
    QCOMPARE(failed.count(), 0);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model.summaryModel(), summaryModel);

    // A new start reads what was written.
    SettingsNotifier reread(f.store.repository());
    // Fresh notifiers hold nothing from the first model, so the value below can only come through
    // the repository.
    ReduceAnimationsNotifier rereadReduce(f.store.repository());
    SettingsModel again(reread, rereadReduce);
    QTRY_VERIFY(again.loaded());
    QCOMPARE(again.property(property), value);
}

void TestSettingsModel::writesBeforeLoadingAreRefused()
{
    SettingsFixture f(m_dir);
    SettingsModel& model = f.model;
    QVERIFY(!model.loaded());
    // Until then the safe defaults: ask before deleting, follow new messages.
    QVERIFY(model.confirmDelete());
    QVERIFY(model.autoScroll());
    QSignalSpy failed(&model, &SettingsModel::writeFailed);
    // The refusal is reported within the call, so the count is checked without waiting. The check
    // after loading shows that the write was dropped, not queued.
    model.setShowTokenCount(true);
    QCOMPARE(failed.count(), 1);
    QTRY_VERIFY(model.loaded());
    QVERIFY(!model.showTokenCount());
}

void TestSettingsModel::aFailedWriteKeepsTheValueAndSaysSo()
{
    SettingsFixture f(m_dir);
    SettingsModel& model = f.model;
    QTRY_VERIFY(model.loaded());
    // The table goes only after loading, so the model already holds its values and just the next
    // write fails.
    auto dropTable = [](Connection& c) { c.execute(QStringLiteral("DROP TABLE settings")); };
    BlockingWait::wait(f.store.database().run(dropTable));

    QSignalSpy failed(&model, &SettingsModel::writeFailed);
    model.setTopP(0.1);
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().startsWith(
        QLatin1String("Could not save the setting: ")));
    QCOMPARE(model.topP(), 0.95);
}

void TestSettingsModel::reduceAnimationsFollowsItsOwnSetting()
{
    SettingsFixture f(m_dir);
    SettingsModel& model = f.model;
    QTRY_VERIFY(model.loaded());
    QSignalSpy changed(&model, &SettingsModel::reduceAnimationsChanged);
    model.setReduceAnimations(true);
    QTRY_VERIFY(model.reduceAnimations());
    // Setting it to what it is changes nothing.
    const int announced = int(changed.count());
    model.setReduceAnimations(true);
    // A signal that must not come cannot be polled for, so the test gives a late one 50 ms to
    // arrive.
    QTest::qWait(50);
    QCOMPARE(changed.count(), announced);
}

QTEST_GUILESS_MAIN(TestSettingsModel)
#include "tst_settingsmodel.moc"
