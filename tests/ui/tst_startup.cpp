/*
 * Starts the whole app on prepared directories and checks what is true at its first frame and
 * after it is gone. Tests that need a saved theme or a damaged file write it first, in a block
 * that closes it again before the app opens the same path. startAndWatchFirstFrame() then starts
 * the app, handles events until a frame is shown and returns what the window and the database file
 * held at that moment. The teardown tests keep the app in an inner block, so that its destructor
 * has finished before the final checks.
 */
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/settingsdao.h"
#include "ui/loomwellapplication.h"

#include <QCryptographicHash>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

// What the database file holds at the moment of the first frame.
struct FirstFrame {
    // The -1 values mean not read. They differ from what an empty database would give, which is 0
    // for both the version and the number of tables.
    bool seen = false;
    int userVersion = -1;
    int tables = -1;
    QColor windowColor;
};

// Returns with seen still false if the app does not start or shows no frame within ten seconds, so
// callers check seen before the other fields.
FirstFrame startAndWatchFirstFrame(LoomwellApplication& app)
{
    FirstFrame first;
    if (!app.start())
        return first;
    QQuickWindow* window = app.window();
    // Connected with the window as context, so it runs in the window's thread even where the
    // render loop emits the signal from a thread of its own.
    const auto onFrame = [&first, &app, window] {
        if (first.seen)
            return;
        // Set before the database is read, so a file that cannot be read still ends the wait and
        // the window colour is still reported.
        first.seen = true;
        first.windowColor = window->color();
        // A connection of its own, apart from the app's, sees just what has been committed to the
        // file and nothing the app still holds back.
        Connection reader(app.databasePath());
        // For a broken database the read throws. The exception must not travel on through Qt's
        // event handling, so it ends here and the fields keep their -1.
        try {
            reader.ensureOpen();
            first.userVersion = reader.selectValue(QStringLiteral("PRAGMA user_version")).toInt();
            first.tables
                = reader
                      .selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                                  "'table' AND name NOT LIKE 'sqlite_%'"))
                      .toInt();
        } catch (...) {
        }
    };
    // Only while `first` lives: a later frame must not write into it.
    const auto watching = QObject::connect(window, &QQuickWindow::frameSwapped, window, onFrame);
    (void)QTest::qWaitFor([&first] { return first.seen; }, 10000);
    QObject::disconnect(watching);
    return first;
}

// Empty if the file cannot be opened, which differs from the 32 bytes a file without content would
// give.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void createsTheDatabaseBeforeTheFirstFrame();
    void appliesTheSavedThemeBeforeTheFirstFrame_data();
    void appliesTheSavedThemeBeforeTheFirstFrame();
    void showsABrokenDatabaseWithoutTouchingIt();
    void closingTheAppClosesTheDatabase();
    void closingTheAppRunsNoEvents();
    void closingTheAppIsSafeInEveryTheme_data();
    void closingTheAppIsSafeInEveryTheme();
};

void TestStartup::createsTheDatabaseBeforeTheFirstFrame()
{
    QTemporaryDir home;
    const QString documents = home.filePath(QStringLiteral("Documents")); // not there yet
    LoomwellApplication app(documents);
    const FirstFrame first = startAndWatchFirstFrame(app);
    QVERIFY(first.seen);
    QCOMPARE(app.databasePath(), documents + QStringLiteral("/loomwell.db"));
    // Both numbers belong to the current schema: raising its version or adding a table means
    // changing them here. The count leaves out the tables SQLite keeps for itself.
    QCOMPARE(first.userVersion, 6);
    QCOMPARE(first.tables, 15);
    QVERIFY(app.window()->findChild<QQuickItem*>(QStringLiteral("loomwellApp")));
    QCOMPARE(app.window()->width() < app.window()->height(), true); // portrait
}

void TestStartup::appliesTheSavedThemeBeforeTheFirstFrame_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("background");
    // The colours are written out instead of taken from the theme table, so a wrong entry in that
    // table is noticed too.
    QTest::newRow("hanami") << QJsonValue(QStringLiteral("hanami")) << "hanami"
                            << QColor(0x1A, 0x15, 0x20);
    QTest::newRow("neon circuit") << QJsonValue(QStringLiteral("neonCircuit")) << "neonCircuit"
                                  << QColor(0x0A, 0x0E, 0x17);
    // Names are matched with their case: Hanami is not hanami and falls back to the standard
    // theme, as does the number in the next row.
    QTest::newRow("unknown name") << QJsonValue(QStringLiteral("Hanami")) << "standard"
                                  << QColor(0x1A, 0x14, 0x10);
    QTest::newRow("not a text") << QJsonValue(42) << "standard" << QColor(0x1A, 0x14, 0x10);
}

