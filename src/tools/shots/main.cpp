// loomwell-shots: pictures of every screen in every theme, from the real app on a throw-away
// database. Run it under `xvfb-run -a` on a machine without a display so effects are drawn.
//
//   loomwell-shots --theme ID|all --route PATH|all [--seed-demo] [--size 420x860] [--settle MS]
//   --out DIR
//
// Writes DIR/<theme>/<route name>.png, and with --route all also home-gallery, home-chats and
// home-settings, one for each tab of the home screen. Every sheet, dialog and menu a page names
// in its `surfaces` is pictured too, as DIR/<theme>/<route name>-<surface>.png.
#include "core/constants/loomwellthemeid.h"
#include "core/platform/nokeysecurestorage.h"
#include "core/router/routetable.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "demoseeder.h"
#include "ui/loomwellapplication.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

struct Shot {
    QString name;
    QString location;
    int homeTab = -1; // at home: the tab shown, when not the one already there
};

// A location for each route, with ids the demo data has, and one that matches nothing.
QList<Shot> allShots()
{
    QList<Shot> shots;
    for (const RouteDefinition& route : RouteTable::routes()) {
        QVariantMap parameters;
        for (const QString& parameter : route.positiveParameters)
            parameters.insert(parameter, 1);
        shots << Shot { route.name, RouteTable::locationFor(route.name, parameters) };
    }
    shots << Shot { QStringLiteral("notFound"), QStringLiteral("/no/such/page") };
    // Each tab of the home screen.
    const QStringList tabs { QStringLiteral("home-gallery"), QStringLiteral("home-chats"),
        QStringLiteral("home-settings") };
    for (qsizetype tab = 0; tab < tabs.size(); ++tab)
        shots << Shot { tabs.at(tab), QStringLiteral("/"), int(tab) };
    return shots;
}

void settle(int milliseconds)
{
    QTest::qWait(milliseconds);
}

// The item of that name in the window's tree of items.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The screen of the page on top of the window's route stack.
QObject* currentScreen(QQuickWindow* window)
{
    QQuickItem* host = findItem(window->contentItem(), QStringLiteral("routeHost"));
    auto* page = host ? host->property("currentItem").value<QObject*>() : nullptr;
    return page ? page->property("screenItem").value<QObject*>() : nullptr;
}

