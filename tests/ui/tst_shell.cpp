// The app's frame, run for real: the home tabs, the navigator, theme switching across the whole
// window, and every route drawn in every theme without a single QML warning.
#include "app/appcontext.h"
#include "app/settings/reduceanimationsnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "core/constants/loomwellthemeid.h"
#include "core/router/routetable.h"
#include "core/utils/blockingwait.h"
#include "data/database/daos/settingsdao.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "theme/loomwellthemedata.h"
#include "ui/loomwellapplication.h"
#include "warningcollector.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML module is linked in statically; this line names its plugin class, so the linker keeps it
// and the module's types are there for the engine.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

// The field is chosen by a pointer to member, so one helper serves the whole palette. The number
// is read as ARGB with its alpha byte kept. Expected colours thus come straight from the theme
// table, not from the running theme object that is being checked.
QColor paletteColor(LoomwellThemeId id, quint32 ThemePalette::*field)
{
    return QColor::fromRgba(LoomwellThemeData::fromId(id).palette.*field);
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row, so a test
// starts with a new app in an empty directory and may change settings or the theme without putting
// them back.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabsSwitchAndSurviveNavigation();
    void settingsHubFollowsTheSettingsAndOpensTheirScreens();
    void locationsOpenTheirScreensAndKeepThePageBelow();
    void startsAtAGivenLocation();
    void themeSwitchRestylesTheWholeWindowAndIsSaved();
    void animatedThemesShowTheBackgroundOnlyAtHome();
    void backgroundIsStillWithReducedAnimationsAndPausesWhenInactive();
    void everyRouteRendersInEveryThemeWithoutWarnings();
    void errorTextsReachTheViewsClassified_data();
    void errorTextsReachTheViewsClassified();

private:
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    QObject* currentPage() const;
    void clickItem(const QString& name);
    // A fixed pause for the page animation. Reaching the expected depth() is waited for
    // separately, as the tests do not take it to mean that the page has stopped moving.
    void waitForTransitions() { QTest::qWait(450); }

    // Declared before the app so that, with members destroyed in reverse order, the app goes first
    // and its directory after it. cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<LoomwellApplication> m_app;
};

void TestShell::initTestCase()
{
    // Once for the whole run, before the first app exists. init() then empties the list for each
    // test and cleanup() reads it.
    WarningCollector::install();
}

void TestShell::init()
{
    // The list is shared by the whole process. Emptying it before the app is built makes warnings
    // from construction and start count against this test, and those of the test before it not.
    WarningCollector::warnings().clear();
    m_home = std::make_unique<QTemporaryDir>();
    m_app = std::make_unique<LoomwellApplication>(m_home->path());
    QVERIFY(OnboardedStart::start(*m_app));
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
}

