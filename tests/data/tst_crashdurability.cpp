// Kills a process that is busy writing settings through the app's database stack, again and
// again on the same file, and checks after every kill that the file is intact and holds every
// write the process had seen committed, with batches all or nothing.

#include "crashpayload.h"
#include "data/database/connection.h"
#include "data/database/daos/settingsdao.h"

#include <QDeadlineTimer>
#include <QFileInfo>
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

QTEST_GUILESS_MAIN(TestCrashDurability)
#include "tst_crashdurability.moc"
