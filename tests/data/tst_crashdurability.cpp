// Kills a process that is busy writing through the app's database stack, again and again on the
// same file, and checks after every kill that the file is intact and holds every write the
// process had seen committed, with batches all or nothing: settings, and character cards that
// bring a large lorebook.

#include "crashpayload.h"
#include "data/database/connection.h"
#include "data/database/daos/settingsdao.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int rounds = 30;
constexpr quint32 seed = 20240611;
// Only a guard against a child that hangs; no test outcome depends on it.
constexpr int startLimitMs = 15000;

// The numbers on the complete lines of `output`; a line cut short by the kill is ignored.
QList<qint64> reportedNumbers(const QByteArray& output, QString* error)
{
    QList<qint64> numbers;
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0)
        return numbers;
    for (const QByteArray& line : output.left(end).split('\n')) {
        bool ok = false;
        numbers.append(line.toLongLong(&ok));
        if (!ok) {
            *error = QStringLiteral("The writer printed an unexpected line: %1")
                         .arg(QString::fromUtf8(line));
            return {};
        }
    }
    return numbers;
}

constexpr int bookEntries = 10000;

// A card whose book is as large as an import allows.
QByteArray cardWithLargeBook()
{
    QJsonArray entries;
    for (int i = 0; i < bookEntries; ++i) {
        entries.append(QJsonObject { { "keys", QJsonArray { QStringLiteral("key%1").arg(i) } },
            { "content", QStringLiteral("Entry %1 of the big book. ").arg(i).repeated(4) } });
    }
    const QJsonObject data { { "name", "Archivist" },
        { "character_book", QJsonObject { { "name", "Archive" }, { "entries", entries } } } };
    return QJsonDocument(QJsonObject { { "spec", "chara_card_v2" }, { "data", data } })
        .toJson(QJsonDocument::Compact);
}

// The integrity check's complaints; empty for a sound file.
QStringList integrityProblems(Connection& connection)
{
    QStringList problems;
    Statement check = connection.prepare(QStringLiteral("PRAGMA integrity_check(20)"));
    while (check.step())
        problems.append(check.text(0));
    problems.removeAll(QStringLiteral("ok"));
    return problems;
}

QString describeExit(QProcess& process)
{
    return QStringLiteral("exit code %1, %2; stderr:\n%3")
        .arg(process.exitCode())
        .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                         : QStringLiteral("exited"))
        .arg(QString::fromLocal8Bit(process.readAllStandardError()));
}

} // namespace

class TestCrashDurability : public QObject {
    Q_OBJECT

private slots:
    void committedWritesSurviveKill();
    void cardLandsWithItsWholeLorebook();
};

void TestCrashDurability::committedWritesSurviveKill()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("loomwell.db"));
    QRandomGenerator random(seed);
    qInfo("Kill delays drawn with seed %u", seed);

    const qint64 first = 1;
    qint64 next = first;
    for (int round = 0; round < rounds; ++round) {
        const int delayMs = int(random.bounded(20, 151));

        QProcess writer;
        writer.setProgram(QStringLiteral(LOOMWELL_CRASHWRITER));
        writer.setArguments({ path, QString::number(next) });
        writer.start();
        QVERIFY2(writer.waitForStarted(startLimitMs),
            qPrintable(QStringLiteral("The writer did not start: %1").arg(writer.errorString())));

        // Let it run a random moment past its first committed write, then pull the plug.
        QDeadlineTimer startDeadline(startLimitMs);
        while (!writer.canReadLine() && writer.state() == QProcess::Running
            && !startDeadline.hasExpired())
            writer.waitForReadyRead(int(startDeadline.remainingTime()));
        QVERIFY2(writer.canReadLine(),
            qPrintable(QStringLiteral("Round %1: the writer reported no write (%2)")
                           .arg(round)
                           .arg(describeExit(writer))));
        QTest::qWait(delayMs);
        QVERIFY2(writer.state() == QProcess::Running,
            qPrintable(QStringLiteral("Round %1: the writer stopped on its own (%2)")
                           .arg(round)
                           .arg(describeExit(writer))));
        writer.kill();
        QVERIFY(writer.waitForFinished(startLimitMs));

        QString error;
        const QList<qint64> reported = reportedNumbers(writer.readAllStandardOutput(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!reported.isEmpty());
        for (qsizetype i = 0; i < reported.size(); ++i)
            QCOMPARE(reported.at(i), next + i);
        const qint64 lastReported = reported.last();

        // The process died holding the file open, so its write-ahead log must still be there.
        QVERIFY2(QFileInfo::exists(path + QStringLiteral("-wal")),
            "No write-ahead log next to the database after the kill");

        {
            Connection connection(path);
            connection.ensureOpen();
            QCOMPARE(connection.selectValue(QStringLiteral("PRAGMA journal_mode")).toString(),
                QStringLiteral("wal"));

            QStringList problems;
            Statement check = connection.prepare(QStringLiteral("PRAGMA integrity_check(20)"));
            while (check.step())
                problems.append(check.text(0));
            QVERIFY2(problems == QStringList { QStringLiteral("ok") },
                qPrintable(QStringLiteral("Round %1: %2").arg(round).arg(problems.join('\n'))));

            const QMap<QString, QJsonValue> stored = SettingsDao::getAllSettings(connection);
            qsizetype expectedCount = 0;
            for (qint64 number = first; number <= lastReported; ++number) {
                const QStringList keys = CrashPayload::keysFor(number);
                for (int part = 0; part < keys.size(); ++part) {
                    const QString& key = keys.at(part);
                    QVERIFY2(stored.contains(key),
                        qPrintable(QStringLiteral("Round %1: the reported write %2 is missing")
                                       .arg(round)
                                       .arg(key)));
                    QVERIFY2(stored.value(key) == CrashPayload::valueFor(number, part),
                        qPrintable(QStringLiteral("Round %1: %2 holds the wrong value")
                                       .arg(round)
                                       .arg(key)));
                }
                expectedCount += keys.size();
            }

            // The write in flight at the kill may or may not have landed, but a batch lands
            // whole, and nothing past it was ever started.
            const QStringList inFlight = CrashPayload::keysFor(lastReported + 1);
            qsizetype landed = 0;
            for (const QString& key : inFlight)
                landed += stored.contains(key) ? 1 : 0;
            QVERIFY2(landed == 0 || landed == inFlight.size(),
                qPrintable(QStringLiteral("Round %1: %2 of the %3 keys of batch %4 were stored")
                               .arg(round)
                               .arg(landed)
                               .arg(inFlight.size())
                               .arg(lastReported + 1)));
            qsizetype crashKeys = 0;
            for (auto it = stored.keyBegin(); it != stored.keyEnd(); ++it)
                crashKeys += it->startsWith(QLatin1String("crash_")) ? 1 : 0;
            QCOMPARE(crashKeys, expectedCount + landed);
        }

        next = lastReported + 1;
    }
    qInfo("%d rounds, %lld committed writes checked", rounds, static_cast<long long>(next - first));
}