void TestShell::cleanup()
{
    // The app is taken down before the warnings are read, so a QML warning raised during teardown
    // fails the test too. The directory follows, once the app no longer uses the files in it.
    m_app.reset();
    m_home.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

// The page the route host shows at the moment, or null without a host. Ask again after each push
// or pop: the answer is a plain pointer and does not follow the navigation.
QObject* TestShell::currentPage() const
{
    QObject* host = find(QStringLiteral("routeHost"));
    return host ? host->property("currentItem").value<QObject*>() : nullptr;
}

void TestShell::clickItem(const QString& name)
{
    // A failed check in this helper returns from the helper alone; the calling test runs on,
    // already marked as failed.
    auto* item = qobject_cast<QQuickItem*>(find(name));
    QVERIFY2(item, qPrintable(name));
    // The click goes to the window at the item's centre in scene coordinates and takes the normal
    // path of a mouse event. The item must therefore be in view and not covered by another that
    // takes the click.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, centre.toPoint());
}

void TestShell::tabsSwitchAndSurviveNavigation()
{
    Navigation& navigation = m_app->navigation();
    QObject* tabs = find(QStringLiteral("homeTabs"));
    QCOMPARE(tabs->property("currentIndex").toInt(), 0);

    clickItem(QStringLiteral("navTab_Chats"));
    QCOMPARE(navigation.homeTabIndex(), 1);
    QCOMPARE(tabs->property("currentIndex").toInt(), 1);

    // The selected tab again: nothing changes.
    QSignalSpy changes(&navigation, &Navigation::homeTabIndexChanged);
    // The spy was attached after the first switch, so a count of 0 speaks for this second click
    // alone.
    clickItem(QStringLiteral("navTab_Chats"));
    QCOMPARE(changes.count(), 0);

    // The home screen is depth 1, so one page over it makes 2. The tab index must survive both in
    // the navigator and in the tabs item, which are checked separately after the pop.
    navigation.push(QStringLiteral("/settings/api"));
    QTRY_COMPARE(navigation.depth(), 2);
    waitForTransitions();
    navigation.pop();
    QTRY_COMPARE(navigation.depth(), 1);
    QCOMPARE(navigation.homeTabIndex(), 1);
    QCOMPARE(tabs->property("currentIndex").toInt(), 1);
    waitForTransitions();

    // The Settings icon is the outline form until its tab is chosen: far less of it is inked.
    const auto inked = [this] {
        auto* tab = qobject_cast<QQuickItem*>(find(QStringLiteral("navTab_Settings")));
        // The icon's square, between the selection bar above it and the label below it.
        const QPointF top = tab->mapToScene(QPointF(tab->width() / 2, 0));
        // A square of 28 by 28 centred on the tab: with the tab's middle at x 200 it covers 186 to
        // 213, starting 5 below the tab's top edge.
        const QRect box(int(top.x()) - 14, int(top.y()) + 5, 28, 28);
        const QImage shot = m_app->window()->grabWindow().copy(box);
        // The square's corner serves as the background colour, which holds as long as the icon
        // does not reach into that corner.
        const QColor ground = shot.pixelColor(0, 0);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Lightness runs from 0 to 255. A pixel counts when it differs from the ground by
                // more than 40 either way, so the count works for light icons on dark and dark on
                // light, and faint smoothed edges drop out.
                count += qAbs(c.lightness() - ground.lightness()) > 40 ? 1 : 0;
            }
        }
        return count;
    };
    const int outline = inked();
    clickItem(QStringLiteral("navTab_Settings"));
    QCOMPARE(navigation.homeTabIndex(), 2);
    // Time for the tab to take on its selected look before the second grab.
    QTest::qWait(300);
    const int filled = inked();
    // In whole numbers: the outline must ink less than two thirds of what the filled icon does.
    // With 100 pixels for the outline, 151 filled pass (300 < 302) and 150 do not (300 < 300).
    QVERIFY2(
        outline * 3 < filled * 2, qPrintable(QStringLiteral("%1 / %2").arg(outline).arg(filled)));
}

void TestShell::settingsHubFollowsTheSettingsAndOpensTheirScreens()
{
    Navigation& navigation = m_app->navigation();
    clickItem(QStringLiteral("navTab_Settings"));
    QObject* api = nullptr;
    // The lookup is repeated until the entry exists and leaves it in api; the inner parentheses
    // keep the assignment one macro argument that reads as a condition.
    QTRY_VERIFY((api = find(QStringLiteral("settingsApi"))));
    QTRY_COMPARE(api->property("subtitle").toString(), QStringLiteral("Not configured"));

    // The entries show the stored values as they change.
    BlockingWait::wait(m_app->context().settingsNotifier().setApiBaseUrl(
        QStringLiteral("http://127.0.0.1:5001/v1")));
    // The write has finished by now, but the view may take it up later, so the text is polled
    // instead of compared once.
    QTRY_COMPARE(api->property("subtitle").toString(), QStringLiteral("http://127.0.0.1:5001/v1"));

    clickItem(QStringLiteral("settingsApi"));
    QTRY_COMPARE(navigation.depth(), 2);
    QTRY_COMPARE(currentPage()->property("match").toMap().value(QStringLiteral("name")).toString(),
        QStringLiteral("apiSettings"));
    navigation.pop();
    QTRY_COMPARE(navigation.depth(), 1);
    waitForTransitions();
}

void TestShell::locationsOpenTheirScreensAndKeepThePageBelow()
{
    Navigation& navigation = m_app->navigation();
    // A QPointer turns null when its object is destroyed, which is what makes the later checks of
    // home a test of life. A plain pointer would keep its old value.
    QPointer<QObject> home = find(QStringLiteral("homeScreen"));

    struct Case {
        const char* location;
        const char* screen;
    };
    // Identifiers must be positive numbers: 0 and abc both lead to the not-found screen. That
    // screen is still a page of its own, so the depth grows to 2 and the location stays as given.
    // The malformed entryId in the query does not keep the edit screen from opening.
    for (const Case& c : { Case { "/chat/12", "chatScreen" }, Case { "/chat/0", "notFoundScreen" },
             Case { "/chat/abc", "notFoundScreen" },
             Case { "/lorebooks/5/entries/edit?entryId=x", "lorebookEntryEditScreen" } }) {
        navigation.push(QString::fromLatin1(c.location));
        QTRY_COMPARE(navigation.depth(), 2);
        QCOMPARE(navigation.currentLocation(), QString::fromLatin1(c.location));
        QObject* page = currentPage();
        QVERIFY(page);
        QObject* screen = page->property("screenItem").value<QObject*>();
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), QString::fromLatin1(c.screen));
        QVERIFY(home); // the page below stays alive
        waitForTransitions();
        navigation.pop();
        QTRY_COMPARE(navigation.depth(), 1);
    }
    QVERIFY(home);
}

