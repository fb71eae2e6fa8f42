/*
 * Checks where the first-run rule sends a navigation, given whether the guide is completed and
 * which location was asked for. Each table row holds these two inputs and the expected landing
 * place, which the test compares with the result of FirstRunRedirect::redirect(). A separate test
 * covers initialLocation(), the place the app opens on in either state.
 */
#include "core/router/firstrunredirect.h"

#include <QTest>

// The first-run guide keeps a new user until it is completed, and is out of reach after.
class TestFirstRunRedirect : public QObject {
    Q_OBJECT

private slots:
    void navigationLandsByTheRule_data();
    void navigationLandsByTheRule();
    void theAppOpensOnTheGuideUntilItIsCompleted();
};

void TestFirstRunRedirect::navigationLandsByTheRule_data()
{
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("lands");

    QTest::newRow("new user, home") << false << "/"
                                    << "/onboarding";
    QTest::newRow("new user, guide") << false << "/onboarding"
                                     << "/onboarding";
    QTest::newRow("new user, api settings") << false << "/settings/api"
                                            << "/onboarding";
    QTest::newRow("new user, unknown place") << false << "/nowhere/7"
                                             << "/onboarding";
    // The query is ignored in recognising the guide but kept in the result, so a user already
    // there is not sent on and loses no parameters.
    QTest::newRow("new user, guide with a query") << false << "/onboarding?x=1"
                                                  << "/onboarding?x=1";
    QTest::newRow("done, home") << true << "/"
                                << "/";
    QTest::newRow("done, guide") << true << "/onboarding"
                                 << "/";
    // The trailing slash must not let a finished user back into the guide.
    QTest::newRow("done, guide with a trailing slash") << true << "/onboarding/"
                                                       << "/";
    QTest::newRow("done, api settings") << true << "/settings/api"
                                        << "/settings/api";
    // The rule does not judge whether a place exists. Once the guide is done, other locations pass
    // through unchanged.
    QTest::newRow("done, unknown place") << true << "/nowhere/7"
                                         << "/nowhere/7";
}

void TestFirstRunRedirect::navigationLandsByTheRule()
{
    QFETCH(bool, done);
    QFETCH(QString, location);
    QFETCH(QString, lands);
    QCOMPARE(FirstRunRedirect::redirect(done, location), lands);
}

void TestFirstRunRedirect::theAppOpensOnTheGuideUntilItIsCompleted()
{
    QCOMPARE(FirstRunRedirect::initialLocation(false), QStringLiteral("/onboarding"));
    QCOMPARE(FirstRunRedirect::initialLocation(true), QStringLiteral("/"));
}

QTEST_GUILESS_MAIN(TestFirstRunRedirect)
#include "tst_firstrunredirect.moc"
