#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The app as a user starts it twice: the second start hands its card to the window already
// open and ends, and the card is in the library once.
class TestSecondStart : public QObject {
    Q_OBJECT

private slots:
    void handsTheCardToTheRunningApp();

private:
    QProcessEnvironment environment() const;
    QStringList characterLines();

    QTemporaryDir m_home;
};

QProcessEnvironment TestSecondStart::environment() const
{
    // A user of their own: the library under HOME/Documents, the lock and socket in the
    // runtime folder. The session bus (the secret store) is the run's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QStringList TestSecondStart::characterLines()
{
    QProcess cli;
    cli.setProcessEnvironment(environment());
    cli.start(QStringLiteral(LOOMWELL_CLI),
        { QStringLiteral("--db"), m_home.filePath(QStringLiteral("Documents/loomwell.db")),
            QStringLiteral("list"), QStringLiteral("characters") });
    if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(cli.readAllStandardOutput())
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("Wren Ashdown")))
            lines.append(line);
    }
    return lines;
}

void TestSecondStart::handsTheCardToTheRunningApp()
{
    QDir(m_home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString card = m_home.filePath(QStringLiteral("Downloads/wren.json"));
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));
    {
        QFile file(card);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"spec":"chara_card_v2","spec_version":"2.0","data":{"name":"Wren Ashdown",
            "description":"A ferrywoman.","first_mes":"Mind the gap."}})");
    }

    QProcess first;
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(LOOMWELL_APP), {});
    QVERIFY(first.waitForStarted());
    // Ready once its socket is there.
    QDir runtime(m_home.filePath(QStringLiteral("runtime")));
    QTRY_VERIFY_WITH_TIMEOUT(
        !runtime.entryList({ QStringLiteral("loomwell-*.socket") }, QDir::System).isEmpty(), 60000);

    // Started from the card's folder with a relative name, as a file manager may.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setWorkingDirectory(m_home.filePath(QStringLiteral("Downloads")));
    second.start(QStringLiteral(LOOMWELL_APP), { QStringLiteral("wren.json") });
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    QTRY_COMPARE_WITH_TIMEOUT(characterLines().size(), 1, 30000);
    // Nothing else comes in later (the second start imported nothing itself).
    QTest::qWait(1000);
    QCOMPARE(characterLines().size(), 1);

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
}

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