// `loomwell --open /chat/12`: the chat over the home screen, as if the user had opened it.
void TestShell::startsAtAGivenLocation()
{
    // The app from init() has to be gone before another opens the same directory. Assigning alone
    // would build the new one first and destroy the old one after it.
    m_app.reset();
    m_app = std::make_unique<LoomwellApplication>(m_home->path());
    QVERIFY(m_app->start(QStringLiteral("/chat/12")));
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    Navigation& navigation = m_app->navigation();
    // Depth 2, not 1: the home screen was put below the requested page, so the pop further down
    // has somewhere to go.
    QTRY_COMPARE(navigation.depth(), 2);
    QCOMPARE(navigation.currentLocation(), QStringLiteral("/chat/12"));
    QTRY_VERIFY(find(QStringLiteral("chatScreen")));
    waitForTransitions();
    navigation.pop();
    QTRY_COMPARE(navigation.depth(), 1);
    QVERIFY(find(QStringLiteral("homeScreen")));
}

void TestShell::themeSwitchRestylesTheWholeWindowAndIsSaved()
{
    QObject* bar = find(QStringLiteral("bottomNav"));
    QCOMPARE(bar->property("color").value<QColor>(),
        paletteColor(LoomwellThemeId::standard, &ThemePalette::surfaceBg));

    m_app->navigation().push(QStringLiteral("/credits"));
    QTRY_COMPARE(m_app->navigation().depth(), 2);
    m_app->theme().setTheme(QStringLiteral("hanami"));

    // The colours move from the old theme's to the new one's (a short blend, not a jump), and
    // every view follows, the page on top and the home screen below it alike.
    QVERIFY(m_app->theme().colorTransitionRunning());
    // No event has been handled since setTheme(), so the blend is still at its starting point and
    // the window shows the old colour exactly.
    QCOMPARE(m_app->window()->color(),
        paletteColor(LoomwellThemeId::standard, &ThemePalette::scaffoldBg));
    // The new colours are exact only at the end of the blend; comparing earlier would meet a
    // mixture of both themes.
    QTRY_VERIFY(!m_app->theme().colorTransitionRunning());
    QCOMPARE(
        m_app->window()->color(), paletteColor(LoomwellThemeId::hanami, &ThemePalette::scaffoldBg));
    QCOMPARE(bar->property("color").value<QColor>(),
        paletteColor(LoomwellThemeId::hanami, &ThemePalette::surfaceBg));

    SettingsDao& settings = m_app->context().settingsDao();
    // Saving runs on after setTheme() returns, so the stored value is read again until it matches.
    // A missing entry would be an empty optional and not equal.
    QTRY_COMPARE(BlockingWait::wait(settings.getString(QStringLiteral("theme_id"))),
        std::optional<QString>(QStringLiteral("hanami")));

    // The next start shows it from the first frame.
    m_app.reset();
    m_app = std::make_unique<LoomwellApplication>(m_home->path());
    QVERIFY(m_app->start());
    // Read straight after start(), with no waiting in between: a blend from the standard colours
    // would show up here as a wrong value.
    QCOMPARE(
        m_app->window()->color(), paletteColor(LoomwellThemeId::hanami, &ThemePalette::scaffoldBg));
}

void TestShell::animatedThemesShowTheBackgroundOnlyAtHome()
{
    m_app->theme().setTheme(QStringLiteral("astralGrimoire"));
    QTRY_VERIFY(find(QStringLiteral("nebulaBackground")));
    // The background lies behind the page, so the home page must not be opaque or it would hide
    // it. The chat page further down is opaque and covers it.
    QCOMPARE(currentPage()->property("opaque").toBool(), false);

    m_app->navigation().push(QStringLiteral("/chat/1"));
    QTRY_COMPARE(m_app->navigation().depth(), 2);
    QCOMPARE(currentPage()->property("opaque").toBool(), true);
    waitForTransitions();

    // Switched with the chat page on top: the background must go away even while the home screen
    // is covered.
    m_app->theme().setTheme(QStringLiteral("standard"));
    QTRY_VERIFY(!find(QStringLiteral("nebulaBackground")));
}

