// The chat list organised for real, on a database of its own and driven through its controls
// as a user would: folders and tags made, renamed, recoloured and deleted under the name rules;
// the list filtered by a folder and two tags, sorted and grouped, and the filter found again
// after a restart; chats selected and moved, tagged and deleted together, the selection kept
// by opening a chat and ended by the settings; and real chat files imported and exported again
// from the chat screen. One app start serves all but the restart.
#include "app/appcontext.h"
#include "app/common/minuteclock.h"
#include "core/utils/blockingwait.h"
#include "core/utils/htmlsanitizer.h"
#include "data/parsers/chatimportservice.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/chattagsrepository.h"
#include "fakefilepicker.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"
#include "ui/navigation.h"
#include "warningcollector.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The app's QML module is linked in as a static plugin. Qt does not search for those at run time,
// so it has to be named once in the program.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

// The first value of a watched query.
template <typename T> T firstValueOf(const Watch<T>& watch)
{
    // The spy is made before the value is checked, so a change arriving from then on is recorded.
    // wait() runs the event loop, which lets the query deliver its first result.
    QSignalSpy changed(watch.get(), &LiveQueryBase::changed);
    if (!watch->hasValue())
        changed.wait(5000);
    // After five seconds without a result the caller gets an empty value, which folderNamed() and
    // tagNamed() turn into 0.
    return watch->hasValue() ? watch->value() : T();
}

} // namespace

// The tests build on each other in the order of their declaration. The first makes the folders and
// tags, the second files four chats under them, and the third needs those four chats listed by
// title, without a filter or groups. They share one app and one library in m_home, so a test run
// by itself may miss what an earlier one leaves behind.
class TestChatOrganisation : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: initTestCase() once before the tests, init() before each
    // of them, and cleanupTestCase() once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void foldersAndTagsAreManagedUnderTheNameRules();
    void theListIsFilteredSortedGroupedAndKeptAcrossARestart();
    void chatsAreSelectedMovedTaggedAndDeleted();
    void realChatsAreImportedAndExportedAgain();
    void openedFilesGoInAsIfDropped();

private:
    void startApp();
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(find(name)); }
    // The leading :: calls the function from the helper header; without it the name would mean
    // this member.
    QObject* currentScreen() const { return ::currentScreen(m_app->window()); }
    void waitForScreen(const QString& name);
    // Without a root the whole window is searched. A dialog's own buttons need the dialog as root,
    // because several dialogs have a "dialogConfirm".
    void click(const QString& name, QObject* root = nullptr)
    {
        clickNamed(m_app->window(), root ? root : m_app->window(), name);
    }
    void longPress(const QString& name);
    void waitForNoticeToGo();
    void showChatList();
    void resetFilterInTheSheet();
    // A dialog or sheet of the screen shown now (the chat list has dialogs of the same kind as
    // the screens above it).
    QObject* popup(const QString& name) const { return findByName(currentScreen(), name); }
    // The popup has to exist in both cases: waiting for it to close means that it is still found
    // but no longer visible.
    void waitOpened(const QString& name, bool opened = true)
    {
        // Shown, or gone after its closing transition (which still takes the window's input);
        // then the transition's time to settle.
        QTRY_VERIFY2(
            popup(name) && popup(name)->property("visible").toBool() == opened, qPrintable(name));
        QTest::qWait(350);
    }
    // Names a folder or tag in the dialog open now and confirms it.
    void submitName(const QString& dialog, const QString& field, const QString& name);
    // The chat list is a tab of the home screen and not a screen by itself, so currentScreen()
    // does not return it.
    QObject* chatsTab() const;
    QStringList listed(const QByteArray& role = "title") const;
    // The titles listed, in title order, where the list's own order is not the point.
    QStringList listedSet() const
    {
        QStringList titles = listed();
        titles.sort();
        return titles;
    }
    // Empty when there is no message item yet, which lets a test poll for the text it expects.
    QString lastNotice() const
    {
        QObject* message = find(QStringLiteral("snackbarMessage"));
        return message ? message->property("text").toString() : QString();
    }
    // The colour the snackbar is drawn in now.
    QColor noticeColour() const
    {
        QObject* snackbar = find(QStringLiteral("snackbar"));
        return snackbar ? snackbar->property("backgroundColor").value<QColor>() : QColor();
    }
    AppContext& context() { return m_app->context(); }
    // The id of the folder or tag with exactly this name, or 0 when there is none.
    qint64 folderNamed(const QString& name);
    qint64 tagNamed(const QString& name);

    // Declared before m_app and so destroyed after it: the folder outlives the app that keeps its
    // library in it.
    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
    // Owned by the app's context and valid as long as m_app lives. startApp() sets it anew after
    // the restart.
    FakeFilePicker* m_picker = nullptr;
};

