// The settings screens, run for real on a database of their own and, for the API connection,
// against an OpenAI-protocol server on 127.0.0.1: each is driven through its controls as a user
// would, and what it stores is read back from the store and, after a restart, from the screen.
#include "app/appcontext.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/settingsnotifier.h"
#include "app/settings/syntaxcolornotifier.h"
#include "core/utils/blockingwait.h"
#include "data/database/daos/settingsdao.h"
#include "loopbackserver.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"
#include "warningcollector.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the settings pages of one running application by object name and checks both what the
// controls show and what the notifiers and the database hold. The cases share that application and
// its home directory, so values stored by one are still there for the next, and a restart on the
// same directory finds them again. A case reaches its page by a route or from the hub, acts, polls
// for the result and returns to home, where the next case expects to begin. Warnings gathered
// along the way are judged once, after the application is gone.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

class TestSettingsScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void apiConnectionIsSetTestedAndSavedFromTheScreen();
    void screensStoreWhatTheyShowAndShowItAfterARestart();
    void themePickerAndSyntaxColoursTakeEffectAtOnce();
    void supportSheetOpensFromTheHub();
    void tappingOutsideTheFieldsSavesTheText_data();
    void tappingOutsideTheFieldsSavesTheText();

private:
    void startApp();
    // Gives back a plain QObject because dialogs and sheets are looked up too, and a Qt Quick
    // popup is not an item. Where geometry is needed, item() casts the result and yields null for
    // anything that is not a QQuickItem.
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(find(name)); }
    // The leading :: is required: without it the name would resolve to this member, which takes no
    // argument, instead of the free helper.
    QObject* currentScreen() const { return ::currentScreen(m_app->window()); }
    void open(const QString& location, const QString& screenName);
    // Clicks the item of that name, the one inside `root` when given.
    void click(const QString& name, QObject* root = nullptr)
    {
        clickNamed(m_app->window(), root ? root : m_app->window(), name);
    }
    // Holds the left button on the item's centre for 900 ms, longer than Qt's default
    // press-and-hold interval of 800 ms, so that the release does not count as a click.
    void longPress(const QString& name);
    // Replaces the text of a form field (a LoomwellTextField or a plain text field) by typing.
    void typeInto(const QString& name, const QString& text) { typeInto(find(name), text); }
    // Takes a field that is already at hand, for names that have to be searched inside a certain
    // card. The overload above passes on its lookup unchecked, so a missing name fails here on the
    // null check.
    void typeInto(QObject* field, const QString& text);
    // A fixed pause that keeps processing events. It lets movement end before a click is aimed,
    // and it gives an unwanted change time to show before a check that nothing happened.
    void settle() { QTest::qWait(400); }
    // Dereferences the notifier's value without a check, which relies on startApp() having waited
    // for hasValue().
    const AppSettingsEntity& stored() const
    {
        return *m_app->context().settingsNotifier().state().value();
    }

    // Declared before m_app so that it is destroyed after it: the directory must outlive the
    // application that works in it.
    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
};

void TestSettingsScreens::initTestCase()
{
    // Installed before the application starts, so that warnings from loading count as well.
    WarningCollector::install();
    startApp();
}

void TestSettingsScreens::cleanupTestCase()
{
    // The application is destroyed before the list is read, so warnings raised during shutdown
    // also fail the run.
    m_app.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

void TestSettingsScreens::startApp()
{
    // make_unique builds the new application before the assignment destroys the old one. A restart
    // therefore has to reset m_app first, or two applications would work in the same home
    // directory at once.
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(OnboardedStart::start(*m_app));
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
    QTRY_VERIFY(m_app->context().settingsNotifier().state().hasValue());
}

void TestSettingsScreens::open(const QString& location, const QString& screenName)
{
    // The route changes first and the screen follows, so the name is polled. A failed check leaves
    // this helper but not the calling test, which would go on with the wrong screen.
    m_app->navigation().push(location);
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == screenName);
    settle();
}

