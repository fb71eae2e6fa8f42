#include "core/errors/invaliddataexception.h"
#include "data/database/timestamp.h"

#include <QTest>
#include <QTimeZone>

class TestTimestamp : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void offsetThatIsNotWholeMinutes();
    void decode_data();
    void decode();
    void localTimeRoundTrip();
};

void TestTimestamp::encode_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QDate date(2025, 3, 1);
    QTest::newRow("utc") << QDateTime(date, QTime(17, 4, 5, 123), Qt::UTC)
                         << "2025-03-01T17:04:05.123Z";
    QTest::newRow("utc time zone")
        << QDateTime(date, QTime(17, 4, 5), QTimeZone::utc()) << "2025-03-01T17:04:05.000Z";
    QTest::newRow("plus one hour") << QDateTime(date, QTime(18, 4, 5, 123), QTimeZone(3600))
                                   << "2025-03-01T18:04:05.123 +01:00";
    QTest::newRow("minus five thirty")
        << QDateTime(date, QTime(11, 34, 5, 7), QTimeZone(-(5 * 3600 + 30 * 60)))
        << "2025-03-01T11:34:05.007 -05:30";
    QTest::newRow("zero offset, not utc") << QDateTime(date, QTime(0, 0),
        QTimeZone("Europe/London")) << "2025-03-01T00:00:00.000 +00:00";
}

void TestTimestamp::encode()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(Timestamp::encode(time), text);
}

void TestTimestamp::offsetThatIsNotWholeMinutes()
{
    // Local mean time of old dates can be seconds off a whole minute.
    const QDateTime time(QDate(1900, 1, 1), QTime(12, 0), QTimeZone(1172));
    try {
        Timestamp::encode(time);
        QFAIL("an offset of seconds was written");
    } catch (const InvalidDataException& error) {
        QCOMPARE(error.message(),
            QStringLiteral("Cannot be mapped to SQL: Invalid UTC offset +00:19:32"));
    }
}

void TestTimestamp::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("instant"); // invalid: not a time stamp
    QTest::addColumn<int>("spec");
    const QDateTime reference(QDate(2025, 3, 1), QTime(17, 4, 5, 123), Qt::UTC);
    QTest::newRow("sqlite default")
        << "2025-03-01 17:04:05" << reference.addMSecs(-123) << int(Qt::UTC);
    QTest::newRow("utc") << "2025-03-01T17:04:05.123Z" << reference << int(Qt::UTC);
    QTest::newRow("utc without zone letter")
        << "2025-03-01T17:04:05.123" << reference << int(Qt::UTC);
    QTest::newRow("microseconds") << "2025-03-01T17:04:05.123456Z" << reference << int(Qt::UTC);
    QTest::newRow("local with offset")
        << "2025-03-01T18:04:05.123 +01:00" << reference << int(Qt::LocalTime);
    QTest::newRow("offset without colon")
        << "2025-03-01T18:04:05.123+0100" << reference << int(Qt::LocalTime);
    QTest::newRow("negative offset")
        << "2025-03-01T11:34:05.123 -05:30" << reference << int(Qt::LocalTime);
    QTest::newRow("hour-only offset")
        << "2025-03-01T19:04:05.123 +02" << reference << int(Qt::LocalTime);
    QTest::newRow("garbage") << "yesterday" << QDateTime() << 0;
    QTest::newRow("empty") << "" << QDateTime() << 0;
    QTest::newRow("impossible date") << "2025-02-30 10:00:00" << QDateTime() << 0;
}

void TestTimestamp::decode()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, instant);
    QFETCH(int, spec);
    const QDateTime decoded = Timestamp::decode(text);
    if (!instant.isValid()) {
        QVERIFY(!decoded.isValid());
        return;
    }
    QCOMPARE(decoded.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    QCOMPARE(int(decoded.timeSpec()), spec);
}

void TestTimestamp::localTimeRoundTrip()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = Timestamp::encode(now);
    QVERIFY2(text.contains(QLatin1Char(' ')), qPrintable(text));
    const QDateTime back = Timestamp::decode(text);
    QCOMPARE(back, now);
    QCOMPARE(back.timeSpec(), Qt::LocalTime);
    // Texts of one form order like the instants they hold.
    QVERIFY(Timestamp::encode(now) < Timestamp::encode(now.addMSecs(1)));
}

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
