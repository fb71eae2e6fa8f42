/*
 * Checks the route table in both directions, from location to route and from route to location,
 * along with relative time texts and the observer that ends a chat selection. Most tests are
 * driven by rows from a matching _data slot, while two walk the whole route table so that a newly
 * added route is covered without a new row. The selection test depends on a flag that starts
 * lowered in this process, so its steps must keep their order.
 */
#include "app/chats/chatselectionclearingobserver.h"
#include "core/extensions/datetimex.h"
#include "core/router/routetable.h"

#include <QFileInfo>
#include <QTest>

class TestRouter : public QObject {
    Q_OBJECT

private slots:
    void locationsResolve_data();
    void locationsResolve();
    void everyRouteBuildsALocationThatMatchesItself();
    void locationsNameTheirScreen_data();
    void locationsNameTheirScreen();
    void relativeTime_data();
    void relativeTime();
    void selectionEndsOnlyForUnrelatedScreens();
};

void TestRouter::locationsResolve_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name"); // empty: not found
    QTest::addColumn<QVariantMap>("arguments");

    QTest::newRow("home") << "/"
                          << "home" << QVariantMap {};
    QTest::newRow("chat 12") << "/chat/12"
                             << "chat" << QVariantMap { { "chatId", 12 } };
    // Ids in the path must be whole numbers above zero. 0, -3, abc and 1.5 make the whole location
    // unknown instead of opening a chat without an id.
    QTest::newRow("chat 0") << "/chat/0"
                            << "" << QVariantMap {};
    QTest::newRow("chat -3") << "/chat/-3"
                             << "" << QVariantMap {};
    QTest::newRow("chat abc") << "/chat/abc"
                              << "" << QVariantMap {};
    QTest::newRow("chat 1.5") << "/chat/1.5"
                              << "" << QVariantMap {};
    // Twenty digits, more than a 64-bit integer holds (the signed limit is 9223372036854775807),
    // so the conversion fails and nothing is found.
    QTest::newRow("chat too big") << "/chat/99999999999999999999"
                                  << "" << QVariantMap {};
    // A fixed word at this place in the path leads to its own screen and is not tried as a chat
    // id.
    QTest::newRow("folders are not a chat id") << "/chat/folders"
                                               << "folderManage" << QVariantMap {};
    QTest::newRow("tags are not a chat id") << "/chat/tags"
                                            << "tagManage" << QVariantMap {};
    // A bad query value is treated more gently than a bad path value: entryId=x is dropped and the
    // route still matches with lorebookId alone.
    QTest::newRow("entry editor, bad entry id")
        << "/lorebooks/5/entries/edit?entryId=x"
        << "lorebookEntryEdit" << QVariantMap { { "lorebookId", 5 } };
    QTest::newRow("entry editor, entry id")
        << "/lorebooks/5/entries/edit?entryId=7"
        << "lorebookEntryEdit" << QVariantMap { { "lorebookId", 5 }, { "entryId", 7 } };
    QTest::newRow("entry editor, lorebook 0") << "/lorebooks/0/entries/edit"
                                              << "" << QVariantMap {};
    QTest::newRow("lorebook detail") << "/lorebooks/3"
                                     << "lorebookDetail" << QVariantMap { { "lorebookId", 3 } };
    QTest::newRow("persona create") << "/personas/edit"
                                    << "personaEdit" << QVariantMap {};
    QTest::newRow("persona edit") << "/personas/edit?id=4"
                                  << "personaEdit" << QVariantMap { { "id", 4 } };
    QTest::newRow("character edit") << "/gallery/edit?id=2"
                                    << "characterEdit" << QVariantMap { { "id", 2 } };
    QTest::newRow("paprika") << "/prompts/paprika/edit?id=9"
                             << "paprikaEdit" << QVariantMap { { "id", 9 } };
    QTest::newRow("trailing slash") << "/settings/api/"
                                    << "apiSettings" << QVariantMap {};
    QTest::newRow("unknown") << "/nowhere"
                             << "" << QVariantMap {};
    QTest::newRow("too deep") << "/chat/1/extra"
                              << "" << QVariantMap {};
}

void TestRouter::locationsResolve()
{
    QFETCH(QString, location);
    QFETCH(QString, name);
    QFETCH(QVariantMap, arguments);
    const RouteMatch match = RouteTable::match(location);
    QCOMPARE(match.name, name);
    // An empty expected name stands for a location that must not be found, so found() is held
    // against the same column.
    QCOMPARE(match.found(), !name.isEmpty());
    // Both maps keep their keys sorted, so the lists compare directly. An argument too many fails
    // here; the loop below would miss it.
    QCOMPARE(match.arguments.keys(), arguments.keys());
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        QCOMPARE(match.arguments.value(it.key()).toLongLong(), it.value().toLongLong());
}