// Each import stores the character and its book in one transaction, so a kill leaves both or
// neither: never a character without its book, which an import done again would then double.
void TestCrashDurability::cardLandsWithItsWholeLorebook()
{
    constexpr int cardRounds = 20;
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString path = directory.filePath(QStringLiteral("loomwell.db"));
    const QString card = directory.filePath(QStringLiteral("archivist.json"));
    {
        QFile file(card);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cardWithLargeBook());
    }
    QRandomGenerator random(seed);

    qint64 committed = 0;
    for (int round = 0; round < cardRounds; ++round) {
        QProcess writer;
        writer.setProgram(QStringLiteral(LOOMWELL_CRASHWRITER));
        writer.setArguments({ path, QStringLiteral("--card"), card });
        writer.start();
        QVERIFY(writer.waitForStarted(startLimitMs));
        // Past its first import, so the kill meets one of the following ones at a random point.
        QDeadlineTimer startDeadline(startLimitMs);
        while (!writer.canReadLine() && writer.state() == QProcess::Running
            && !startDeadline.hasExpired())
            writer.waitForReadyRead(int(startDeadline.remainingTime()));
        QVERIFY2(writer.canReadLine(),
            qPrintable(QStringLiteral("Round %1: no import finished (%2)")
                           .arg(round)
                           .arg(describeExit(writer))));
        QTest::qWait(int(random.bounded(0, 400)));
        QVERIFY2(writer.state() == QProcess::Running, qPrintable(describeExit(writer)));
        writer.kill();
        QVERIFY(writer.waitForFinished(startLimitMs));
        QString error;
        const QList<qint64> reported = reportedNumbers(writer.readAllStandardOutput(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        committed += reported.last();

        Connection connection(path);
        connection.ensureOpen();
        const QStringList problems = integrityProblems(connection);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        const qint64 characters
            = connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM characters"))
                  .toLongLong();
        const qint64 withoutBook
            = connection
                  .selectValue(
                      QStringLiteral("SELECT COUNT(*) FROM characters c WHERE (SELECT "
                                     "COUNT(*) FROM lorebooks WHERE character_id = c.id) != 1"))
                  .toLongLong();
        const qint64 partBooks
            = connection
                  .selectValue(
                      QStringLiteral("SELECT COUNT(*) FROM lorebooks l WHERE (SELECT COUNT(*) "
                                     "FROM lorebook_entries WHERE lorebook_id = l.id) != ?"),
                      { bookEntries })
                  .toLongLong();
        QVERIFY2(withoutBook == 0 && partBooks == 0,
            qPrintable(QStringLiteral("Round %1: %2 of %3 characters without their book, %4 "
                                      "books cut short")
                           .arg(round)
                           .arg(withoutBook)
                           .arg(characters)
                           .arg(partBooks)));
        // Every reported import is there; the one in flight at the kill may have landed whole.
        QVERIFY2(characters == committed || characters == committed + 1,
            qPrintable(QStringLiteral("Round %1: %2 characters after %3 reported imports")
                           .arg(round)
                           .arg(characters)
                           .arg(committed)));
        committed = characters;
    }
}

QTEST_GUILESS_MAIN(TestCrashDurability)
#include "tst_crashdurability.moc"