void TestSettingsScreens::longPress(const QString& name)
{
    QQuickItem* target = item(name);
    QVERIFY2(target, qPrintable(name));
    const QPoint centre
        = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mousePress(m_app->window(), Qt::LeftButton, {}, centre);
    QTest::qWait(900);
    QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, centre);
}

void TestSettingsScreens::typeInto(QObject* field, const QString& text)
{
    QVERIFY(field);
    commitText(field, text);
    if (text.isEmpty())
        QTest::keyClick(m_app->window(), Qt::Key_Backspace);
}

void TestSettingsScreens::apiConnectionIsSetTestedAndSavedFromTheScreen()
{
    // Local to this case, so its request count starts at zero and the indexes used below refer to
    // requests made here.
    LoopbackServer server;
    const QString url = server.baseUrl() + QStringLiteral("/v1");
    m_app->navigation().setHomeTabIndex(2);
    click(QStringLiteral("settingsApi"));
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == "apiSettingsScreen");
    QObject* api = currentScreen()->property("viewModel").value<QObject*>();
    // Typing waits until the view model has been populated, so that a late fill cannot replace
    // what the test enters.
    QTRY_VERIFY(api->property("populated").toBool());
    settle();

    // A chip puts its URL into the field; typing a URL moves the chip to "Custom Endpoint".
    click(QStringLiteral("providerChip_openrouter"));
    QTRY_COMPARE(find("baseUrlField")->property("text").toString(),
        QStringLiteral("https://openrouter.ai/api/v1"));
    QVERIFY(find("providerChip_openrouter")->property("selected").toBool());
    typeInto(QStringLiteral("baseUrlField"), url);
    QTRY_VERIFY(find("providerChip_custom")->property("selected").toBool());
    QCOMPARE(api->property("baseUrl").toString(), url);

    // Testing without a key sends nothing.
    click(QStringLiteral("testConnectionButton"));
    QTRY_COMPARE(find("connectionBanner")->property("text").toString(),
        QStringLiteral("No API key set. Enter your key above before testing."));
    // With the banner already shown, a count of zero proves that the message came from a check
    // made before any request.
    QCOMPARE(server.requests().size(), 0);

    // The key is hidden until the eye is pressed.
    typeInto(QStringLiteral("apiKeyField"), QStringLiteral("sk-ui-secret"));
    QVERIFY(find("apiKeyField")->property("obscureText").toBool());
    click(QStringLiteral("revealKey"));
    QTRY_VERIFY(!find("apiKeyField")->property("obscureText").toBool());

    // The reply is queued before the click, so it is ready when the request arrives.
    server.enqueue(LoopbackResponse::modelList({ "m-1" }));
    click(QStringLiteral("testConnectionButton"));
    QTRY_COMPARE(find("connectionBanner")->property("text").toString(),
        QStringLiteral("Connection successful! API is reachable."));
    // Index 0 is this test, since the attempt without a key left no request behind.
    QCOMPARE(server.requests().at(0).header("authorization"), QByteArray("Bearer sk-ui-secret"));

    server.enqueue(LoopbackResponse::json(401, R"({"error":{"message":"invalid key"}})"));
    click(QStringLiteral("testConnectionButton"));
    QTRY_COMPARE(
        find("connectionBanner")->property("status").toString(), QStringLiteral("failure"));
    QVERIFY(!find("connectionBanner")->property("text").toString().isEmpty());

    // Fetch lists the models into the picker; the search ranks them; a pick fills the field.
    server.enqueue(LoopbackResponse::modelList({ "my-gpt-4o", "gpt-4o-mini", "gpt-4o" }));
    click(QStringLiteral("fetchModelsButton"));
    QObject* picker = nullptr;
    // The lookup is repeated on each attempt because the picker may not exist yet; the pointer
    // found last is kept for the checks below.
    QTRY_VERIFY((picker = find("modelPicker")) && picker->property("opened").toBool());
    typeInto(QStringLiteral("modelSearch"), QStringLiteral("GPT-4O"));
    // The server sent my-gpt-4o, gpt-4o-mini, gpt-4o. The search ignores case and puts the exact
    // match first, then the name that starts with the text, then the one that merely contains it.
    QTRY_COMPARE(picker->property("shown").toStringList(),
        (QStringList { "gpt-4o", "gpt-4o-mini", "my-gpt-4o" }));
    // The ranking has just moved the rows, and a click aimed too early could land on another
    // model.
    settle();
    click(QStringLiteral("model_gpt-4o-mini"));
    QTRY_COMPARE(find("modelField")->property("text").toString(), QStringLiteral("gpt-4o-mini"));
    QTRY_VERIFY(!picker->property("visible").toBool());

    // A named configuration is saved, applied and deleted.
    click(QStringLiteral("saveConfigurationButton"));
    QTRY_VERIFY(find("saveConfigurationDialog")->property("opened").toBool());
    // A blank name saves nothing and leaves the dialog open, typing still going to the name.
    typeInto(QStringLiteral("configurationNameField"), QStringLiteral("   "));
    click(QStringLiteral("dialogConfirm"));
    // Polling cannot prove that a dialog stays open, as the first attempt would pass at once;
    // hence the fixed pause before the check.
    settle();
    QVERIFY(find("saveConfigurationDialog")->property("visible").toBool());
    // The form field wraps its real text input, exposed as "input", and it is that inner item
    // which holds the keyboard focus.
    QTRY_VERIFY(
        find("configurationNameField")->property("input").value<QQuickItem*>()->hasActiveFocus());
    typeInto(QStringLiteral("configurationNameField"), QStringLiteral("Loopback"));
    click(QStringLiteral("dialogConfirm"));
    QTRY_VERIFY(item("savedConfiguration_Loopback"));
    QTRY_VERIFY(!find("saveConfigurationDialog")->property("visible").toBool());
    // Moves the form away from the saved gpt-4o-mini, so that its return shows the configuration
    // was really applied.
    typeInto(QStringLiteral("modelField"), QStringLiteral("changed-model"));
    click(QStringLiteral("savedConfiguration_Loopback"));
    QTRY_COMPARE(find("modelField")->property("text").toString(), QStringLiteral("gpt-4o-mini"));
    settle();
    longPress(QStringLiteral("savedConfiguration_Loopback"));
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(!item("savedConfiguration_Loopback"));

    // Leaving by the back key stores the form, key in the secret store.
    typeInto(QStringLiteral("modelField"), QStringLiteral("final-model"));
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(m_app->navigation().depth(), 1);
    // Compared without polling: once the depth is back to 1 the values must already be stored, so
    // saving has to finish before the screen closes.
    QCOMPARE(stored().apiBaseUrl(), url);
    QCOMPARE(stored().apiModel(), QStringLiteral("final-model"));
    QCOMPARE(stored().apiProviderId(), QStringLiteral("custom"));
    // The key is read through its own notifier, as it is kept apart from the settings entity.
    QCOMPARE(*m_app->context().apiKeyNotifier().state().value(), QStringLiteral("sk-ui-secret"));
    QTRY_COMPARE(find("settingsApi")->property("subtitle").toString(), url);
    settle();
}

