/*
 * Tests that settings go into the settings table as JSON text and come back with the same value
 * and type. Every run of a test function gets its own database file and a DAO over it, both
 * dropped again afterwards. Tests call the DAO and wait for its result, while raw SQL sent through
 * TestDatabase::runNow reads or alters the same table without the DAO. That separates what is
 * really stored from what the DAO reports.
 */
#include "core/errors/valueerrors.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "testdatabase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

class TestSettingsDao : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void missingKeyIsNone();
    void wrongTypeFails();
    void invalidJsonFails();
    void rewritingKeepsOneRow();
    void batchIsAllOrNothing();

private:
    // The column name is pasted into the SQL because SQLite can't bind an identifier, so pass only
    // fixed names from the tests. The key is bound as a value.
    QVariant stored(const QString& key, const QString& column = QStringLiteral("value"));

    QTemporaryDir m_dir;
    // Keeps file names apart when init() runs once for each data row under the same function name:
    // the rows of roundTrip get roundTrip-1.db, roundTrip-2.db and so on in one shared folder.
    int m_files = 0;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<SettingsDao> m_settings;
};

void TestSettingsDao::init()
{
    m_db = std::make_unique<AppDatabase>(m_dir.filePath(
        QStringLiteral("%1-%2.db").arg(QTest::currentTestFunction()).arg(++m_files)));
    m_settings = std::make_unique<SettingsDao>(*m_db);
}

void TestSettingsDao::cleanup()
{
    // The DAO was built over *m_db, so it has to go before the database does.
    m_settings.reset();
    m_db.reset();
}

QVariant TestSettingsDao::stored(const QString& key, const QString& column)
{
    return TestDatabase::runNow(*m_db, [key, column](Connection& c) {
        return c.selectValue(
            QStringLiteral("SELECT %1 FROM settings WHERE key = ?").arg(column), { key });
    });
}

void TestSettingsDao::roundTrip_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QJsonValue(QStringLiteral("hanami")) << R"("hanami")";
    // The quotes in the stored text are what tell the string "42" from the number 42 further down.
    QTest::newRow("text 42") << QJsonValue(QStringLiteral("42")) << R"("42")";
    QTest::newRow("empty text") << QJsonValue(QString()) << R"("")";
    // In the raw literal the ending \n is a backslash and a letter, so the line break must be
    // stored escaped.
    QTest::newRow("escapes") << QJsonValue(QStringLiteral("a \"quote\"\n")) << R"("a \"quote\"\n")";
    QTest::newRow("integer") << QJsonValue(42) << "42";
    QTest::newRow("fraction") << QJsonValue(0.8) << "0.8";
    QTest::newRow("true") << QJsonValue(true) << "true";
    QTest::newRow("false") << QJsonValue(false) << "false";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "null";
    QTest::newRow("list") << QJsonValue(QJsonArray { 1, QStringLiteral("two") }) << R"([1,"two"])";
    QTest::newRow("map") << QJsonValue(QJsonObject { { QStringLiteral("k"), true } })
                         << R"({"k":true})";
}

void TestSettingsDao::roundTrip()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    wait(m_settings->setValue(QStringLiteral("key"), value));
    // Compares the exact text, so the JSON must be compact: a space after the comma in [1,"two"]
    // would fail.
    QCOMPARE(stored(QStringLiteral("key")).toString(), text);

    const QMap<QString, QJsonValue> all = wait(m_settings->getAllSettings());
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.value(QStringLiteral("key")), value);
    QCOMPARE(all.value(QStringLiteral("key")).type(), value.type());

    if (value.isString())
        QCOMPARE(wait(m_settings->getString(QStringLiteral("key"))), value.toString());
    if (value.isBool())
        QCOMPARE(wait(m_settings->getBool(QStringLiteral("key"))), value.toBool());
    // A stored null still counts as a row in getAllSettings(), but the typed getters report it as
    // no value, just like a missing key.
    if (value.isNull()) {
        QCOMPARE(wait(m_settings->getString(QStringLiteral("key"))), std::nullopt);
        QCOMPARE(wait(m_settings->getBool(QStringLiteral("key"))), std::nullopt);
    }
}