void TestChatOrganisation::initTestCase()
{
    // Before the app starts, so that warnings logged while it loads are counted too.
    WarningCollector::install();
    startApp();
}

// Opens the app on m_home, so a second call finds the library and the settings of the first. A
// running app has to be destroyed beforehand: the assignment makes the new one before it lets the
// old one go, and both would have the same library open.
void TestChatOrganisation::startApp()
{
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(OnboardedStart::start(*m_app));
    auto picker = std::make_unique<FakeFilePicker>();
    // Taken before the move, after which `picker` is empty.
    m_picker = picker.get();
    context().setFilePicker(std::move(picker));
    // The window has to be active and exposed before the tests send it clicks and keys.
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
}

void TestChatOrganisation::init()
{
    waitForNoticeToGo();
}

void TestChatOrganisation::waitForNoticeToGo()
{
    // A notice sits over the bottom of the window, where the floating buttons are, until it goes.
    QTRY_VERIFY_WITH_TIMEOUT(
        !find(QStringLiteral("noticeHost"))->property("opened").toBool(), 10000);
}

void TestChatOrganisation::cleanupTestCase()
{
    // The app is shut down before the warnings are read, so those logged while it closes count as
    // well.
    m_app.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

// Two waits in this order: the new screen becomes the current one first, while the transition to
// it may still be running.
void TestChatOrganisation::waitForScreen(const QString& name)
{
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == name);
    // The route host takes no input while a page transition runs.
    QTRY_VERIFY(!find(QStringLiteral("routeHost"))->property("busy").toBool());
}

void TestChatOrganisation::longPress(const QString& name)
{
    QQuickItem* target = nullptr;
    // The lookup is part of the condition and so repeated on each try; a tile that the list has
    // just rebuilt is found as well.
    QTRY_VERIFY2((target = item(name)) && target->isVisible(), qPrintable(name));
    const QPoint centre
        = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mousePress(m_app->window(), Qt::LeftButton, {}, centre);
    // Longer than Qt's default press-and-hold time of 800 ms, so the release comes after the long
    // press has been recognised.
    QTest::qWait(900);
    QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, centre);
}

// Does not wait for the dialog to close, because a refused name leaves it open. A caller that
// expects the name to be accepted waits for that itself.
void TestChatOrganisation::submitName(
    const QString& dialog, const QString& field, const QString& name)
{
    waitOpened(dialog);
    commitText(findByName(popup(dialog), field), name);
    click(QStringLiteral("dialogConfirm"), popup(dialog));
}

// Resetting also closes the sheet, without "Apply". The wait at the end keeps the next click from
// landing on a sheet that is still closing.
void TestChatOrganisation::resetFilterInTheSheet()
{
    click(QStringLiteral("chatFilterButton"));
    waitOpened(QStringLiteral("chatFilterSheet"));
    click(QStringLiteral("filterReset"), popup(QStringLiteral("chatFilterSheet")));
    waitOpened(QStringLiteral("chatFilterSheet"), false);
}

void TestChatOrganisation::showChatList()
{
    m_app->navigation().setHomeTabIndex(Navigation::chatListTab);
    // The tab can exist before it is shown, so finding it is not enough.
    QTRY_VERIFY(chatsTab() && qobject_cast<QQuickItem*>(chatsTab())->isVisible());
    // The tabs cross-fade; taps wait for it.
    QTest::qWait(400);
}

QObject* TestChatOrganisation::chatsTab() const
{
    return findByName(m_app->window(), QStringLiteral("chatsScreen"));
}

// Reads the model behind the list and not the tiles, so rows scrolled out of view are included. A
// missing tab, view model or model gives an empty list, which lets QTRY_COMPARE poll this while
// the screen is being built. The role is looked up by its QML name.
QStringList TestChatOrganisation::listed(const QByteArray& role) const
{
    QObject* tab = chatsTab();
    QObject* model = tab ? tab->property("viewModel").value<QObject*>() : nullptr;
    auto* chats = model ? model->property("chats").value<QAbstractItemModel*>() : nullptr;
    QStringList values;
    for (int row = 0; chats && row < chats->rowCount(); ++row)
        values << chats->index(row, 0).data(chats->roleNames().key(role)).toString();
    return values;
}