void TestSettingsScreens::screensStoreWhatTheyShowAndShowItAfterARestart()
{
    open(QStringLiteral("/settings/display"), QStringLiteral("displaySettingsScreen"));
    // The starting value is remembered and its opposite expected, so the case does not depend on
    // the default.
    const bool autoScroll = stored().autoScroll();
    click(QStringLiteral("autoScrollSwitch"));
    QTRY_COMPARE(stored().autoScroll(), !autoScroll);
    m_app->navigation().pop();
    settle();

    open(QStringLiteral("/settings/generation"), QStringLiteral("generationSettingsScreen"));
    QObject* temperature = find(QStringLiteral("temperatureCard"));
    // Searched inside the temperature card, because the name alone does not tell which slider the
    // entry belongs to.
    QObject* entry = findByName(temperature, QStringLiteral("sliderEntry"));
    typeInto(entry, QStringLiteral("1.234"));
    QTest::keyClick(m_app->window(), Qt::Key_Return);
    // 1.234 becomes 1.25 and not 1.23, so the entry is snapped to a step of the slider rather than
    // rounded to two decimals.
    QTRY_COMPARE(stored().temperature(), 1.25);
    QCOMPARE(entry->property("text").toString(), QStringLiteral("1.25"));
    // Text that is not a number puts the shown value back.
    typeInto(entry, QStringLiteral("abc"));
    QTest::keyClick(m_app->window(), Qt::Key_Return);
    QTRY_COMPARE(entry->property("text").toString(), QStringLiteral("1.25"));
    m_app->navigation().pop();
    settle();

    open(QStringLiteral("/settings/context"), QStringLiteral("contextSettingsScreen"));
    click(QStringLiteral("contextPreset_32K"));
    // 32K counts in units of 1024: 32 × 1024 = 32768, which the screen shows as 32,768 after the
    // restart.
    QTRY_COMPARE(stored().contextMaxTokens(), 32768);
    QTRY_VERIFY(find("contextPreset_32K")->property("selected").toBool());
    m_app->navigation().pop();
    settle();

    // The summary model is saved on the way out, before the screen closes.
    open(QStringLiteral("/settings/summary"), QStringLiteral("summarySettingsScreen"));
    typeInto(QStringLiteral("summaryModelField"), QStringLiteral("summary-model"));
    // Limited to the current screen, so that a back button of the same name elsewhere in the
    // window cannot be hit.
    click(QStringLiteral("appBarBack"), currentScreen());
    QTRY_COMPARE(m_app->navigation().depth(), 1);
    QCOMPARE(stored().summaryModel(), QStringLiteral("summary-model"));
    settle();

    // After a restart on the same database the screens show what is stored.
    m_app.reset();
    startApp();
    open(QStringLiteral("/settings/generation"), QStringLiteral("generationSettingsScreen"));
    // Looked up afresh, since the card and entry found earlier were destroyed with the first
    // application.
    QCOMPARE(findByName(find("temperatureCard"), "sliderEntry")->property("text").toString(),
        QStringLiteral("1.25"));
    m_app->navigation().pop();
    settle();
    open(QStringLiteral("/settings/context"), QStringLiteral("contextSettingsScreen"));
    QCOMPARE(find("contextTokens")->property("text").toString(), QStringLiteral("32,768"));
    m_app->navigation().pop();
    settle();
    open(QStringLiteral("/settings/summary"), QStringLiteral("summarySettingsScreen"));
    QCOMPARE(
        find("summaryModelField")->property("text").toString(), QStringLiteral("summary-model"));
    m_app->navigation().pop();
    settle();
    open(QStringLiteral("/settings/display"), QStringLiteral("displaySettingsScreen"));
    QCOMPARE(find("autoScrollSwitch")->property("checked").toBool(), !autoScroll);
    m_app->navigation().pop();
    settle();
}

