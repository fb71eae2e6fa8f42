// The library screens, run for real on a database of their own and driven through their
// controls as a user would: personas, characters (imported, searched, edited, created, chatted
// with) and lorebooks (made in the settings sheet, an entry added in the editor and shown in the
// detail, then swiped away, declined once and then confirmed). One app start serves them all.
#include "app/appcontext.h"
#include "app/settings/themenotifier.h"
#include "core/utils/blockingwait.h"
#include "data/database/daos/lorebooksdao.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "domain/repositories/personarepository.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"
#include "warningcollector.h"

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives one running application through its window: clicks and typed text go in through the
// controls, and results are read back both from the QML objects, looked up by object name, and
// from the database behind them. The test functions share the app, its database and its window, so
// each one ends back on the home screen, and what one stores is there for the next. Most checks
// poll, because storing, page transitions and list updates finish some time after the click that
// caused them. Teardown ends the app and then fails the run if a warning was collected.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

class TestLibraryScreens : public QObject {
    Q_OBJECT

private slots:
    // The slots run in the order they are declared here, not the order of their definitions below,
    // so moving a declaration changes what data a test finds.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void personasAreCreatedEditedMadeDefaultAndDeleted();
    // Before the characters: an imported card brings a lorebook of its own.
    void lorebookIsCreatedAndAnEntryAddedShownAndSwipedAway();
    void detailOfAnIdThatIsNotPositiveIsNotFound();
    void charactersAreImportedFoundEditedAndChattedWith();
    void charactersAreCreatedByHand();
    // Goes last because it opens the tile of Juniper, the character that the test before it
    // creates.
    void theStardustBurstGreetsEachOpeningOfTheSheet();

private:
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    // Gives null both when the name is not found and when the object is not a visual item, so
    // callers test the result before asking isVisible().
    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(find(name)); }
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no window.
    QObject* currentScreen() const { return ::currentScreen(m_app->window()); }
    void waitForScreen(const QString& name);
    // Without a root the search covers the whole window, while typeInto() falls back to the
    // current screen only. Fields and buttons of a sheet are therefore reached by passing the
    // sheet.
    void click(const QString& name, QObject* root = nullptr)
    {
        clickNamed(m_app->window(), root ? root : m_app->window(), name);
    }
    void typeInto(const QString& name, const QString& text, QObject* root = nullptr);
    // A field that is not there reads as "(missing)" and not as an empty error, so a comparison
    // that fails tells a wrong name from a field without an error.
    QString errorOf(const QString& name, QObject* root = nullptr)
    {
        QObject* field = findByName(root ? root : m_app->window(), name);
        return field ? field->property("errorText").toString() : QStringLiteral("(missing)");
    }
    void swipeTowardsTheStart(QQuickItem* card);
    void clearField(const QString& name);
    // Queries the database again on each call. Inside a QTRY_ macro, which evaluates its
    // expression repeatedly, this polls until the write behind a click has arrived.
    QList<db::Lorebook> lorebooks()
    {
        return BlockingWait::wait(m_app->context().lorebooksDao().getAllLorebooks());
    }
    QList<LorebookEntryEntity> entries(qint64 lorebookId)
    {
        return BlockingWait::wait(
            m_app->context().lorebookRepository().getEntriesForLorebook(lorebookId));
    }
    // Reached through the properties of the current screen, so it is null whenever that screen has
    // no current tab, such as when an editor or a chat is on top. Call it with the home screen
    // showing.
    QObject* gallery() const
    {
        QObject* home = currentScreen();
        QObject* tab = home ? home->property("currentTab").value<QObject*>() : nullptr;
        return tab ? tab->property("viewModel").value<QObject*>() : nullptr;
    }
    QStringList galleryNames() const;
    QList<CharacterEntity> characters()
    {
        return BlockingWait::wait(m_app->context().characterRepository().getAllCharacters());
    }
    QList<PersonaEntity> personas()
    {
        return BlockingWait::wait(m_app->context().personaRepository().getAllPersonas());
    }

    // Declared before the app so that it is destroyed after it: the app works in this directory
    // for as long as it lives.
    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
};

void TestLibraryScreens::initTestCase()
{
    // Installed before the app is built, so warnings from construction and start-up count as well.
    WarningCollector::install();
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(OnboardedStart::start(*m_app));
    m_app->window()->requestActivate();
    // The simulated mouse and keys go to this window, so nothing is clicked before it is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
}