qint64 TestChatOrganisation::folderNamed(const QString& name)
{
    for (const ChatFolder& folder :
        firstValueOf(context().chatFoldersRepository().watchAllFolders())) {
        if (folder.name() == name)
            return folder.id();
    }
    return 0;
}

qint64 TestChatOrganisation::tagNamed(const QString& name)
{
    for (const ChatTag& tag : firstValueOf(context().chatTagsRepository().watchAllTags())) {
        if (tag.name() == name)
            return tag.id();
    }
    return 0;
}

// Leaves the folders Quests and Slice and the tags Angst, Quest and Lore+ for the tests after it.
// Scratch and "Drop me" exist just to be deleted.
void TestChatOrganisation::foldersAndTagsAreManagedUnderTheNameRules()
{
    m_app->navigation().push(QStringLiteral("/chat/folders"));
    waitForScreen(QStringLiteral("folderManageScreen"));
    QTRY_VERIFY(item("foldersEmpty") && item("foldersEmpty")->isVisible());

    // Blank and duplicate (in other letter case) names are refused in the dialog.
    click(QStringLiteral("addFolder"));
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral("   "));
    // Kept for the duplicate check further down: the dialog is the same object each time it opens,
    // so the pointer stays good after it has been closed and opened again.
    QObject* field = findByName(popup(QStringLiteral("folderEditDialog")), "folderNameField");
    QTRY_COMPARE(field->property("shownError").toString(), QStringLiteral("Name cannot be empty"));
    // The dialog is still open after the refusal, so no new click on "addFolder" is needed. The
    // spaces around the name are trimmed, as the name of the card below shows.
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral(" Quests "));
    waitOpened(QStringLiteral("folderEditDialog"), false);
    QTRY_VERIFY(item("folderCard_Quests"));
    click(QStringLiteral("addFolder"));
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral("QUESTS"));
    QTRY_COMPARE(field->property("shownError").toString(),
        QStringLiteral("A folder with this name already exists"));
    // After a duplicate too, another name in the same open dialog is accepted.
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral("Slice of life"));
    waitOpened(QStringLiteral("folderEditDialog"), false);
    QTRY_VERIFY(item("folderCard_Slice of life"));
    click(QStringLiteral("addFolder"));
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral("Scratch"));
    waitOpened(QStringLiteral("folderEditDialog"), false);

    // Renamed through its card; deleted after the question.
    click(QStringLiteral("folderCard_Slice of life"));
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral("Slice"));
    waitOpened(QStringLiteral("folderEditDialog"), false);
    QTRY_VERIFY(item("folderCard_Slice"));
    // The delete button opens the question, and "dialogDelete" answers it; the card must be gone
    // and the notice must be drawn in the success colour.
    click(QStringLiteral("deleteFolder_Scratch"));
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(!item("folderCard_Scratch"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("Folder deleted"));
    QCOMPARE(noticeColour(), m_app->theme().success());
    QVERIFY(folderNamed(QStringLiteral("Quests")) > 0);
    QVERIFY(folderNamed(QStringLiteral("Slice")) > 0);
    m_app->navigation().pop();
    QTest::qWait(400);

    waitForNoticeToGo();
    m_app->navigation().push(QStringLiteral("/chat/tags"));
    waitForScreen(QStringLiteral("tagManageScreen"));
    QTRY_VERIFY(item("tagsEmpty") && item("tagsEmpty")->isVisible());
    for (const QString& name : { QStringLiteral("Angst"), QStringLiteral("Lore"),
             QStringLiteral("Quest"), QStringLiteral("Drop me") }) {
        click(QStringLiteral("addTag"));
        submitName(QStringLiteral("tagEditDialog"), QStringLiteral("tagNameField"), name);
        waitOpened(QStringLiteral("tagEditDialog"), false);
        QTRY_VERIFY(item(QStringLiteral("tagCard_") + name));
    }
    click(QStringLiteral("addTag"));
    submitName(
        QStringLiteral("tagEditDialog"), QStringLiteral("tagNameField"), QStringLiteral("angst"));
    // Looked up again, because tags have a dialog and a name field of their own.
    field = findByName(popup(QStringLiteral("tagEditDialog")), "tagNameField");
    QTRY_COMPARE(field->property("shownError").toString(),
        QStringLiteral("A tag with this name already exists"));
    // Cancelled while the refused name is still in the field, so no fifth tag is made.
    click(QStringLiteral("dialogCancel"), popup(QStringLiteral("tagEditDialog")));
    waitOpened(QStringLiteral("tagEditDialog"), false);

    // Recoloured (the sixth swatch is blue) and renamed in one go.
    click(QStringLiteral("tagCard_Lore"));
    // The swatch is clicked before submitName(), so the dialog has to be open already.
    // submitName() then adds the name and confirms both changes together.
    waitOpened(QStringLiteral("tagEditDialog"));
    click(QStringLiteral("swatch_5"), popup(QStringLiteral("tagEditDialog")));
    submitName(
        QStringLiteral("tagEditDialog"), QStringLiteral("tagNameField"), QStringLiteral("Lore+"));
    waitOpened(QStringLiteral("tagEditDialog"), false);
    // Comes before the colour check on purpose: the loop below compares nothing when no tag has
    // the new name.
    QTRY_VERIFY(tagNamed(QStringLiteral("Lore+")) > 0);
    {
        auto watch = context().chatTagsRepository().watchAllTags();
        QTRY_VERIFY(watch->hasValue());
        for (const ChatTag& tag : watch->value()) {
            // Alpha comes first: FF is opaque, followed by 64 red, B5 green and F6 blue. The value
            // is optional because a tag can have no colour.
            if (tag.name() == QLatin1String("Lore+"))
                QCOMPARE(tag.color(), std::optional<qint64>(0xFF64B5F6));
        }
    }
    click(QStringLiteral("deleteTag_Drop me"));
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(!item("tagCard_Drop me"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("Tag deleted"));
    QCOMPARE(noticeColour(), m_app->theme().success());
    m_app->navigation().pop();
    QTest::qWait(400);
}

// Sets up four chats through the repositories and then works the list through its controls. Bridge
// is in Quests with Angst and Quest, Archive in Quests with Angst, Cellar in Slice without a tag,
// and Dunes unfiled with Quest. The expected lists below follow from this.
void TestChatOrganisation::theListIsFilteredSortedGroupedAndKeptAcrossARestart()
{
    // Four chats of one character: two in Quests, one in Slice, one unfiled; tagged.
    CharacterEntity mira({ .name = QStringLiteral("Mira") });
    const qint64 character
        = BlockingWait::wait(context().characterRepository().createCharacter(mira));
    const qint64 quests = folderNamed(QStringLiteral("Quests"));
    const qint64 slice = folderNamed(QStringLiteral("Slice"));
    const qint64 angst = tagNamed(QStringLiteral("Angst"));
    const qint64 quest = tagNamed(QStringLiteral("Quest"));
    // An id of 0 means that the first test did not leave its folders and tags; stopping here gives
    // a clearer failure than a wrong list later.
    QVERIFY(quests && slice && angst && quest);
    QHash<QString, qint64> chat;
    // The chats date from yesterday, one minute apart: Bridge at minute 1, Archive at 2, Cellar at
    // 3 and Dunes at 4. The third test relies on their being about a day old. Alphabetical order
    // differs from this order, so the later sort by title has something to show.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    int minute = 0;
    for (const QString& title : { QStringLiteral("Bridge"), QStringLiteral("Archive"),
             QStringLiteral("Cellar"), QStringLiteral("Dunes") }) {
        const QDateTime at = start.addSecs(60 * ++minute);
        ChatEntity entity({ .characterId = character,
            .title = title,
            .createdAt = at,
            .updatedAt = at,
            .lastMessageAt = at });
        chat.insert(title, BlockingWait::wait(context().chatRepository().createChat(entity)));
    }
    ChatRepository& chats = context().chatRepository();
    BlockingWait::wait(chats.bulkMoveChatsToFolder({ chat["Bridge"], chat["Archive"] }, quests));
    BlockingWait::wait(chats.bulkMoveChatsToFolder({ chat["Cellar"] }, slice));
    ChatTagsRepository& tags = context().chatTagsRepository();
    BlockingWait::wait(tags.applyBulkTagDiff({ chat["Bridge"], chat["Archive"] }, { angst }, {}));
    BlockingWait::wait(tags.applyBulkTagDiff({ chat["Bridge"], chat["Dunes"] }, { quest }, {}));

    showChatList();
    QTRY_COMPARE(listedSet(), (QStringList { "Archive", "Bridge", "Cellar", "Dunes" }));

    // A folder, then two tags that must both be carried.
    click(QStringLiteral("folderPill_Quests"));
    QTRY_COMPARE(listedSet(), (QStringList { "Archive", "Bridge" }));
    click(QStringLiteral("tagPill_Angst"));
    click(QStringLiteral("tagPill_Quest"));
    QTRY_COMPARE(listed(), QStringList { "Bridge" });
    // "All" lifts the folder but not the tags: Bridge is still the one chat with both.
    click(QStringLiteral("folderPill_All"));
    QTRY_COMPARE(listed(), QStringList { "Bridge" });
    // A second tap takes the tag off again. With Quest left, Dunes joins Bridge, which also shows
    // that the folder no longer counts.
    click(QStringLiteral("tagPill_Angst"));
    QTRY_COMPARE(listedSet(), (QStringList { "Bridge", "Dunes" }));

    // The filter sheet changes nothing until "Apply"; "Reset" clears it.
    click(QStringLiteral("chatFilterButton"));
    waitOpened(QStringLiteral("chatFilterSheet"));
    click(QStringLiteral("filterFolder_Unfiled"), popup(QStringLiteral("chatFilterSheet")));
    // Compared at once and without waiting, since the choice in the sheet must not have reached
    // the list yet.
    QCOMPARE(listedSet(), (QStringList { "Bridge", "Dunes" }));
    click(QStringLiteral("filterApply"), popup(QStringLiteral("chatFilterSheet")));
    // The sheet adds its folder to the tag already chosen: of the two chats with Quest, Dunes is
    // the unfiled one.
    QTRY_COMPARE(listed(), QStringList { "Dunes" });
    waitOpened(QStringLiteral("chatFilterSheet"), false);
    resetFilterInTheSheet();
    QTRY_COMPARE(listed().size(), 4);

    // Sorted by title and grouped by folder; then a folder and a tag for the restart.
    click(QStringLiteral("chatSortButton"));
    click(QStringLiteral("sortMode_3"));
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge", "Cellar", "Dunes" }));
    // Choosing a sort mode closes the menu, so it is opened again for the grouping.
    click(QStringLiteral("chatSortButton"));
    click(QStringLiteral("groupByFolder"));
    // Unfiled chats come first, then Quests and Slice, with the titles in order inside each group.
    // Dunes thus moves from the last place to the first.
    QTRY_COMPARE(listed(), (QStringList { "Dunes", "Archive", "Bridge", "Cellar" }));
    QCOMPARE(listed("section"), (QStringList { "Unfiled", "Quests", "Quests", "Slice" }));
    click(QStringLiteral("folderPill_Quests"));
    click(QStringLiteral("tagPill_Angst"));
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge" }));

    // A new folder from the pill row filters by it at once.
    click(QStringLiteral("newFolderPill"));
    submitName(QStringLiteral("folderEditDialog"), QStringLiteral("folderNameField"),
        QStringLiteral("Later"));
    // No chat is in the new folder, so an empty list shows that it was chosen as the filter when
    // it was made.
    QTRY_VERIFY(chatsTab()->property("viewModel").value<QObject*>()->property("empty").toBool());
    // Angst is still chosen from before; both chats in Quests carry it, so both come back.
    click(QStringLiteral("folderPill_Quests"));
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge" }));

    // Everything chosen is found again after a restart.
    m_app.reset();
    startApp();
    showChatList();
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge" }));
    QCOMPARE(listed("section"), (QStringList { "Quests", "Quests" }));
    QVERIFY(item("tagPill_Angst")->property("selected").toBool());
    QVERIFY(item("folderPill_Quests")->property("selected").toBool());
    resetFilterInTheSheet();
    QTRY_COMPARE(listed().size(), 4);
    // The reset clears the filter but leaves sorting and grouping alone. The grouping is switched
    // off by hand here, because the next test starts from a plain list sorted by title.
    click(QStringLiteral("chatSortButton"));
    click(QStringLiteral("groupByFolder"));
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge", "Cellar", "Dunes" }));
}

void TestChatOrganisation::chatsAreSelectedMovedTaggedAndDeleted()
{
    showChatList();
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge", "Cellar", "Dunes" }));
    // The ids in the order of the titles. Sorting by title keeps that order while chats are moved
    // and tagged, so a row number found later still fits this list.
    const QStringList ids = listed("chatId");
    // The object name of a tile is built from the chat's id, so the title is turned into a row and
    // the row into an id. The title has to be in the list, because at() does not accept the -1 of
    // a failed search. After the deletion at the end the rows no longer match `ids`.
    const auto tile = [&](const QString& title) {
        return QStringLiteral("chat_") + ids.at(listed().indexOf(title));
    };
    const QString title = QStringLiteral("appBarTitle");
    auto* tab = chatsTab();

    // A week on, the tile shown all along tells its time anew, as it stands.
    QObject* cellar = find(tile("Cellar"));
    QObject* cellarTime = findByName(cellar, QStringLiteral("chatTime"));
    QCOMPARE_NE(cellarTime->property("text").toString(), QStringLiteral("1 week ago"));
    MinuteClock& clock = context().minuteClock();
    // Cellar is one day old less three minutes at most when it was made, so seven days on it is
    // just under eight days old: one week.
    clock.setTimeSource([] { return QDateTime::currentDateTime().addDays(7); });
    clock.tick();
    QCOMPARE(cellarTime->property("text").toString(), QStringLiteral("1 week ago"));
    // The same object as before: the text changed inside the tile, and the tile was not built
    // anew.
    QCOMPARE(find(tile("Cellar")), cellar);
    // An empty source goes back to the real time; the tick makes the tiles show it before the test
    // goes on.
    clock.setTimeSource({});
    clock.tick();

    // A long press selects that chat only; the pills go and the bar counts.
    longPress(tile("Cellar"));
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("1 selected"));
    QVERIFY(!item("folderPills")->isVisible());
    // In selection mode a plain click adds a chat instead of opening it.
    click(tile("Dunes"));
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("2 selected"));

    // Move: Cellar is in Slice and Dunes unfiled, so the dialog starts on "Unfiled".
    click(QStringLiteral("bulkMove"));
    waitOpened(QStringLiteral("chatMoveDialog"));
    QObject* move = popup(QStringLiteral("chatMoveDialog"));
    // The chats are in different places, so there is no common folder to show and the dialog falls
    // back to "Unfiled".
    QTRY_VERIFY(findByName(move, "moveTarget_Unfiled")
        && findByName(move, "moveTarget_Unfiled")->property("checked").toBool());
    click(QStringLiteral("moveTarget_Quests"), move);
    click(QStringLiteral("dialogConfirm"), move);
    QTRY_COMPARE(lastNotice(), QStringLiteral("Moved 2 chats"));
    QCOMPARE(noticeColour(), m_app->theme().success());
    // A finished action ends the selection; the next long press therefore starts a new one. Cellar
    // and Dunes are in Quests from here on.
    QTRY_VERIFY(!item("selectionBottomBar")->isVisible());

    // Tags: Angst is on two of the three chosen, so it starts mixed; one tap adds it to all.
    longPress(tile("Archive"));
    click(tile("Cellar"));
    click(tile("Dunes"));
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("3 selected"));
    // Opening a chat and coming back keeps the selection.
    m_app->navigation().pushNamed(QStringLiteral("chat"), { { "chatId", ids.at(0) } });
    waitForScreen(QStringLiteral("chatScreen"));
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("homeScreen"));
    QCOMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("3 selected"));

    // Archive has had Angst since the second test, and Cellar gets it here behind the selection's
    // back. Dunes is the one of the three without it, which gives the mixed state.
    BlockingWait::wait(context().chatTagsRepository().applyBulkTagDiff(
        { ids.at(listed().indexOf("Cellar")).toLongLong() }, { tagNamed(QStringLiteral("Angst")) },
        {}));
    click(QStringLiteral("bulkTags"));
    waitOpened(QStringLiteral("chatTagPicker"));
    QObject* picker = popup(QStringLiteral("chatTagPicker"));
    QTRY_VERIFY(findByName(picker, "tagRow_Angst"));
    QCOMPARE(
        findByName(findByName(picker, "tagRow_Angst"), "tagCheck")->property("checkState").toInt(),
        int(Qt::PartiallyChecked));
    // One tap on a mixed tag means "on all"; taking it off would need another.
    click(QStringLiteral("tagRow_Angst"), picker);
    QTRY_COMPARE(
        findByName(findByName(picker, "tagRow_Angst"), "tagCheck")->property("checkState").toInt(),
        int(Qt::Checked));
    click(QStringLiteral("dialogConfirm"), picker);
    QTRY_COMPARE(lastNotice(), QStringLiteral("Tags updated"));
    QCOMPARE(noticeColour(), m_app->theme().success());
    QTRY_VERIFY(!item("selectionBottomBar")->isVisible());
    {
        // Dunes is the chat to look at, since the other two had the tag before.
        auto watch = context().chatTagsRepository().watchTagsForChat(
            ids.at(listed().indexOf("Dunes")).toLongLong());
        QTRY_VERIFY(watch->hasValue());
        QVERIFY(std::any_of(watch->value().cbegin(), watch->value().cend(),
            [](const ChatTag& t) { return t.name() == QLatin1String("Angst"); }));
    }

    // The settings end selection mode.
    click(QStringLiteral("chatMoreButton"));
    click(QStringLiteral("selectChats"));
    // Entered from the menu the selection starts empty, unlike after a long press, so there is
    // nothing to delete and the button is disabled.
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("0 selected"));
    QVERIFY(!item("bulkDelete")->property("enabled").toBool());
    // The counterpart to opening a chat above: coming back from the settings shows the plain title
    // again.
    m_app->navigation().push(QStringLiteral("/settings/api"));
    QTest::qWait(400);
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("homeScreen"));
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("Chats"));

    // Invert, then delete after the question.
    click(QStringLiteral("chatMoreButton"));
    click(QStringLiteral("selectChats"));
    // Bridge and Archive are selected, so inverting leaves Cellar and Dunes: again two, but the
    // other two. The list after the deletion tells them apart.
    click(tile("Bridge"));
    click(tile("Archive"));
    click(QStringLiteral("selectionMoreButton"));
    click(QStringLiteral("invertSelection"));
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("2 selected"));
    click(QStringLiteral("bulkDelete"));
    click(QStringLiteral("dialogDelete"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("Deleted 2 chats"));
    QCOMPARE(noticeColour(), m_app->theme().success());
    QTRY_COMPARE(listed(), (QStringList { "Archive", "Bridge" }));
    QTRY_COMPARE(findByName(tab, title)->property("text").toString(), QStringLiteral("Chats"));
}

