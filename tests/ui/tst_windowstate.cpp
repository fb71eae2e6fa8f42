/*
 * Checks how a window placement is turned into text and back, fitted to the screens at hand, and
 * carried from one run of the app to the next. Two table-driven tests call WindowPlacement
 * directly and start no app. The other two start the real app on a temporary library: one runs it
 * twice on the same folder and looks at what the second run restores, the other reads the stored
 * placement while the app still exists.
 */
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"
#include "ui/windowstate.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

// The window opens where and as it was left, on the home tab last shown.
class TestWindowState : public QObject {
    Q_OBJECT

private slots:
    void readsWhatItWrites_data();
    void readsWhatItWrites();
    void fitsTheScreensThereAreNow_data();
    void fitsTheScreensThereAreNow();
    void restoresPlaceSizeAndTab();
    void storesThePlaceAsTheAppEnds_data();
    void storesThePlaceAsTheAppEnds();
};

void TestWindowState::readsWhatItWrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // The text is x, y, width and height, with an optional "maximized" at the end. A negative
    // position is valid, but a width of 0 is not, and an unknown flag rejects the whole text
    // instead of being skipped.
    QTest::newRow("plain") << "100,80,500,700" << true;
    QTest::newRow("maximized") << "-20,0,420,860,maximized" << true;
    QTest::newRow("no area") << "0,0,0,700" << false;
    QTest::newRow("not numbers") << "a,b,c,d" << false;
    QTest::newRow("other flag") << "0,0,400,700,fullscreen" << false;
    QTest::newRow("empty") << "" << false;
}

void TestWindowState::readsWhatItWrites()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto placement = WindowPlacement::decode(text);
    QCOMPARE(placement.has_value(), valid);
    // Valid text must come back character for character. Rejected rows stop here, as there is no
    // placement to encode.
    if (valid)
        QCOMPARE(placement->encode(), text);
}

void TestWindowState::fitsTheScreensThereAreNow_data()
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("fitted");
    QTest::newRow("where it was") << QRect(100, 80, 500, 700) << QList { left, right }
                                  << QRect(100, 80, 500, 700);
    QTest::newRow("on the second screen")
        << QRect(2000, 100, 420, 860) << QList { left, right } << QRect(2000, 100, 420, 860);
    // No part of the saved place is on the remaining screen, so the window is centred at its old
    // size: (1920 - 420) / 2 = 750 and (1080 - 860) / 2 = 110.
    QTest::newRow("second screen unplugged")
        << QRect(2000, 100, 420, 860) << QList { left } << QRect(750, 110, 420, 860);
    // Partly visible, so it is moved only as far as needed: 1920 - 420 = 1500 and 1080 - 860 =
    // 220.
    QTest::newRow("half off the edge moves in")
        << QRect(1700, 500, 420, 860) << QList { left } << QRect(1500, 220, 420, 860);
    QTest::newRow("larger than the screen shrinks")
        << QRect(0, 0, 3000, 2000) << QList { left } << QRect(0, 0, 1920, 1080);
    // The size is raised to the minimum that the test passes to fit(), 360 by 560; the position
    // stays, as the larger window still fits there.
    QTest::newRow("smaller than allowed grows")
        << QRect(10, 10, 100, 100) << QList { left } << QRect(10, 10, 360, 560);
}

void TestWindowState::fitsTheScreensThereAreNow()
{
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, fitted);
    QCOMPARE(WindowPlacement::fit(saved, screens, QSize(360, 560)), fitted);
}

void TestWindowState::restoresPlaceSizeAndTab()
{
    QTemporaryDir documents;
    const QRect place(120, 90, 520, 760);
    {
        // Each run has its own block, so the first app is destroyed before the second opens the
        // same library.
        LoomwellApplication app(documents.path());
        QVERIFY(OnboardedStart::start(app));
        QQuickWindow* window = app.window();
        window->setGeometry(place);
        QTRY_COMPARE(window->geometry(), place);
        app.navigation().setHomeTabIndex(2);
        QTest::qWait(100);
        window->close(); // writes what was not written yet
    }
    {
        LoomwellApplication app(documents.path());
        QVERIFY(OnboardedStart::start(app));
        // The tab must be right as soon as the start returns, while the geometry below is polled
        // because the window system may apply it later.
        QCOMPARE(app.navigation().homeTabIndex(), 2);
        QTRY_COMPARE(app.window()->geometry(), place);
    }
}

void TestWindowState::storesThePlaceAsTheAppEnds_data()
{
    QTest::addColumn<bool>("exit");
    QTest::newRow("window closed") << false;
    QTest::newRow("app ends, window open") << true; // its event loop told to end from outside
}

// The last place is handed to the library at once, while the app is whole, not from its
// teardown and not a moment later when the window would have settled.
void TestWindowState::storesThePlaceAsTheAppEnds()
{
    QFETCH(bool, exit);
    QTemporaryDir documents;
    LoomwellApplication app(documents.path());
    QVERIFY(OnboardedStart::start(app));
    QQuickWindow* window = app.window();
    const QRect place(140, 70, 480, 720);
    // As the user moves and sizes it: the window reports its new frame, then closes at once.
    QSignalSpy moved(window, &QWindow::yChanged);
    // Both spies must exist before setGeometry(), since a spy records only what is emitted after
    // it is made.
    QSignalSpy resized(window, &QWindow::heightChanged);
    window->setGeometry(place);
    QTRY_VERIFY(!moved.isEmpty() && !resized.isEmpty());
    QCOMPARE(window->geometry(), place);
    if (exit) {
        // Queued, because exit() has no effect before the event loop runs. The timer fires once
        // exec() has started, and the window is never closed.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    } else {
        window->close();
    }
    // Read through the app's own settings while it is still alive, so a write made only by its
    // destructor could not pass.
    const auto stored = BlockingWait::wait(
        app.context().settingsDao().getString(QString::fromLatin1(SettingKeys::windowGeometry)));
    // A missing value becomes an empty string and fails against the expected "140,70,480,720".
    QCOMPARE(stored.value_or(QString()), WindowPlacement { place }.encode());
}

QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