// Qt Test calls this before each test function. The ten seconds go beyond the usual five of
// QTRY_VERIFY, since a notice stays up for a while by itself.
void TestLibraryScreens::init()
{
    // A notice left by the flow before sits over the bottom of the window, where the floating
    // buttons are, until it goes.
    QTRY_VERIFY_WITH_TIMEOUT(
        !find(QStringLiteral("noticeHost"))->property("opened").toBool(), 10000);
}

void TestLibraryScreens::cleanupTestCase()
{
    // The app goes first, so that a warning raised while its window and engine are torn down is
    // still in the list checked next.
    m_app.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

// Call this after each step that changes the page and before the next click. A failed wait marks
// the test as failed but returns only from this helper, so the caller runs on.
void TestLibraryScreens::waitForScreen(const QString& name)
{
    // The null check matters because the expression is polled while the pages are changing.
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == name);
    // The route host takes no input while a page transition runs.
    QTRY_VERIFY(!find(QStringLiteral("routeHost"))->property("busy").toBool());
}

void TestLibraryScreens::typeInto(const QString& name, const QString& text, QObject* root)
{
    QObject* field = findByName(root ? root : currentScreen(), name);
    QVERIFY2(field, qPrintable(name));
    commitText(field, text);
}

// Empties a field with real key presses, as a user would. The key goes to the window, which hands
// it to the item with active focus, so the inner input is focused first; with all its text
// selected, one Backspace removes everything.
void TestLibraryScreens::clearField(const QString& name)
{
    QObject* field = findByName(currentScreen(), name);
    QVERIFY2(field, qPrintable(name));
    auto* input = field->property("input").value<QQuickItem*>();
    QVERIFY(input);
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "selectAll");
    QTest::keyClick(m_app->window(), Qt::Key_Backspace);
}

// Drags from 90% of the card's width to 10%, in 16 moves of a twentieth each. On a card 400 wide
// that is from x = 360 to x = 40 in steps of 20, so the pointer stays on the card. The position is
// kept in fractions and rounded only for each event, so rounding errors do not add up.
void TestLibraryScreens::swipeTowardsTheStart(QQuickItem* card)
{
    QQuickWindow* window = m_app->window();
    // Mouse events take window coordinates, while the card's own start at its corner, hence the
    // mapping to the scene.
    const QPointF start = card->mapToScene(QPointF(card->width() * 0.9, card->height() / 2));
    QTest::mousePress(window, Qt::LeftButton, {}, start.toPoint());
    QPointF at = start;
    for (int step = 0; step < 16; ++step) {
        at.rx() -= card->width() / 20;
        QTest::mouseMove(window, at.toPoint());
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at.toPoint());
}