// Takes each fixture in through the chat list, exports it from the chat screen and parses the
// result with the importer's own parser. Original and export are thus compared as messages, so the
// two files may differ in their layout.
void TestChatOrganisation::realChatsAreImportedAndExportedAgain()
{
    // LOOMWELL_FIXTURES_DIR is a string literal set by the build; the compiler joins it with
    // "/chats".
    const QDir fixtures(QStringLiteral(LOOMWELL_FIXTURES_DIR "/chats"));
    const QStringList files = fixtures.entryList({ QStringLiteral("*.jsonl") }, QDir::Files);
    if (files.isEmpty())
        QSKIP("the shared fixtures are not here");
    CharacterEntity aqua({ .name = QStringLiteral("Aqua") });
    BlockingWait::wait(context().characterRepository().createCharacter(aqua));
    showChatList();

    for (const QString& name : files) {
        const QString path = fixtures.filePath(name);
        ChatParseResult original;
        try {
            // The reference is read before the app touches the file, and a file that does not
            // parse is left out before anything has been clicked.
            original = ChatImportService::parseFile(path);
        } catch (...) {
            continue; // a file the importer refuses (empty, say) is covered by its own tests
        }
        // The answer has to be ready before the click that asks for a file; the export below does
        // the same with its target.
        m_picker->answer(path);
        click(QStringLiteral("chatMoreButton"));
        click(QStringLiteral("importChat"));
        waitOpened(QStringLiteral("characterPicker"));
        click(QStringLiteral("pick_Aqua"), popup(QStringLiteral("characterPicker")));
        waitForScreen(QStringLiteral("chatScreen"));

        const QString exported = m_home.filePath(name + QStringLiteral(".out.jsonl"));
        m_picker->answer(exported);
        click(QStringLiteral("chatOptionsButton"));
        waitOpened(QStringLiteral("chatOptionsSheet"));
        click(QStringLiteral("optionExport"), popup(QStringLiteral("chatOptionsSheet")));
        QTRY_VERIFY2(QFileInfo::exists(exported), qPrintable(name));
        // The file can exist before it is completely written. The notice comes after the export
        // has finished, so the file is parsed only then.
        QTRY_COMPARE(lastNotice(), QStringLiteral("Chat exported successfully"));
        QCOMPARE(noticeColour(), m_app->theme().success());
        const ChatParseResult again = ChatImportService::parseFile(exported);
        // The counts are compared first, because the loops run over the original and take the same
        // index from the export. The swipes below follow the same order.
        QCOMPARE(again.messages.size(), original.messages.size());
        for (qsizetype i = 0; i < original.messages.size(); ++i) {
            const ParsedMessage& before = original.messages.at(i);
            const ParsedMessage& after = again.messages.at(i);
            QCOMPARE(after.isUser, before.isUser);
            // Messages are cleaned of unwanted HTML on their way through the app, so the original
            // is cleaned the same way before comparing.
            QCOMPARE(after.mes, sanitizeHtml(before.mes));
            QCOMPARE(after.swipes.size(), before.swipes.size());
            for (qsizetype j = 0; j < before.swipes.size(); ++j)
                QCOMPARE(after.swipes.at(j), sanitizeHtml(before.swipes.at(j)));
        }
        m_app->navigation().pop();
        waitForScreen(QStringLiteral("homeScreen"));
        // The notice of this export would lie over the bottom of the window when the next file
        // starts.
        waitForNoticeToGo();
    }
}