void TestSettingsScreens::themePickerAndSyntaxColoursTakeEffectAtOnce()
{
    open(QStringLiteral("/settings/personalization"), QStringLiteral("personalizationScreen"));
    click(QStringLiteral("themeTile_hanami"));
    QTRY_COMPARE(m_app->theme().themeId(), QStringLiteral("hanami"));
    // Reads the database itself rather than the theme object. The write may land after the theme
    // has changed, so the read is repeated on each attempt.
    QTRY_COMPARE(
        BlockingWait::wait(m_app->context().settingsDao().getString(QStringLiteral("theme_id"))),
        std::optional<QString>(QStringLiteral("hanami")));

    SyntaxColorNotifier& syntax = m_app->context().syntaxColorNotifier();
    const bool enabled = syntax.state().enabled();
    // The switch toggles, so it is pressed only when the colours are off; pressing it regardless
    // could turn them off.
    if (!enabled) {
        click(QStringLiteral("syntaxColorsSwitch"));
        QTRY_VERIFY(syntax.state().enabled());
    }
    settle();
    click(QStringLiteral("swatch_dialogue_3"));
    QTRY_COMPARE(
        syntax.state().mappingFor(LoomwellThemeId::hanami).value(SyntaxCategory::dialogue), 3);
    // Another theme keeps its own choices.
    QCOMPARE(
        syntax.state().mappingFor(LoomwellThemeId::standard).value(SyntaxCategory::dialogue), 0);

    // Puts the standard theme back for the cases that follow.
    click(QStringLiteral("themeTile_standard"));
    QTRY_COMPARE(m_app->theme().themeId(), QStringLiteral("standard"));
    m_app->navigation().pop();
    settle();
}