void TestStartup::appliesTheSavedThemeBeforeTheFirstFrame()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, theme);
    QFETCH(QColor, background);
    QTemporaryDir documents;
    {
        // The block ends with the database closed and the value stored, before the app opens the
        // same file.
        AppDatabase database(documents.filePath(QStringLiteral("loomwell.db")));
        SettingsDao settings(database);
        BlockingWait::wait(settings.setValue(QStringLiteral("theme_id"), stored));
    }
    LoomwellApplication app(documents.path());
    const FirstFrame first = startAndWatchFirstFrame(app);
    QVERIFY(first.seen);
    QCOMPARE(app.theme().themeId(), theme);
    QCOMPARE(first.windowColor, background);
}

void TestStartup::showsABrokenDatabaseWithoutTouchingIt()
{
    QTemporaryDir documents;
    const QString path = documents.filePath(QStringLiteral("loomwell.db"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 15 bytes a hundred times make 1500, more than SQLite's header of 100 bytes and without
        // its signature. An empty file would not do, as SQLite takes that for a new database.
        file.write(QByteArray("not a database\n").repeated(100));
    }
    const QByteArray before = hashOf(path);
    LoomwellApplication app(documents.path());
    const FirstFrame first = startAndWatchFirstFrame(app);
    QVERIFY(first.seen);
    QQuickItem* screen
        = app.window()->findChild<QQuickItem*>(QStringLiteral("databaseErrorScreen"));
    QVERIFY(screen);
    QVERIFY(!app.window()->findChild<QQuickItem*>(QStringLiteral("loomwellApp")));
    QObject* pathText = screen->findChild<QObject*>(QStringLiteral("databasePath"));
    QVERIFY(pathText);
    QCOMPARE(pathText->property("text").toString(), path);
    QObject* problem = screen->findChild<QObject*>(QStringLiteral("databaseProblem"));
    // One message for both causes, because an encrypted file lacks the readable signature just as
    // this one does.
    QCOMPARE(problem->property("text").toString(),
        QStringLiteral("The file is not a Loomwell database, or it is encrypted."));
    // Covers the app's attempt to open the file as well as the read made at the first frame.
    QCOMPARE(hashOf(path), before);

    // Moving the broken file aside and trying again opens a new database.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".broken")));
    // The retry happens in the running app: the main view has to replace the error screen without
    // another start.
    app.bridge().retryOpeningDatabase();
    QTRY_VERIFY(app.window()->findChild<QQuickItem*>(QStringLiteral("loomwellApp")));
    QVERIFY(QFile::exists(path));
}

void TestStartup::closingTheAppClosesTheDatabase()
{
    QTemporaryDir documents;
    const QString path = documents.filePath(QStringLiteral("loomwell.db"));
    {
        LoomwellApplication app(documents.path());
        QVERIFY(startAndWatchFirstFrame(app).seen);
        // Shows that the log exists while the app runs; without this, its absence afterwards would
        // prove nothing.
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    }
    // The last connection checkpoints the write-ahead log into the file and removes it.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

// An event handled while the app is half taken down reaches objects already gone, so teardown
// never runs the event loop; what must be written is handed over before it begins.
void TestStartup::closingTheAppRunsNoEvents()
{
    QTemporaryDir documents;
    // Declared outside the block so that it outlives the app. Were it destroyed with the app, its
    // timer would be dropped and the test would pass for the wrong reason.
    QObject bystander;
    bool ran = false;
    {
        LoomwellApplication app(documents.path());
        QVERIFY(startAndWatchFirstFrame(app).seen);
        // Due at once, so a single pass of the event loop during the app's destruction would run
        // it and set ran.
        QTimer::singleShot(0, &bystander, [&ran] { ran = true; });
    }
    QVERIFY(!ran);
}

// Each theme draws its own pieces (backgrounds, page transitions) into the window; taking any of
// them down after the window must not reach into what is left of it.
void TestStartup::closingTheAppIsSafeInEveryTheme_data()
{
    QTest::addColumn<QString>("theme");
    // The names are listed by hand, so a new theme has to be added here to be covered.
    for (const char* theme : { "standard", "hanami", "neonCircuit", "crimsonNoir", "emberSanctum",
             "forestShadow", "midnightEmber", "astralGrimoire" })
        QTest::newRow(theme) << QString::fromLatin1(theme);
}

void TestStartup::closingTheAppIsSafeInEveryTheme()
{
    QFETCH(QString, theme);
    QTemporaryDir documents;
    {
        AppDatabase database(documents.filePath(QStringLiteral("loomwell.db")));
        SettingsDao settings(database);
        BlockingWait::wait(settings.setValue(QStringLiteral("theme_id"), theme));
    }
    {
        LoomwellApplication app(documents.path());
        QVERIFY(startAndWatchFirstFrame(app).seen);
        // An unknown name would quietly fall back to the standard theme; this makes sure the row
        // tests the theme it is named after.
        QCOMPARE(app.theme().themeId(), theme);
        // The window is closed first and the app destroyed at the end of the block, the order in
        // which a user's closing takes them down.
        app.window()->close();
    }
    // Reaching this line is the test: a fault would have ended the program above.
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
