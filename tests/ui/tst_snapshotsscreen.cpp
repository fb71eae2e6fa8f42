// The snapshots screen in the running app: a snapshot taken by hand, the library changed, and
// the snapshot, the oldest of ten, restored after the confirmation, with the app started again
// on the restored library in the same process.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/statement.h"
#include "data/snapshots/snapshotstore.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Takes one library through a snapshot, a later change and a restore, all through the screen's own
// controls, with the database written and read directly on the side. Restoring replaces the
// application's window and database within the process, so objects fetched before it are not used
// after it, except for a guarded pointer that tells when the old window is gone.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

class TestSnapshotsScreen : public QObject {
    Q_OBJECT

private slots:
    void restoresInTheRunningApp();

private:
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    void click(const QString& name) { clickNamed(m_app->window(), m_app->window(), name); }
    QStringList characters() const;
    void exec(const QString& sql);

    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
};

QStringList TestSnapshotsScreen::characters() const
{
    // The body is handed to the database, which runs it with a connection, and the calling test
    // blocks until the names are back. The order by id makes the list comparable as a whole.
    auto body = [](Connection& connection) {
        QStringList names;
        Statement statement
            = connection.prepare(QStringLiteral("SELECT name FROM characters ORDER BY id"));
        while (statement.step())
            names.append(statement.text(0));
        return names;
    };
    return BlockingWait::wait(m_app->context().database().run(body));
}

void TestSnapshotsScreen::exec(const QString& sql)
{
    // The statement is captured by value, so the body owns its text however late it runs.
    auto body = [sql](Connection& connection) { connection.execute(sql); };
    BlockingWait::wait(m_app->context().database().run(body));
}

void TestSnapshotsScreen::restoresInTheRunningApp()
{
    // What a snapshot killed half-way left: gone once the app starts.
    const QDir snapshots(m_home.filePath(QStringLiteral("snapshots")));
    QVERIFY(snapshots.mkpath(QStringLiteral("2026-12-01T00-00-00Z-aaaaaa")));
    QFile(snapshots.filePath(QStringLiteral("2026-12-01T00-00-00Z-aaaaaa/loomwell.db")))
        .open(QIODevice::WriteOnly);
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(OnboardedStart::start(*m_app));
    QCOMPARE(snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList {});
    exec(QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                        "VALUES ('Maren', 0, 0)"));

    m_app->navigation().push(QStringLiteral("/settings/snapshots"));
    QTRY_VERIFY(currentScreen(m_app->window())
        && currentScreen(m_app->window())->objectName() == QLatin1String("snapshotsScreen"));
    QTest::qWait(400); // the page's entrance
    QObject* screen = currentScreen(m_app->window());
    QObject* model = screen->property("viewModel").value<QObject*>();
    const QVariantList before = model->property("snapshots").toList();
    click(QStringLiteral("takeSnapshot"));
    QTRY_COMPARE(model->property("snapshots").toList().size(), before.size() + 1);
    const QVariantMap taken = model->property("snapshots").toList().first().toMap();
    QCOMPARE(taken.value(QStringLiteral("characters")).toInt(), 1);

    exec(QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                        "VALUES ('Stray', 0, 0)"));
    // Nine more in the same week: the copy before the restore is one more than retention keeps.
    AppDatabase& database = m_app->context().database();
    for (int i = 0; i < 9; ++i)
        BlockingWait::wait(
            SnapshotStore(database.path()).takeOn(database, QStringLiteral("Daily")));
    QTest::qWait(400);
    const QPointer<QQuickWindow> oldWindow = m_app->window();
    QObject* row = findByName(
        screen, QStringLiteral("snapshot_") + taken.value(QStringLiteral("snapshotId")).toString());
    QVERIFY(row);
    clickNamed(m_app->window(), row, QStringLiteral("restoreSnapshot"));
    QTRY_VERIFY(find(QStringLiteral("dialogDelete")));
    click(QStringLiteral("dialogDelete"));

    // A new window on the restored library; the library before it is a snapshot of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!oldWindow && m_app->window(), 20000);
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
    QCOMPARE(characters(), QStringList { QStringLiteral("Maren") });
    QTRY_VERIFY(
        snapshots.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() == before.size() + 11);
    // Done: the next start must not restore it once more over what the user does meanwhile.
    QVERIFY(!snapshots.exists(QStringLiteral("restore-pending")));
    m_app.reset();
}

QTEST_MAIN(TestSnapshotsScreen)
#include "tst_snapshotsscreen.moc"