// Builds a location for each route from made-up arguments and matches it again. The name must come
// back, with as many arguments as were put in; an argument lost on the way would make the sizes
// differ.
void TestRouter::everyRouteBuildsALocationThatMatchesItself()
{
    for (const RouteDefinition& route : RouteTable::routes()) {
        QVariantMap parameters;
        // Path parameters must be positive to match, so 7 serves for each of them. Optional query
        // parameters get 11 and are filled in too, to take the longest form of the location
        // through the round trip.
        for (const QString& parameter : route.positiveParameters)
            parameters.insert(parameter, 7);
        for (const QString& parameter : route.integerQueryParameters)
            parameters.insert(parameter, 11);
        const QString location = RouteTable::locationFor(route.name, parameters);
        const RouteMatch match = RouteTable::match(location);
        QVERIFY2(match.name == route.name, qPrintable(location));
        QCOMPARE(match.arguments.size(), parameters.size());
    }
    // A route whose path needs an id gives no location without it, and neither does an unknown
    // name. The result is empty in both cases, not a partial path.
    QVERIFY(RouteTable::locationFor(QStringLiteral("chat")).isEmpty());
    QVERIFY(RouteTable::locationFor(QStringLiteral("nope")).isEmpty());
}

void TestRouter::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("text");
    const qint64 day = 86400;
    // A time ahead of now, as clocks that disagree can produce, reads as the present.
    QTest::newRow("future") << qint64(-300) << "just now";
    QTest::newRow("59 s") << qint64(59) << "just now";
    QTest::newRow("61 s") << qint64(61) << "1 minute ago";
    // 330 seconds are five and a half minutes; the text rounds down to 5.
    QTest::newRow("5 min") << qint64(5 * 60 + 30) << "5 minutes ago";
    QTest::newRow("1 h") << qint64(3600) << "1 hour ago";
    // One second short of a full day (86399 s) still counts in hours.
    QTest::newRow("23 h") << qint64(23 * 3600 + 3599) << "23 hours ago";
    QTest::newRow("1 day") << day << "1 day ago";
    QTest::newRow("6 days") << 6 * day << "6 days ago";
    // Weeks round down as well: 13 / 7 gives 1, 14 / 7 gives 2 and 29 / 7 gives 4.
    QTest::newRow("13 days") << 13 * day << "1 week ago";
    QTest::newRow("14 days") << 14 * day << "2 weeks ago";
    QTest::newRow("29 days") << 29 * day << "4 weeks ago";
    QTest::newRow("31 days") << 31 * day << "1 month ago";
    // Still months, because a year has not passed: 364 / 30 rounds down to 12.
    QTest::newRow("364 days") << 364 * day << "12 months ago";
    QTest::newRow("400 days") << 400 * day << "1 year ago";
    QTest::newRow("800 days") << 800 * day << "2 years ago";
}

void TestRouter::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    const QDateTime now = QDateTime::currentDateTime();
    // The same reading of the clock serves both arguments, so a slow run cannot push 59 seconds
    // over the minute.
    QCOMPARE(DateTimeX::relativeTime(now.addSecs(-secondsAgo), now), text);
}

void TestRouter::selectionEndsOnlyForUnrelatedScreens()
{
    bool selecting = true;
    int exits = 0;
    // Both callbacks refer to the locals above, which therefore have to be declared before the
    // observer. The second only counts and leaves selecting as it is.
    const ChatSelectionClearingObserver observer({ [&] { return selecting; }, [&] { ++exits; } });

    // Nobody has selected anything in this run yet: pushes are not even looked at.
    observer.didPush(QStringLiteral("personalization"));
    QCOMPARE(exits, 0);

    // From here on pushes are looked at. This must follow the first check, which relies on the
    // flag still being down although selecting is already true.
    ChatSelectionFlag::raise();
    // Screens that belong to choosing chats keep the selection, and so does a push without a route
    // name.
    for (const char* kept : { "home", "chat", "folderManage", "tagManage", "" })
        observer.didPush(QString::fromLatin1(kept));
    QCOMPARE(exits, 0);

    observer.didPush(QStringLiteral("personalization"));
    QCOMPARE(exits, 1);

    // With the flag still raised but nothing selected, an unrelated screen must not call the exit
    // callback again.
    selecting = false;
    observer.didPush(QStringLiteral("apiSettings"));
    QCOMPARE(exits, 1);
}

// The route table says which screen shows a location; the navigator keeps no list of its own.
void TestRouter::locationsNameTheirScreen_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("screen");

    QTest::newRow("home") << "/"
                          << "home/HomeScreen.qml";
    QTest::newRow("a chat") << "/chat/12"
                            << "chat/ChatScreen.qml";
    QTest::newRow("the preset import") << "/prompts/import"
                                       << "prompts/StImportScreen.qml";
    QTest::newRow("no route") << "/nowhere"
                              << "common/NotFoundScreen.qml";
    QTest::newRow("a chat id out of range") << "/chat/0"
                                            << "common/NotFoundScreen.qml";
}

void TestRouter::locationsNameTheirScreen()
{
    QFETCH(QString, location);
    QFETCH(QString, screen);
    // A match that found nothing still yields a screen, the not-found one, so the navigator has
    // something to show for a bad location.
    QCOMPARE(RouteTable::screenFor(RouteTable::match(location)), screen);
    // Every screen a route names is a file of the views.
    for (const RouteDefinition& route : RouteTable::routes()) {
        // A route may leave its screen empty; there is no file to look for then.
        if (!route.screen.isEmpty())
            QVERIFY2(QFileInfo::exists(
                         QStringLiteral(LOOMWELL_SOURCE_DIR "/src/ui/screens/") + route.screen),
                qPrintable(route.screen));
    }
}

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