void TestLibraryScreens::personasAreCreatedEditedMadeDefaultAndDeleted()
{
    m_app->navigation().push(QStringLiteral("/personas"));
    waitForScreen(QStringLiteral("personasScreen"));
    QTRY_VERIFY(item("personasEmpty") && item("personasEmpty")->isVisible());

    // A blank name is refused under the field; a good one is stored trimmed.
    click(QStringLiteral("addPersona"));
    waitForScreen(QStringLiteral("personaEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("New Persona"));
    // Three spaces rather than nothing: the name has to be trimmed before it is tested for being
    // empty.
    typeInto(QStringLiteral("personaName"), QStringLiteral("   "));
    click(QStringLiteral("savePersona"), currentScreen());
    QTRY_COMPARE(findByName(currentScreen(), "personaName")->property("errorText").toString(),
        QStringLiteral("Name cannot be empty"));
    typeInto(QStringLiteral("personaName"), QStringLiteral(" Mira "));
    typeInto(QStringLiteral("personaDescription"), QStringLiteral("A traveller from the coast."));
    click(QStringLiteral("savePersona"), currentScreen());
    waitForScreen(QStringLiteral("personasScreen"));
    QTRY_COMPARE(personas().size(), 1);
    QCOMPARE(personas().at(0).name(), QStringLiteral("Mira"));
    // Being the only persona does not make it the default; that takes the menu, further down.
    QVERIFY(!personas().at(0).isDefault());
    QTRY_VERIFY(item("persona_Mira"));

    // The tile opens the editor with the stored text.
    click(QStringLiteral("persona_Mira"));
    waitForScreen(QStringLiteral("personaEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Edit Persona"));
    QTRY_COMPARE(findByName(currentScreen(), "personaDescription")->property("text").toString(),
        QStringLiteral("A traveller from the coast."));
    typeInto(QStringLiteral("personaName"), QStringLiteral("Mira Vale"));
    // Sixty letters without a space leave no word boundary to wrap at, which the narrow window
    // below depends on.
    typeInto(QStringLiteral("personaDescription"), QString(60, QLatin1Char('w')));
    click(QStringLiteral("savePersona"), currentScreen());
    waitForScreen(QStringLiteral("personasScreen"));
    QTRY_COMPARE(personas().at(0).name(), QStringLiteral("Mira Vale"));

    // A description of one long word wraps inside its card, in a narrow window too.
    const QSize size = m_app->window()->size();
    m_app->window()->resize(360, size.height());
    QQuickItem* subtitle = nullptr;
    // The assignment sits inside the polled condition, so the lookup is repeated until the list
    // shows a tile under the new name. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((subtitle = qobject_cast<QQuickItem*>(
                     findByName(find(QStringLiteral("persona_Mira Vale")), "tileSubtitle"))));
    QTRY_COMPARE(subtitle->property("text").toString(), QString(60, QLatin1Char('w')));
    QTRY_VERIFY(subtitle->property("lineCount").toInt() > 1);
    // More than one line is not enough by itself: the widest line must also fit the width the text
    // was given.
    QVERIFY(subtitle->property("contentWidth").toReal() <= subtitle->width());
    // The window is shared with the tests that follow, so its size is put back before going on.
    m_app->window()->resize(size);

    // The menu makes it the default: the star shows.
    QObject* tile = nullptr;
    QTRY_VERIFY((tile = find(QStringLiteral("persona_Mira Vale"))));
    click(QStringLiteral("personaMenu"), tile);
    click(QStringLiteral("menuSetDefault"));
    QTRY_VERIFY(personas().at(0).isDefault());
    QTRY_VERIFY(qobject_cast<QQuickItem*>(findByName(tile, "defaultStar"))->isVisible());

    // Deleting asks first; only "Delete" deletes.
    click(QStringLiteral("personaMenu"), tile);
    click(QStringLiteral("menuDelete"));
    click(QStringLiteral("dialogCancel"));
    // Nothing signals that a deletion did not happen, so a fixed pause gives a wrong one time to
    // reach the database before the count is read.
    QTest::qWait(300);
    QCOMPARE(personas().size(), 1);
    click(QStringLiteral("personaMenu"), tile);
    click(QStringLiteral("menuDelete"));
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(personas().isEmpty());
    QTRY_VERIFY(item("personasEmpty") && item("personasEmpty")->isVisible());
    m_app->navigation().pop();
    // Gives the transition back to the home screen time to end, since clicks made during it would
    // be lost.
    QTest::qWait(400);
}

// Names in the order of the model's rows, which is what the sort check compares. Without a gallery
// or a model the list is empty, so a polled comparison simply tries again.
QStringList TestLibraryScreens::galleryNames() const
{
    auto* list
        = gallery() ? gallery()->property("characters").value<QAbstractItemModel*>() : nullptr;
    QStringList names;
    for (int row = 0; list && row < list->rowCount(); ++row)
        names << list->index(row, 0).data(list->roleNames().key("name")).toString();
    return names;
}