void TestChatOrganisation::openedFilesGoInAsIfDropped()
{
    // As a file manager hands them over while the gallery is shown: the card goes in at once,
    // the chat file asks for its character in the chat list.
    m_app->navigation().setHomeTabIndex(0);
    const QString card = m_home.filePath(QStringLiteral("opened-card.json"));
    const QString chat = m_home.filePath(QStringLiteral("opened.jsonl"));
    for (const auto& [path, bytes] :
        { std::pair { card, QByteArray(R"({"name":"Opened Card","first_mes":"Hi"})") },
            std::pair { chat,
                QByteArray(
                    "{\"character_name\":\"Opened Card\"}\n{\"mes\":\"Hello there\"}\n") } }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Has no "card" in its name, so the search below has somebody to hide.
    BlockingWait::wait(context().characterRepository().createCharacter(
        CharacterEntity({ .name = QStringLiteral("Bystander") })));
    m_app->openFiles({ card, chat });
    QTRY_COMPARE(m_app->navigation().homeTabIndex(), Navigation::chatListTab);
    waitOpened(QStringLiteral("characterPicker"));
    QObject* picker = popup(QStringLiteral("characterPicker"));
    // The card of the same call is offered here, so it went in before the chat needs it. Polled,
    // because the picker can open before its list is filled.
    QTRY_VERIFY(findByName(picker, QStringLiteral("pick_Opened Card")));
    QVERIFY(findByName(picker, QStringLiteral("pick_Bystander")));

    // Typing in the picker's search field leaves only the characters whose names hold it.
    QObject* field = findByName(picker, QStringLiteral("pickerSearch"));
    QVERIFY(field);
    // The search field wraps the item that takes the text. The click goes to the middle of that
    // item to give it the focus, since the key presses below are sent to the window and reach
    // whatever has the focus.
    auto* search = field->property("input").value<QQuickItem*>();
    QVERIFY(search);
    QTest::mouseClick(m_app->window(), Qt::LeftButton, {},
        search->mapToScene(QPointF(search->width() / 2, search->height() / 2)).toPoint());
    // Typed in small letters while the name has "Card", so the match has to ignore letter case.
    for (const char key : { 'c', 'a', 'r', 'd' })
        QTest::keyClick(m_app->window(), key);
    QTRY_VERIFY(!findByName(picker, QStringLiteral("pick_Bystander")));
    QVERIFY(findByName(picker, QStringLiteral("pick_Opened Card")));
    click(QStringLiteral("pick_Opened Card"), picker);
    waitForScreen(QStringLiteral("chatScreen"));
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("homeScreen"));
    // Counts the name over the whole library: the card must have gone in once, and importing the
    // chat must not have made a second character from the name in its header.
    int named = 0;
    for (const CharacterEntity& character :
        BlockingWait::wait(context().characterRepository().getAllCharacters()))
        named += character.name() == QLatin1String("Opened Card") ? 1 : 0;
    QCOMPARE(named, 1);
}

// The window needs a GUI application, which QTEST_MAIN creates here, unlike the variant without a
// GUI that the command-line tests use.
QTEST_MAIN(TestChatOrganisation)
#include "tst_chatorganisation.moc"
