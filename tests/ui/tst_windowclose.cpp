// Ending the app while a screen holds typed text: closing the window, or a logout's SIGTERM,
// leaves the screen as its back arrow would, so the text is stored first; an editor with
// unsaved changes asks before the window goes. Run on the real app and its database, the
// signals sent for real: to this process, and to the app started as a user starts it.
#include "../app/failingsecurestorage.h"
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "domain/entities/settingkeys.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

// What a library stores under `key`, read from its file once the app is gone.
std::optional<QString> storedSetting(const QString& documents, const char* key)
{
    // Opens a connection of its own to the library file and blocks on each step, so the result is
    // in hand on return. An empty optional means the key has no stored value, which the signal
    // test relies on before it starts the app.
    AppDatabase database(LoomwellApplication::databasePathIn(documents));
    BlockingWait::wait(database.open());
    SettingsDao settings(database);
    const auto value = BlockingWait::wait(settings.getString(QString::fromLatin1(key)));
    // Closed before returning because the signal test takes the "-wal" file as the sign that the
    // started app is up. SQLite removes that file when the last connection closes; one left open
    // here could keep it there and end that wait too early.
    database.close();
    return value;
}

} // namespace

// The class has no members and each test makes its own temporary folder, so no test depends on
// what another stored.
class TestWindowClose : public QObject {
    Q_OBJECT

private slots:
    void endingKeepsTypedText_data();
    void endingKeepsTypedText();
    void closingWithNothingToSaveClosesAtOnce();
    void anUnreadKeyIsNeverSavedOnTheWayOut();
    void closingAsksBeforeDiscardingChanges();
    void aSignalEndsTheRunningAppAsAQuit_data();
    void aSignalEndsTheRunningAppAsAQuit();
};

void TestWindowClose::endingKeepsTypedText_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("bySignal");

    // One row per text field: the route to open, the object name of the field on that screen, and
    // the setting its text must end up in. Two fields can share a route, as the summary model and
    // prompt do, and are still tested in separate runs.
    const struct {
        const char* name;
        const char* location;
        const char* field;
        const char* key;
    } screens[] = {
        { "API model", "/settings/api", "modelField", SettingKeys::apiModel },
        { "summary model", "/settings/summary", "summaryModelField", SettingKeys::summaryModel },
        { "summary prompt", "/settings/summary", "summaryPromptField", SettingKeys::summaryPrompt },
        { "ghostwriting model", "/settings/ghostwriting", "ghostwritingModelField",
            SettingKeys::ghostwritingModel },
        { "ghostwriting prompt", "/settings/ghostwriting", "ghostwritingPromptField",
            SettingKeys::ghostwritingPrompt },
    };
    for (const auto& screen : screens) {
        // Each field is left both ways, so the 5 entries give 10 rows, with names such as "API
        // model, SIGTERM".
        for (const bool bySignal : { false, true }) {
            QTest::addRow("%s, %s", screen.name, bySignal ? "SIGTERM" : "window closed")
                << QString::fromLatin1(screen.location) << QString::fromLatin1(screen.field)
                << QByteArray(screen.key) << bySignal;
        }
    }
}

void TestWindowClose::endingKeepsTypedText()
{
    QFETCH(QString, location);
    QFETCH(QString, field);
    QFETCH(QByteArray, key);
    QFETCH(bool, bySignal);

    // Declared outside the block below so that the folder outlives the app and can still be read
    // afterwards.
    QTemporaryDir documents;
    const QString typed = QStringLiteral("typed before leaving");
    {
        // The inner block destroys the app before the setting is read, so the check sees what
        // reached the file and not what the app still held in memory.
        LoomwellApplication app(documents.path());
        QVERIFY(OnboardedStart::start(app, location));
        QQuickWindow* window = app.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject* input = nullptr;
        // The assignment sits inside the condition so that the lookup is repeated until the screen
        // has loaded its field. The visible check is reached only once the pointer is set.
        QTRY_VERIFY((input = findByName(currentScreen(window), field))
            && input->property("visible").toBool());
        QTest::qWait(400);
        commitText(input, typed);
        QTRY_COMPARE(input->property("text").toString(), typed);

        // The signal goes to the test process itself, where the app is running. Its default action
        // would end the whole test run, so the app must have its handler in place by now; the
        // comparison only proves that the signal was sent.
        if (bySignal)
            QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        else
            window->close();
        // Polled, since on the signal path nothing here calls close(): the event loop has to run
        // before the window can go.
        QTRY_VERIFY(!window->isVisible());
    }
    // Comparing optionals makes a setting that was never stored fail just as a wrong text does.
    QCOMPARE(storedSetting(documents.path(), key.constData()), std::optional(typed));
}