void TestLibraryScreens::charactersAreImportedFoundEditedAndChattedWith()
{
    QTRY_VERIFY(gallery());
    QTRY_VERIFY(item("galleryEmpty") && item("galleryEmpty")->isVisible());

    // Files dropped on the gallery: a card of our own and, when they are here, a real one.
    const QString card = m_home.filePath(QStringLiteral("mira.json"));
    QFile file(card);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"spec":"chara_card_v2","spec_version":"2.0","data":{"name":"Mira Vale",
        "description":"A cartographer of night cities.","first_mes":"You're late.",
        "alternate_greetings":["The map moved.","Sit down."],"tags":["maps","night","cartography",
        "fantasy","slow burn"]}})");
    // Closing writes out what is still buffered; the import opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    QList<QUrl> drops { QUrl::fromLocalFile(card) };
    const QString real = QStringLiteral(LOOMWELL_FIXTURES_DIR "/cards/png/codex_Astra_Q.png");
    // The fixture is optional. Later counts compare with drops.size(), which is 1 or 2, so the
    // test holds either way.
    const bool withReal = QFileInfo::exists(real);
    if (withReal)
        drops << QUrl::fromLocalFile(real);
    QMetaObject::invokeMethod(gallery(), "importFiles", Q_ARG(QList<QUrl>, drops));
    QTRY_COMPARE(characters().size(), drops.size());
    QTRY_VERIFY(item("character_Mira Vale"));
    // The import's notice sits over the bottom of the window until it goes.
    QTRY_VERIFY_WITH_TIMEOUT(
        !find(QStringLiteral("noticeHost"))->property("opened").toBool(), 10000);
    QObject* tile = find(QStringLiteral("character_Mira Vale"));
    // The card carries five tags so that the tile cannot show them all and needs its marker for
    // the rest.
    QTRY_VERIFY(qobject_cast<QQuickItem*>(findByName(tile, "moreTags"))->isVisible());
    if (withReal) {
        QTRY_VERIFY(find(QStringLiteral("character_Astra Q")));
        QTRY_VERIFY(qobject_cast<QQuickItem*>(
            findByName(find(QStringLiteral("character_Astra Q")), "avatarImage"))
                        ->isVisible());
    }

    // Search through a tag, then sort by name.
    click(QStringLiteral("searchToggle"));
    QTRY_VERIFY(find(QStringLiteral("gallerySearch")));
    // The text is in the card's tag "cartography" and in its description but not in its name, and
    // it is upper case, so a search by name alone or one that minds case would find nothing.
    commitText(find(QStringLiteral("gallerySearch")), QStringLiteral("CARTOG"));
    QTRY_COMPARE(galleryNames(), QStringList { "Mira Vale" });
    commitText(find(QStringLiteral("gallerySearch")), QStringLiteral("zzz"));
    QTRY_VERIFY(item("galleryNoResults") && item("galleryNoResults")->isVisible());
    // Closing the search drops its text too: after "zzz" matched nothing, the full list has to
    // come back.
    click(QStringLiteral("searchToggle"));
    QTRY_COMPARE(galleryNames().size(), drops.size());
    click(QStringLiteral("sortButton"));
    click(QStringLiteral("sortName"));
    // Mira Vale was dropped first, so Astra Q in front shows that the sort took effect. With a
    // single card the order would prove nothing.
    if (withReal)
        QTRY_COMPARE(galleryNames(), (QStringList { "Astra Q", "Mira Vale" }));

    // The sheet shows the card and starts a chat that opens on the first message.
    click(QStringLiteral("character_Mira Vale"));
    QTRY_VERIFY(find(QStringLiteral("characterSheet"))->property("opened").toBool());
    QTRY_COMPARE(find(QStringLiteral("characterName"))->property("text").toString(),
        QStringLiteral("Mira Vale"));
    click(QStringLiteral("startChat"));
    waitForScreen(QStringLiteral("chatScreen"));
    QTRY_VERIFY(!find(QStringLiteral("characterSheet"))->property("visible").toBool());
    m_app->navigation().pop();
    QTest::qWait(400);

    // Edit from the sheet: the editor loads the card and saves the change.
    click(QStringLiteral("character_Mira Vale"));
    QTRY_VERIFY(find(QStringLiteral("characterSheet"))->property("opened").toBool());
    click(QStringLiteral("editCharacter"));
    waitForScreen(QStringLiteral("characterEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Edit Character"));
    QTRY_COMPARE(findByName(currentScreen(), "field_name")->property("text").toString(),
        QStringLiteral("Mira Vale"));
    // Greetings are numbered from 0, so the card's two alternates are greeting_0 and greeting_1,
    // and the one added below becomes greeting_2.
    QVERIFY(findByName(currentScreen(), "greeting_1"));
    typeInto(QStringLiteral("field_name"), QStringLiteral("Mira Sol"));
    typeInto(QStringLiteral("field_description"), QStringLiteral("Maps the night."));
    click(QStringLiteral("addGreeting"), currentScreen());
    QTRY_VERIFY(findByName(currentScreen(), "greeting_2"));
    typeInto(QStringLiteral("greeting_2"), QStringLiteral("The ink is still wet."));
    click(QStringLiteral("sectionHeader_Advanced"), currentScreen());
    typeInto(QStringLiteral("field_tags"), QStringLiteral("maps, lighthouse"));
    click(QStringLiteral("saveCharacter"), currentScreen());
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == QLatin1String("homeScreen"));
    // Looks the character up by its new name on each call. Until the change is stored it returns
    // an empty entity, whose description does not match, so the comparison below keeps polling.
    const auto mira = [this] {
        for (const CharacterEntity& c : characters()) {
            if (c.name() == QLatin1String("Mira Sol"))
                return c;
        }
        return CharacterEntity();
    };
    QTRY_COMPARE(mira().description(), QStringLiteral("Maps the night."));
    QTRY_VERIFY(!find(QStringLiteral("characterSheet"))->property("visible").toBool());

    // Its sheet, opened again, shows it as it now is, and a chat started there takes the new
    // name and opens on the first message with the three greetings as its other swipes.
    QTRY_VERIFY_WITH_TIMEOUT(
        !find(QStringLiteral("noticeHost"))->property("opened").toBool(), 10000);
    click(QStringLiteral("character_Mira Sol"));
    QTRY_VERIFY(find(QStringLiteral("characterSheet"))->property("opened").toBool());
    QTRY_COMPARE(find(QStringLiteral("characterName"))->property("text").toString(),
        QStringLiteral("Mira Sol"));
    // Collects the texts of the visible chips in child order, passing over children that have no
    // text property. A hidden row counts as no tags.
    const auto shownTags = [this] {
        QStringList tags;
        auto* chips = item(QStringLiteral("characterTags"));
        for (QQuickItem* chip : chips ? chips->childItems() : QList<QQuickItem*>()) {
            if (chip->isVisible() && !chip->property("text").isNull())
                tags << chip->property("text").toString();
        }
        return chips && chips->isVisible() ? tags : QStringList();
    };
    QTRY_COMPARE(shownTags(), (QStringList { "maps", "lighthouse" }));
    click(QStringLiteral("startChat"));
    waitForScreen(QStringLiteral("chatScreen"));
    // The id comes from the screen because the same character already has a chat from before the
    // rename; only the new one must carry the new title.
    const qint64 chatId = currentScreen()->property("chatId").toLongLong();
    QCOMPARE(BlockingWait::wait(m_app->context().chatRepository().getChatById(chatId)).title(),
        QStringLiteral("Mira Sol"));
    QTRY_COMPARE(findByName(currentScreen(), "chatTitle")->property("text").toString(),
        QStringLiteral("Mira Sol"));
    QQuickItem* counter = nullptr;
    QTRY_VERIFY(
        (counter = qobject_cast<QQuickItem*>(findByName(currentScreen(), "alternativeCounter")))
        && counter->isVisible());
    // Four alternatives: the first message, the two greetings of the imported card and the one
    // added in the editor. The counter starts at 1.
    QCOMPARE(counter->property("text").toString(), QStringLiteral("1/4"));
    m_app->navigation().pop();
    QTest::qWait(400);
}