void TestShell::backgroundIsStillWithReducedAnimationsAndPausesWhenInactive()
{
    m_app->theme().setTheme(QStringLiteral("hanami"));
    QTRY_VERIFY(find(QStringLiteral("sakuraPetalsBackground")));
    QObject* petals = find(QStringLiteral("sakuraPetalsBackground"));
    QTRY_COMPARE(petals->property("paused").toBool(), false);
    const qreal before = petals->property("progress").toReal();
    // Any difference will do, as it is enough to show that the clock runs; the amount depends on
    // timing.
    QTRY_VERIFY(petals->property("progress").toReal() != before);

    // Away from the window: the clock stops.
    m_app->window()->hide();
    QTRY_COMPARE(petals->property("paused").toBool(), true);
    const qreal stopped = petals->property("progress").toReal();
    QTest::qWait(200);
    // Exact equality is right for these reals: a stopped clock does not write the value at all, so
    // there is no rounding to allow for.
    QCOMPARE(petals->property("progress").toReal(), stopped);
    m_app->window()->show();
    m_app->window()->requestActivate();
    QTRY_COMPARE(petals->property("paused").toBool(), false);

    // The petals were moving a moment ago, so the setting was off and one toggle turns it on. The
    // background item is then removed, not merely paused, and no scan lines take its place.
    BlockingWait::wait(m_app->context().reduceAnimationsNotifier().toggle());
    QTRY_VERIFY(!find(QStringLiteral("sakuraPetalsBackground")));
    QVERIFY(!find(QStringLiteral("scanLinesBackground")));

    // A theme switch then changes the colours at once.
    m_app->theme().setTheme(QStringLiteral("standard"));
    QVERIFY(!m_app->theme().colorTransitionRunning());
    QCOMPARE(m_app->window()->color(),
        paletteColor(LoomwellThemeId::standard, &ThemePalette::scaffoldBg));
}

void TestShell::everyRouteRendersInEveryThemeWithoutWarnings()
{
    Navigation& navigation = m_app->navigation();
    QStringList locations;
    // The locations are built from the route table itself, so a new route is covered without a
    // change here. Each parameter that must be positive gets 1, the smallest value that is
    // accepted.
    for (const RouteDefinition& route : RouteTable::routes()) {
        QVariantMap parameters;
        for (const QString& parameter : route.positiveParameters)
            parameters.insert(parameter, 1);
        locations << RouteTable::locationFor(route.name, parameters);
    }
    locations << QStringLiteral("/no/such/page");

    // All themes run in the same app, so the change from one theme to the next is drawn as well.
    for (LoomwellThemeId theme : LoomwellThemeIds::all()) {
        m_app->theme().setTheme(LoomwellThemeIds::name(theme));
        // Pushed in quick succession: each transition is cut short by the next, which still
        // runs every effect of the theme's transition at least once.
        for (const QString& location : locations) {
            navigation.push(location);
            QTest::qWait(40);
        }
        waitForTransitions();
        // No push may be dropped or merged, however quickly they follow: 20 locations must give a
        // depth of 21 with the home screen.
        QCOMPARE(navigation.depth(), locations.size() + 1);
        // Back to the home screen alone, so that the next theme starts from the same place and the
        // depth check above holds again.
        while (navigation.depth() > 1) {
            navigation.pop();
            QTest::qWait(20);
        }
        waitForTransitions();
        // Checked per theme so that the message can name the theme at fault; cleanup() by itself
        // would just list the warnings.
        QVERIFY2(WarningCollector::warnings().isEmpty(),
            qPrintable(LoomwellThemeIds::name(theme) + QLatin1Char(':')
                + WarningCollector::warnings().join(QLatin1Char('\n'))));
    }
}

void TestShell::errorTextsReachTheViewsClassified_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("retry");
    // The retry column tells whether the view offers another attempt. Of these rows only the
    // rejected key expects none, and boom stands for a text that fits no known kind.
    QTest::newRow("network") << "Connection refused"
                             << "wifi_off"
                             << "No Connection" << true;
    QTest::newRow("key") << "HTTP 401"
                         << "key_off"
                         << "Authentication Failed" << false;
    QTest::newRow("rate") << "rate limit hit"
                          << "timer"
                          << "Too Many Requests" << true;
    QTest::newRow("anything") << "boom"
                              << "error_outline"
                              << "Something Went Wrong" << true;
}

void TestShell::errorTextsReachTheViewsClassified()
{
    QFETCH(QString, error);
    QFETCH(QString, icon);
    QFETCH(QString, title);
    QFETCH(bool, retry);
    const QVariantMap info = AppBridge::classifyError(error);
    QCOMPARE(info.value(QStringLiteral("icon")).toString(), icon);
    QCOMPARE(info.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(info.value(QStringLiteral("retry")).toBool(), retry);
    // The wording of the message is left open; it must merely not be empty.
    QVERIFY(!info.value(QStringLiteral("message")).toString().isEmpty());
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
