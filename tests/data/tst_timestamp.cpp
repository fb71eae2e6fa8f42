/*
 * Checks the conversion between QDateTime and the text form of time stamps in both directions.
 * Encoding must give one UTC text with milliseconds for an instant, whatever zone it was written
 * in, and those texts must sort like the instants. Decoding must accept several spellings, report
 * the right instant and time spec, and answer with an invalid QDateTime for text that is no time
 * stamp.
 */
#include "data/database/timestamp.h"

#include <QTest>
#include <QTimeZone>

class TestTimestamp : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void textOrderIsTimeOrder();
    void decode_data();
    void decode();
    void localTimeRoundTrip();
};

void TestTimestamp::encode_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QDate date(2025, 3, 1);
    const QString utc = QStringLiteral("2025-03-01T17:04:05.123Z");
    QTest::newRow("utc") << QDateTime(date, QTime(17, 4, 5, 123), Qt::UTC) << utc;
    QTest::newRow("utc time zone")
        << QDateTime(date, QTime(17, 4, 5, 123), QTimeZone::utc()) << utc;
    // 18:04:05 at +01:00 is 17:04:05 in UTC, the same instant as the rows above.
    QTest::newRow("plus one hour") << QDateTime(date, QTime(18, 4, 5, 123), QTimeZone(3600)) << utc;
    // The offset is negative, so it is added on the way to UTC: 11:34 plus 5:30 is 17:04.
    QTest::newRow("minus five thirty")
        << QDateTime(date, QTime(11, 34, 5, 123), QTimeZone(-(5 * 3600 + 30 * 60))) << utc;
    // Offsets of seconds (local mean time of old dates) are no problem in UTC.
    QTest::newRow("offset of seconds")
        << QDateTime(date, QTime(17, 23, 37, 123), QTimeZone(1172)) << utc;
    // Going back an hour from 00:30 crosses into February. The zero milliseconds are written out,
    // as texts of unequal length would not sort by time.
    QTest::newRow("previous day in utc")
        << QDateTime(date, QTime(0, 30), QTimeZone(3600)) << "2025-02-28T23:30:00.000Z";
}

void TestTimestamp::encode()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(Timestamp::encode(time), text);
}

void TestTimestamp::textOrderIsTimeOrder()
{
    // Written in different zones, across a daylight-saving change and a day boundary: the
    // texts must sort exactly like the instants.
    QList<QDateTime> times {
        QDateTime(QDate(2025, 3, 30), QTime(1, 59), QTimeZone("Europe/Berlin")),
        QDateTime(QDate(2025, 3, 30), QTime(3, 1), QTimeZone("Europe/Berlin")),
        QDateTime(QDate(2025, 3, 30), QTime(10, 0), QTimeZone("Asia/Tokyo")),
        QDateTime(QDate(2025, 3, 29), QTime(22, 0), QTimeZone("America/New_York")),
        QDateTime(QDate(2025, 3, 30), QTime(0, 0, 0, 1), Qt::UTC),
        QDateTime::currentDateTime(),
    };
    QStringList texts;
    for (const QDateTime& time : times)
        texts << Timestamp::encode(time);
    // Instants and texts are sorted separately and then compared in pairs. In UTC the fixed times
    // are 00:00:00.001, 00:59 and 01:01 (Berlin), 01:00 (Tokyo) and 02:00 (New York) on 30 March,
    // so sorting by wall clock would give a different order.
    std::sort(times.begin(), times.end());
    QStringList sortedTexts = texts;
    sortedTexts.sort();
    for (int i = 0; i < times.size(); ++i)
        QCOMPARE(Timestamp::decode(sortedTexts.at(i)), times.at(i));
}

void TestTimestamp::decode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("instant"); // invalid: not a time stamp
    // Not looked at for rows with an invalid instant, which is why those simply say 0.
    QTest::addColumn<int>("spec");
    const QDateTime reference(QDate(2025, 3, 1), QTime(17, 4, 5, 123), Qt::UTC);
    // This form has no fraction, so the expected instant lies 123 ms before the reference. With no
    // zone given it counts as UTC.
    QTest::newRow("sqlite default")
        << "2025-03-01 17:04:05" << reference.addMSecs(-123) << int(Qt::UTC);
    QTest::newRow("utc") << "2025-03-01T17:04:05.123Z" << reference << int(Qt::UTC);
    QTest::newRow("utc without zone letter")
        << "2025-03-01T17:04:05.123" << reference << int(Qt::UTC);
    // Digits past the milliseconds are dropped: .123456 becomes .123.
    QTest::newRow("microseconds") << "2025-03-01T17:04:05.123456Z" << reference << int(Qt::UTC);
    // Text with an offset comes back as local time, but the instant doesn't depend on the
    // machine's zone: 18:04 at +01:00 is 17:04 UTC.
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
    // Well formed, but February has no 30th; it must not roll over into March.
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
    // Checked apart from the instant, because the milliseconds since the epoch say nothing about
    // the time spec.
    QCOMPARE(int(decoded.timeSpec()), spec);
}

void TestTimestamp::localTimeRoundTrip()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime back = Timestamp::decode(Timestamp::encode(now));
    QCOMPARE(back, now); // the same instant
    QCOMPARE(back.timeSpec(), Qt::UTC);
    // Going back to local time must give the wall clock reading that was encoded.
    QCOMPARE(back.toLocalTime().time(), now.time());
}

QTEST_GUILESS_MAIN(TestTimestamp)
#include "tst_timestamp.moc"