void TestLibraryScreens::charactersAreCreatedByHand()
{
    // Characters from the import are still stored, so the check is for one more than before and
    // not for a fixed number.
    const qsizetype before = characters().size();
    click(QStringLiteral("createCharacter"));
    waitForScreen(QStringLiteral("characterEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("New Character"));

    // A blank name is refused under the field; leaving after an edit asks first.
    click(QStringLiteral("saveCharacter"), currentScreen());
    QTRY_COMPARE(findByName(currentScreen(), "field_name")->property("errorText").toString(),
        QStringLiteral("Name cannot be empty"));
    typeInto(QStringLiteral("field_name"), QStringLiteral(" Juniper "));
    // Asks the screen itself to go back, with the unsaved name in place, so that the question
    // comes up; cancelling it must leave the editor open.
    QMetaObject::invokeMethod(currentScreen(), "goBack");
    click(QStringLiteral("dialogCancel"));
    QTest::qWait(300);
    QCOMPARE(currentScreen()->objectName(), QStringLiteral("characterEditScreen"));

    click(QStringLiteral("addGreeting"), currentScreen());
    QTRY_VERIFY(findByName(currentScreen(), "greeting_0"));
    typeInto(QStringLiteral("greeting_0"), QStringLiteral("Mushrooms?"));
    click(QStringLiteral("sectionHeader_Advanced"), currentScreen());
    // The blank piece between the commas must be dropped and the spaces trimmed, leaving "forest"
    // and "spirit".
    typeInto(QStringLiteral("field_tags"), QStringLiteral("forest, , spirit"));
    click(QStringLiteral("saveCharacter"), currentScreen());
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == QLatin1String("homeScreen"));
    QTRY_COMPARE(characters().size(), before + 1);
    QTRY_VERIFY(find(QStringLiteral("character_Juniper")));
    // The wait for the Juniper tile above makes sure there is a match here; otherwise the loop
    // could end without comparing anything.
    for (const CharacterEntity& c : characters()) {
        if (c.name() == QLatin1String("Juniper"))
            QCOMPARE(c.tags(), (QStringList { "forest", "spirit" }));
    }
}

void TestLibraryScreens::theStardustBurstGreetsEachOpeningOfTheSheet()
{
    m_app->context().themeNotifier().setTheme(LoomwellThemeId::astralGrimoire);
    QTRY_VERIFY(m_app->theme().stardustBurst());
    QTest::qWait(400);
    QObject* sheet = find(QStringLiteral("characterSheet"));
    QObject* burst = findByName(sheet, QStringLiteral("stardustBurst"));
    QVERIFY(burst);
    for (int opening = 0; opening < 2; ++opening) {
        // Made before the click so that no early change is missed, and made anew for each opening
        // so that the count starts at zero.
        QSignalSpy played(burst, SIGNAL(progressChanged()));
        click(QStringLiteral("character_Juniper"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_COMPARE(burst->property("progress").toReal(), 1.0);
        // A progress of 1.0 could be left over from the opening before. More than two changes show
        // that the burst ran through its steps this time.
        QVERIFY2(played.size() > 2, qPrintable(QStringLiteral("opening %1").arg(opening)));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        // The sheet has to be gone completely before the next round, or the click on the tile
        // would not be a new opening.
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }
    // The theme belongs to the shared app, so the standard one is restored for whatever runs next.
    m_app->context().themeNotifier().setTheme(LoomwellThemeId::standard);
    QTRY_VERIFY(!m_app->theme().stardustBurst());
}

void TestLibraryScreens::lorebookIsCreatedAndAnEntryAddedShownAndSwipedAway()
{
    m_app->navigation().push(QStringLiteral("/lorebooks"));
    waitForScreen(QStringLiteral("lorebooksScreen"));
    QTRY_VERIFY(item("lorebooksEmpty") && item("lorebooksEmpty")->isVisible());

    // The sheet refuses a blank name, then creates the lorebook with the sliders untouched.
    click(QStringLiteral("addLorebook"));
    QObject* sheet = find(QStringLiteral("lorebookSettingsSheet"));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(findByName(sheet, "lorebookSheetTitle")->property("text").toString(),
        QStringLiteral("New Lorebook"));
    click(QStringLiteral("saveLorebook"), sheet);
    QTRY_COMPARE(
        errorOf(QStringLiteral("lorebookName"), sheet), QStringLiteral("Name is required"));
    typeInto(QStringLiteral("lorebookName"), QStringLiteral(" Ember Hill "), sheet);
    click(QStringLiteral("saveLorebook"), sheet);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QTRY_COMPARE(lorebooks().size(), 1);
    const db::Lorebook book = lorebooks().at(0);
    QCOMPARE(book.name, QStringLiteral("Ember Hill"));
    // These three values were never entered: they are what the sheet's untouched sliders store.
    QCOMPARE(book.scanDepth, 2);
    QCOMPARE(book.tokenBudget, 2500);
    QCOMPARE(book.ttl, 4);
    QObject* card = nullptr;
    QTRY_VERIFY((card = find(QStringLiteral("lorebook_Ember Hill"))));
    QTRY_COMPARE(findByName(card, "entryCountChip")->property("text").toString(),
        QStringLiteral("0 entries"));

    // The card opens the lorebook, which has no entries yet.
    click(QStringLiteral("lorebook_Ember Hill"));
    waitForScreen(QStringLiteral("lorebookDetailScreen"));
    QTRY_COMPARE(currentScreen()->property("title").toString(), QStringLiteral("Ember Hill"));
    QTRY_VERIFY(findByName(currentScreen(), "entriesEmpty")
        && qobject_cast<QQuickItem*>(findByName(currentScreen(), "entriesEmpty"))->isVisible());

    // The editor asks for keys and content, then stores the entry and goes back.
    click(QStringLiteral("addEntry"), currentScreen());
    waitForScreen(QStringLiteral("lorebookEntryEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("New Entry"));
    click(QStringLiteral("saveEntry"), currentScreen());
    QTRY_COMPARE(errorOf(QStringLiteral("entryKeys"), currentScreen()),
        QStringLiteral("At least one key is required"));
    // One save reports both fields at once, so after the wait for the first error this one is
    // compared without polling.
    QCOMPARE(errorOf(QStringLiteral("entryContent"), currentScreen()),
        QStringLiteral("Content is required"));
    typeInto(QStringLiteral("entryKeys"), QStringLiteral(" dragon, , wyrm "));
    typeInto(QStringLiteral("entryContent"), QStringLiteral("Dragons sleep under the hill."));
    // Letters never reach a number field; a cleared one stores its usual value.
    typeInto(QStringLiteral("entryPriority"), QStringLiteral("abc"));
    // The field still shows 10, the value a new entry starts with, because the letters were turned
    // away.
    QCOMPARE(findByName(currentScreen(), "entryPriority")->property("text").toString(),
        QStringLiteral("10"));
    clearField(QStringLiteral("entryInsertionOrder"));
    typeInto(QStringLiteral("entryPriority"), QStringLiteral("25"));
    click(QStringLiteral("segment_before_char"), currentScreen());
    click(QStringLiteral("saveEntry"), currentScreen());
    waitForScreen(QStringLiteral("lorebookDetailScreen"));
    QTRY_COMPARE(entries(book.id).size(), 1);
    const LorebookEntryEntity entry = entries(book.id).at(0);
    QCOMPARE(entry.keys(), (QStringList { "dragon", "wyrm" }));
    QCOMPARE(entry.priority(), 25);
    // The field was cleared and not refilled, so 100 is the value that stands in for an empty one.
    QCOMPARE(entry.insertionOrder(), 100);
    QCOMPARE(entry.position(), QStringLiteral("before_char"));

    // Untitled entries go by their first key.
    QQuickItem* entryCard = nullptr;
    QTRY_VERIFY((entryCard = qobject_cast<QQuickItem*>(findByName(currentScreen(), "entry_dragon")))
        && entryCard->isVisible());
    QCOMPARE(findByName(currentScreen(), "entryCountBadge")->property("text").toString(),
        QStringLiteral("1 entry"));

    // Tapping it opens it in the editor.
    click(QStringLiteral("entry_dragon"), currentScreen());
    waitForScreen(QStringLiteral("lorebookEntryEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Edit Entry"));
    QTRY_COMPARE(findByName(currentScreen(), "entryKeys")->property("text").toString(),
        QStringLiteral("dragon, wyrm"));
    // Nothing was changed in the editor this time, so going back leads straight to the detail.
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("lorebookDetailScreen"));

    // Declining the question puts the card back; confirming deletes the entry.
    QTRY_VERIFY(
        (entryCard = qobject_cast<QQuickItem*>(findByName(currentScreen(), "entry_dragon"))));
    swipeTowardsTheStart(entryCard);
    // Checked at once, without polling: the card has to stay swiped aside after the release while
    // the question is open.
    QVERIFY(entryCard->property("swipeProgress").toReal() > 0.5);
    click(QStringLiteral("dialogCancel"));
    QTRY_COMPARE(entryCard->property("swipeProgress").toReal(), 0.0);
    QCOMPARE(entries(book.id).size(), 1);

    swipeTowardsTheStart(entryCard);
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(entries(book.id).isEmpty());
    QTRY_VERIFY(
        qobject_cast<QQuickItem*>(findByName(currentScreen(), "entriesEmpty"))->isVisible());

    // Two pages were opened on top of the home screen, the list and the detail, so it takes two
    // pops to return.
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("lorebooksScreen"));
    m_app->navigation().pop();
    QTest::qWait(400);
}

void TestLibraryScreens::detailOfAnIdThatIsNotPositiveIsNotFound()
{
    // Zero is the nearest id that is not positive. The route must end on the not-found page and
    // not on an empty detail.
    m_app->navigation().push(QStringLiteral("/lorebooks/0"));
    waitForScreen(QStringLiteral("notFoundScreen"));
    m_app->navigation().pop();
    QTest::qWait(400);
}

QTEST_MAIN(TestLibraryScreens)
#include "tst_libraryscreens.moc"
