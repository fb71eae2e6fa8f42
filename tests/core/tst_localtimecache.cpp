#include "core/extensions/localtimecache.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

// The cache must give Qt's own answers wherever it is asked, in zones with daylight saving
// (whole hours, half an hour), odd offsets and none, walking through the transitions as a
// chat's time stamps do.
class TestLocalTimeCache : public QObject {
    Q_OBJECT

private slots:
    void agreesWithQt_data();
    void agreesWithQt();
    void cleanupTestCase();

private:
    QByteArray m_savedZone = qgetenv("TZ");
};

void TestLocalTimeCache::agreesWithQt_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char* zone : { "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
             "Asia/Kathmandu", "America/Sao_Paulo", "UTC" })
        QTest::newRow(zone) << QByteArray(zone);
}

void TestLocalTimeCache::agreesWithQt()
{
    QFETCH(QByteArray, zone);
    qputenv("TZ", zone);
    tzset();
    if (!QTimeZone(zone).isValid())
        QSKIP("zone data not installed");

    // Instants through 2017 to 2026 (Sao Paulo dropped daylight saving in 2019), in steps that
    // land on every time of day, and every ten minutes for a day either side of each transition.
    QList<QDateTime> instants;
    const QDateTime first(QDate(2017, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime last(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC);
    for (QDateTime at = first; at < last; at = at.addSecs(19 * 3600 + 13 * 60 + 7))
        instants.append(at);
    for (const QTimeZone::OffsetData& transition : QTimeZone(zone).transitions(first, last)) {
        const QDateTime at = transition.atUtc.toUTC();
        for (qint64 step = -144; step <= 144; ++step)
            instants.append(at.addSecs(step * 600));
    }

    LocalTimeCache cache;
    const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    for (const QDateTime& at : std::as_const(instants)) {
        const QDateTime expected = at.toLocalTime();
        QCOMPARE(cache.toLocal(at).toString(format), expected.toString(format));
        // Back from the local reading, ambiguous and skipped readings included.
        const QDateTime reading(expected.date(), expected.time(), Qt::LocalTime);
        QCOMPARE(cache.fromLocal(expected.date(), expected.time()).toMSecsSinceEpoch(),
            reading.toMSecsSinceEpoch());
        const QTime skipped = expected.time().addSecs(1800);
        QCOMPARE(cache.fromLocal(expected.date(), skipped).toMSecsSinceEpoch(),
            QDateTime(expected.date(), skipped, Qt::LocalTime).toMSecsSinceEpoch());
    }
}

void TestLocalTimeCache::cleanupTestCase()
{
    if (m_savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_savedZone);
    tzset();
}

QTEST_GUILESS_MAIN(TestLocalTimeCache)
#include "tst_localtimecache.moc"