void TestSettingsDao::missingKeyIsNone()
{
    QCOMPARE(wait(m_settings->getString(QStringLiteral("never"))), std::nullopt);
    QCOMPARE(wait(m_settings->getBool(QStringLiteral("never"))), std::nullopt);
}

void TestSettingsDao::wrongTypeFails()
{
    wait(m_settings->setValue(QStringLiteral("number"), 42));
    // This is a JSON string that happens to spell true, so getBool() must throw and not convert
    // it.
    wait(m_settings->setValue(QStringLiteral("text"), QStringLiteral("true")));
    QVERIFY_THROWS_EXCEPTION(ValueTypeError, wait(m_settings->getString(QStringLiteral("number"))));
    QVERIFY_THROWS_EXCEPTION(ValueTypeError, wait(m_settings->getBool(QStringLiteral("text"))));
}

void TestSettingsDao::invalidJsonFails()
{
    // Plain SQL puts in text that is no JSON document. '1, 2' begins with a valid number, so it
    // also shows that a parser may not stop after the first value and ignore the rest.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        c.execute(QStringLiteral(
            "INSERT INTO settings (key, value) VALUES ('bad', 'not json'), ('two', '1, 2')"));
    });
    QVERIFY_THROWS_EXCEPTION(
        JsonFormatException, wait(m_settings->getString(QStringLiteral("bad"))));
    QVERIFY_THROWS_EXCEPTION(
        JsonFormatException, wait(m_settings->getString(QStringLiteral("two"))));
    // One unreadable row fails the whole call; it is not skipped.
    QVERIFY_THROWS_EXCEPTION(JsonFormatException, wait(m_settings->getAllSettings()));
}

void TestSettingsDao::rewritingKeepsOneRow()
{
    wait(m_settings->setValue(QStringLiteral("k"), QStringLiteral("first")));
    // The id must stay the same after the second write, which shows that the row is updated in
    // place and not deleted and inserted anew.
    const qint64 id = stored(QStringLiteral("k"), QStringLiteral("id")).toLongLong();
    const QString firstTime = stored(QStringLiteral("k"), QStringLiteral("updated_at")).toString();
    // Gives the clock time to move on, as two equal stamps would fail the strict comparison below.
    QTest::qWait(5);
    wait(m_settings->setValue(QStringLiteral("k"), QStringLiteral("second")));
    QCOMPARE(stored(QStringLiteral("k"), QStringLiteral("id")).toLongLong(), id);
    QCOMPARE(wait(m_settings->getString(QStringLiteral("k"))), QStringLiteral("second"));
    const QString secondTime = stored(QStringLiteral("k"), QStringLiteral("updated_at")).toString();
    QVERIFY2(secondTime > firstTime, qPrintable(firstTime + QStringLiteral(" / ") + secondTime));
    QCOMPARE(TestDatabase::runNow(*m_db,
                 [](Connection& c) {
                     return c.selectValue(QStringLiteral("SELECT count(*) FROM settings")).toInt();
                 }),
        1);
}

void TestSettingsDao::batchIsAllOrNothing()
{
    // A trigger stands in for any failure in the middle of a batch.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        // RAISE(ABORT) undoes only the statement that fired the trigger. A row for 'a' written by
        // an earlier statement would stay, so the empty table below proves that the batch is
        // rolled back as a whole.
        c.execute(QStringLiteral(
            "CREATE TRIGGER poison BEFORE INSERT ON settings WHEN NEW.key = 'poison' "
            "BEGIN SELECT RAISE(ABORT, 'poisoned'); END"));
    });
    QVERIFY_THROWS_EXCEPTION(std::exception,
        wait(m_settings->setValues(
            { { QStringLiteral("a"), 1 }, { QStringLiteral("poison"), 2 } })));
    QCOMPARE(wait(m_settings->getAllSettings()).size(), 0);

    // The trigger is still there but ignores these keys. The second batch shows that the failed
    // one left the database usable.
    wait(m_settings->setValues(
        { { QStringLiteral("a"), 1 }, { QStringLiteral("b"), QStringLiteral("x") } }));
    QCOMPARE(wait(m_settings->getAllSettings()).size(), 2);
}

QTEST_GUILESS_MAIN(TestSettingsDao)
#include "tst_settingsdao.moc"