QStringList surfacesOf(QObject* screen)
{
    if (!screen)
        return {};
    QVariant surfaces = screen->property("surfaces");
    if (surfaces.canConvert<QJSValue>())
        surfaces = surfaces.value<QJSValue>().toVariant();
    return surfaces.toMap().keys();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictures of Loomwell's screens."));
    parser.addHelpOption();
    const QCommandLineOption themeOption(QStringLiteral("theme"),
        QStringLiteral("Theme id, or all."), QStringLiteral("ID"), QStringLiteral("all"));
    const QCommandLineOption routeOption(QStringLiteral("route"),
        QStringLiteral("Location such as /chat/1, a shot such as home-gallery, or all."),
        QStringLiteral("PATH"), QStringLiteral("all"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed-demo"), QStringLiteral("Fill the database with demo content."));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
        QStringLiteral("Window size, WIDTHxHEIGHT."), QStringLiteral("SIZE"),
        QStringLiteral("420x860"));
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Output folder."), QStringLiteral("DIR"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
        QStringLiteral("Milliseconds between opening a route and taking its picture; small values "
                       "catch the page transition half-way."),
        QStringLiteral("MS"), QStringLiteral("900"));
    parser.addOptions(
        { themeOption, routeOption, seedOption, sizeOption, outOption, settleOption });
    parser.process(application);
    if (!parser.isSet(outOption)) {
        std::fprintf(stderr, "loomwell-shots: --out DIR is required\n");
        return 2;
    }

    QList<LoomwellThemeId> themes = LoomwellThemeIds::all();
    if (parser.value(themeOption) != QLatin1String("all")) {
        const auto theme = LoomwellThemeIds::tryParse(parser.value(themeOption));
        if (!theme) {
            std::fprintf(stderr, "loomwell-shots: unknown theme %s\n",
                qPrintable(parser.value(themeOption)));
            return 2;
        }
        themes = { *theme };
    }
    QList<Shot> shots = allShots();
    if (parser.value(routeOption) != QLatin1String("all")) {
        const QString location = parser.value(routeOption);
        // A shot's own name (home-gallery, say) picks that shot.
        const auto named = std::find_if(shots.cbegin(), shots.cend(),
            [&location](const Shot& shot) { return shot.name == location; });
        const RouteMatch match = RouteTable::match(location);
        shots = named != shots.cend()
            ? QList<Shot> { *named }
            : QList<Shot> { Shot {
                match.found() ? match.name : QStringLiteral("notFound"), location } };
    }
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    const QSize windowSize = size.size() == 2 ? QSize(size[0].toInt(), size[1].toInt()) : QSize();
    if (windowSize.isEmpty()) {
        std::fprintf(stderr, "loomwell-shots: --size must look like 420x860\n");
        return 2;
    }

    QTemporaryDir documents;
    if (parser.isSet(seedOption)) {
        AppDatabase database(
            documents.filePath(QString::fromLatin1(LoomwellApplication::databaseFileName)));
        BlockingWait::wait(database.open());
        // The guide is pictured only when it is asked for; everything else as a returning user
        // sees it.
        DemoSeeder::seed(database, documents.filePath(QStringLiteral("avatars")),
            parser.value(routeOption) != QLatin1String("/onboarding"));
        database.close();
    }

    LoomwellApplication loomwell(documents.path());
    // Pictures never touch the desktop's keyring: no key is read (and none shown).
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<NoKeySecureStorage>();
    loomwell.setPlatform(std::move(platform));
    if (!loomwell.start())
        return 1;
    QQuickWindow* window = loomwell.window();
    window->resize(windowSize);
    // Without a window manager nobody gives the window focus, and the effects pause while the
    // app is not the active one.
    window->requestActivate();
    settle(500);

    int failures = 0;
    for (LoomwellThemeId theme : themes) {
        const QString themeName = LoomwellThemeIds::name(theme);
        loomwell.theme().setTheme(themeName);
        QDir(parser.value(outOption)).mkpath(themeName);
        for (const Shot& shot : shots) {
            const bool home = shot.location == QLatin1String("/");
            if (!home)
                loomwell.navigation().push(shot.location);
            if (shot.homeTab >= 0)
                loomwell.navigation().setHomeTabIndex(shot.homeTab);
            // By default past the longest page transition and the first frames of any entry
            // animation.
            settle(home ? 900 : parser.value(settleOption).toInt());
            const auto picture = [&](const QString& name) {
                const QString path
                    = QDir(parser.value(outOption))
                          .filePath(themeName + QLatin1Char('/') + name + QStringLiteral(".png"));
                const bool saved = window->grabWindow().save(path);
                std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
                failures += saved ? 0 : 1;
            };
            picture(shot.name);
            if (home && shot.homeTab >= 0) {
                // A home tab's sheets and dialogs: each opened, pictured and closed again.
                QObject* homeScreen = currentScreen(window);
                QObject* tab
                    = homeScreen ? homeScreen->property("currentTab").value<QObject*>() : nullptr;
                for (const QString& surface : surfacesOf(tab)) {
                    QVariant opened;
                    QMetaObject::invokeMethod(tab, "openSurface", Q_RETURN_ARG(QVariant, opened),
                        Q_ARG(QVariant, surface));
                    settle(parser.value(settleOption).toInt());
                    picture(shot.name + QLatin1Char('-') + surface);
                    QTest::keyClick(window, Qt::Key_Escape);
                    settle(400);
                }
            }
            if (!home) {
                // Each surface on a fresh page, so none shows through another.
                for (const QString& surface : surfacesOf(currentScreen(window))) {
                    QVariant opened;
                    QMetaObject::invokeMethod(currentScreen(window), "openSurface",
                        Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, surface));
                    settle(parser.value(settleOption).toInt());
                    picture(shot.name + QLatin1Char('-') + surface);
                    loomwell.navigation().pop();
                    settle(400);
                    loomwell.navigation().push(shot.location);
                    settle(parser.value(settleOption).toInt());
                }
                loomwell.navigation().pop();
                settle(400);
            }
            if (shot.homeTab >= 0)
                loomwell.navigation().setHomeTabIndex(0);
        }
    }
    return failures == 0 ? 0 : 1;
}