void TestSettingsScreens::supportSheetOpensFromTheHub()
{
    m_app->navigation().setHomeTabIndex(2);
    settle();
    // The About entries are at the end of the hub: scrolled to, as a user would.
    QObject* hub = find(QStringLiteral("settingsHubList"));
    // The furthest scroll position is the content height less the visible height: 2000 of content
    // in a view of 800 gives 1200.
    hub->setProperty(
        "contentY", hub->property("contentHeight").toReal() - hub->property("height").toReal());
    settle();
    click(QStringLiteral("settingsSupport"));
    QObject* sheet = nullptr;
    QTRY_VERIFY((sheet = find("supportSheet")) && sheet->property("opened").toBool());
    QVERIFY(item("supportDiscord"));
    // Escape has to close just the sheet, as the next click needs the hub still in place beneath
    // it.
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    click(QStringLiteral("settingsCredits"));
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == "creditsScreen");
    QVERIFY(item("harborLampAuthor"));
    m_app->navigation().pop();
    settle();
}

// The prefix builds the object names, so "summary" leads to summaryModelField, summaryPromptField
// and summaryModelCard. A new row needs controls named in this pattern.
void TestSettingsScreens::tappingOutsideTheFieldsSavesTheText_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("summary") << "/settings/summary"
                             << "summarySettingsScreen"
                             << "summary";
    QTest::newRow("ghostwriting") << "/settings/ghostwriting"
                                  << "ghostwritingSettingsScreen"
                                  << "ghostwriting";
}

void TestSettingsScreens::tappingOutsideTheFieldsSavesTheText()
{
    QFETCH(QString, location);
    QFETCH(QString, screen);
    QFETCH(QString, prefix);
    // Reads the store anew on each call, as the polling below requires. Any prefix other than
    // "summary" reads the ghostwriting model, so a row for a third screen needs a branch here.
    const auto storedModel = [this, &prefix] {
        return prefix == QLatin1String("summary") ? stored().summaryModel()
                                                  : stored().ghostwritingModel();
    };
    open(location, screen);
    // Differs from the "summary-model" stored by an earlier case; with equal texts the check that
    // nothing is saved yet would fail.
    const QString typed = prefix + QStringLiteral("-tapped-model");
    typeInto(prefix + QStringLiteral("ModelField"), typed);
    // From one field to the other the text waits.
    click(prefix + QStringLiteral("PromptField"));
    // Gives a premature save time to happen before its absence is checked.
    QTest::qWait(300);
    QVERIFY(storedModel() != typed);
    // A tap on the card's title, outside both fields, saves it.
    QQuickItem* card = item(prefix + QStringLiteral("ModelCard"));
    // Aims at the middle of the card's width, 20 pixels below its top edge, where the title is.
    QTest::mouseClick(m_app->window(), Qt::LeftButton, {},
        card->mapToScene(QPointF(card->width() / 2, 20)).toPoint());
    QTRY_COMPARE(storedModel(), typed);
    // Still being on the same screen shows that the tap did the saving, not the act of leaving.
    QCOMPARE(currentScreen()->objectName(), screen);
    m_app->navigation().pop();
    settle();
}

// The generated main runs the private slots in the order they are declared, with initTestCase()
// first and cleanupTestCase() last. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