void TestWindowClose::closingWithNothingToSaveClosesAtOnce()
{
    QTemporaryDir documents;
    LoomwellApplication app(documents.path());
    QVERIFY(OnboardedStart::start(app));
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    app.window()->close();
    // Checked once and not polled: with nothing to store, the window must be hidden by the time
    // close() returns.
    QVERIFY(!app.window()->isVisible());
}

void TestWindowClose::anUnreadKeyIsNeverSavedOnTheWayOut()
{
    QTemporaryDir documents;
    LoomwellApplication app(documents.path());
    auto storage = std::make_unique<FailingSecureStorage>();
    // Taken before the move, because the test still needs the call count once the platform owns
    // the storage. The pointer does not own it.
    FailingSecureStorage* refusing = storage.get();
    AppContext::Platform platform;
    platform.secureStorage = std::move(storage);
    // The failing storage has to be in place before the start, which opens the API screen and
    // makes the first counted call.
    app.setPlatform(std::move(platform));
    QVERIFY(OnboardedStart::start(app, QStringLiteral("/settings/api")));
    QQuickWindow* window = app.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The screen says it could not load, with a retry that reads again; no form to save.
    QTRY_VERIFY(findByName(currentScreen(window), QStringLiteral("apiRetry")));
    QTest::qWait(400);
    clickNamed(window, currentScreen(window), QStringLiteral("apiRetry"));
    // One call from opening the screen and one from the retry make 2.
    QTRY_COMPARE(refusing->calls(), 2);
    // The form's field exists even when loading failed, so the test looks at its visibility and
    // not for its absence.
    QVERIFY(!findByName(currentScreen(window), QStringLiteral("modelField"))
                 ->property("visible")
                 .toBool());
    window->close();
    QTRY_VERIFY(!window->isVisible());
    // Still the 2 from before the close: a further counted call on the way out would make it 3.
    QCOMPARE(refusing->calls(), 2);
}

void TestWindowClose::closingAsksBeforeDiscardingChanges()
{
    QTemporaryDir documents;
    LoomwellApplication app(documents.path());
    QVERIFY(OnboardedStart::start(app, QStringLiteral("/gallery/edit")));
    QQuickWindow* window = app.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QObject* name = nullptr;
    QTRY_VERIFY((name = findByName(currentScreen(window), QStringLiteral("field_name")))
        && name->property("visible").toBool());
    QTest::qWait(400);
    commitText(name, QStringLiteral("Unsaved Wren"));

    // Staying keeps the window and what was typed.
    window->close();
    // The dialog is looked up without waiting, so it must already exist when close() returns. The
    // same object serves both questions in this test.
    QObject* dialog = findByName(window, QStringLiteral("confirmDialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(findByName(dialog, QStringLiteral("dialogTitle"))->property("text").toString(),
        QStringLiteral("Discard changes?"));
    clickNamed(window, dialog, QStringLiteral("dialogCancel"));
    // The first question must be gone before the window is closed again, or the wait for "opened"
    // below could be met by the old one.
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QVERIFY(window->isVisible());
    QCOMPARE(name->property("text").toString(), QStringLiteral("Unsaved Wren"));

    // Discarding lets it close.
    window->close();
    QTRY_VERIFY(dialog->property("opened").toBool());
    clickNamed(window, dialog, QStringLiteral("dialogDelete"));
    QTRY_VERIFY(!window->isVisible());
}

void TestWindowClose::aSignalEndsTheRunningAppAsAQuit_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (a logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void TestWindowClose::aSignalEndsTheRunningAppAsAQuit()
{
    QFETCH(int, signalNumber);
    QTemporaryDir home;
    // The started process is told only its home folder, so the library prepared here must lie
    // where the app will look for it: in Documents under that home.
    const QString documents = home.filePath(QStringLiteral("Documents"));
    OnboardedStart::markCompleted(documents);
    // Nothing is stored yet, so a value found at the end can only come from the started app.
    QVERIFY(!storedSetting(documents, SettingKeys::windowGeometry));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    // The XDG base directory rules want the runtime folder open to its owner alone, and Qt checks
    // its permissions.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The rest of the environment is kept, but home, runtime, config and data all point into the
    // temporary folder, which keeps the run away from the user's own files. The offscreen platform
    // lets it run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(LOOMWELL_APP), {});
    QVERIFY(app.waitForStarted());
    // Started once it holds the library open (its log is beside the file); the signal may come
    // while the window still loads.
    const QString log = LoomwellApplication::databasePathIn(documents) + QStringLiteral("-wal");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 60000);

    QCOMPARE(::kill(static_cast<pid_t>(app.processId()), signalNumber), 0);
    QVERIFY(app.waitForFinished(30000));
    // A process killed by the signal's default action would be reported as CrashExit. A normal
    // exit with code 0 shows that the signal was turned into an ordinary quit.
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);
    // It quit as after a close: the window's place was saved on the way out.
    QVERIFY(storedSetting(documents, SettingKeys::windowGeometry));
}

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
