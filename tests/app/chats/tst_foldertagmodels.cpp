// The folder and tag dialogs and management screens over a real database: the name rules, what
// a create or rename stores and reports, refusals that leave the dialog usable, the tag's colour,
// and the management lists with their counts and deletions.
#include "../../domain/enginefixture.h"
#include "../../support/modelsignallog.h"
#include "app/chats/foldereditmodel.h"
#include "app/chats/foldermanagemodel.h"
#include "app/chats/tageditmodel.h"
#include "app/chats/tagmanagemodel.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/chattagsrepository.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// What a watched query reads now.
template <typename T> T readNow(Watch<T> query)
{
    // Pumps the event loop until the watch has its first value. After five seconds without one the
    // result is a default T, so for a list a read that timed out looks the same as an empty table.
    const bool read = QTest::qWaitFor([&query] { return query->hasValue(); }, 5000);
    return read ? query->value() : T();
}

// The order is the repository's own, and tests below rely on it when they take a folder by
// position, such as at(1) for "Slice" after "Quests".
QList<ChatFolder> storedFolders(EngineStore& store)
{
    return readNow(store.app().chatFoldersRepository().watchAllFolders());
}

QList<ChatTag> storedTags(EngineStore& store)
{
    return readNow(store.app().chatTagsRepository().watchAllTags());
}

// Reads the stored names rather than a model's rows, so a test can tell what was written from what
// is shown.
QStringList folderNames(EngineStore& store)
{
    QStringList names;
    for (const ChatFolder& folder : storedFolders(store))
        names << folder.name();
    return names;
}

// The list's rows, each its roles' values joined by "|".
QStringList rows(QAbstractItemModel* model, const QList<QByteArray>& roles)
{
    // Roles are looked up by name, as a QML delegate would do it. A value that is not set turns
    // into an empty text, so a tag without a colour reads "plain|". A misspelt role name falls
    // back to role 0 and is not reported here.
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList values;
        for (const QByteArray& role : roles)
            values << model->index(row, 0).data(model->roleNames().key(role)).toString();
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

// Makes every write of `table` fail the way a full disk would, leaving reads as they were.
void refuseWrites(EngineStore& store, const QString& table, const QString& operation)
{
    // The trigger aborts the statement before a row is touched, and its message travels up as the
    // error text. Just the one operation is refused, so rows can still be inserted where DELETE is
    // blocked. The trigger stays in this store's database, and its name holds the table alone, so
    // a second call for the same table would clash. SQLite fires it per row: a delete that matches
    // nothing still succeeds.
    store.run([table, operation](Connection& c) {
        c.execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %1 BEGIN "
                                 "SELECT RAISE(ABORT, 'disk is full'); END")
                      .arg(table, operation));
        return 0;
    });
}

} // namespace

// Each test has its own EngineStore. The edit dialogs answer in two steps: submit() checks the
// name rules at once, so those errors are read directly, while a clash or a failed write comes
// back from the database and has to be waited for. On success finished carries the new id, or -1
// after a rename.
class TestFolderTagModels : public QObject {
    Q_OBJECT

private slots:
    void nameRules_data();
    void nameRules();
    void folderCreateAndRename();
    void refusedFolderLeavesTheDialogUsable();
    void failedStoreIsShownInTheDialog();
    void tagKeepsItsColour();
    void duplicateTagInOtherCaseIsRefused();
    void folderListCountsChatsPerFolder();
    void deletingAFolderUnfilesItsChats();
    void tagListAndDeletion();
};

void TestFolderTagModels::nameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("maxLength");
    // The exact message expected; an empty one means that the name is accepted.
    QTest::addColumn<QString>("problem");

    const QString empty = QStringLiteral("Name cannot be empty");
    const QString invalid = QStringLiteral("Name contains invalid characters");
    const int folder = FolderTagEditModel::folderNameMax;
    const int tag = FolderTagEditModel::tagNameMax;
    QTest::newRow("nothing") << QString() << folder << empty;
    // The line break is a control character too, but the ends are trimmed before the characters
    // are checked, so this counts as empty and not as invalid.
    QTest::newRow("blanks and a line break") << QStringLiteral("  \n ") << folder << empty;
    // The same tab that is refused inside a name is harmless at its ends, because trimming removes
    // it first.
    QTest::newRow("trimmed ends") << QStringLiteral("\t Quests \n") << folder << QString();
    QTest::newRow("bell inside (Cc)") << QStringLiteral("Que\asts") << folder << invalid;
    QTest::newRow("tab inside (Cc)") << QStringLiteral("Que\tsts") << tag << invalid;
    QTest::newRow("zero-width space (Cf)") << QStringLiteral("Que\u200Bsts") << tag << invalid;
    // This mark stands at the very start, yet trimming does not help: it is a format character and
    // not white space, so it is still there when the characters are checked.
    QTest::newRow("right-to-left mark (Cf)") << QStringLiteral("\u200FQuests") << tag << invalid;
    // U+E0001, a format character outside the basic plane: two UTF-16 code units.
    QTest::newRow("language tag (Cf, astral)")
        << QStringLiteral("Quests") + QString::fromUcs4(U"\U000E0001") << tag << invalid;
    // The moon also takes two UTF-16 code units, like the refused character above, so the check
    // has to judge whole code points to let one through and stop the other.
    QTest::newRow("emoji and accents") << QStringLiteral("Café ☕ 🌙") << tag << QString();
    // The limit itself is allowed; 64 passes and 65 is the first length refused. The tag rows do
    // the same around 32.
    QTest::newRow("folder of 64") << QString(64, QLatin1Char('f')) << folder << QString();
    QTest::newRow("folder of 65") << QString(65, QLatin1Char('f')) << folder
                                  << QStringLiteral("Name cannot be longer than 64 characters");
    // The length counts after trimming: 36 characters go in, 32 are left, and that fits the tag
    // limit.
    QTest::newRow("tag of 32 with blanks around")
        << QStringLiteral("  ") + QString(32, QLatin1Char('t')) + QStringLiteral("  ") << tag
        << QString();
    QTest::newRow("tag of 33") << QString(33, QLatin1Char('t')) << tag
                               << QStringLiteral("Name cannot be longer than 32 characters");
}

void TestFolderTagModels::nameRules()
{
    QFETCH(QString, name);
    QFETCH(int, maxLength);
    QFETCH(QString, problem);
    // The rule is a static function of the text and the limit, so it is checked here without a
    // store or an open dialog.
    QCOMPARE(FolderTagEditModel::problemWith(name, maxLength), problem);
}

void TestFolderTagModels::folderCreateAndRename()
{
    EngineStore store;
    FolderEditModel editor(&store.app());
    QSignalSpy finished(&editor, &FolderTagEditModel::finished);

    // Id 0 opens the dialog for a new folder; any stored id opens it for a rename, as further
    // down.
    editor.openFor(0, {});
    QVERIFY(!editor.editing());
    // A refused name stores nothing and says why.
    editor.submit(QStringLiteral("   "));
    QCOMPARE(editor.nameError(), QStringLiteral("Name cannot be empty"));
    QVERIFY(!editor.busy());

    // A second submit while the first is being stored does nothing.
    editor.submit(QStringLiteral("  Quests "));
    // These checks run before control returns to the event loop, so the write cannot have reported
    // back yet. The error left by the blank name is already cleared at this point.
    QVERIFY(editor.busy());
    QCOMPARE(editor.nameError(), QString());
    editor.submit(QStringLiteral("Other"));
    // One signal and a single stored folder show that "Other" was dropped, not queued behind the
    // first name. The stored name is also the trimmed one.
    QTRY_COMPARE(finished.size(), 1);
    const qint64 id = finished.at(0).at(0).toLongLong();
    QVERIFY(id > 0);
    QVERIFY(!editor.busy());
    QCOMPARE(folderNames(store), QStringList { QStringLiteral("Quests") });
    QCOMPARE(storedFolders(store).at(0).id(), id);

    // Renaming reports -1; only the letter case changing is a rename of its own name.
    editor.openFor(id, QStringLiteral("Quests"));
    QVERIFY(editor.editing());
    QCOMPARE(editor.initialName(), QStringLiteral("Quests"));
    // Names clash without regard to case, so this new name matches the folder's own old one. The
    // clash check must leave out the folder being renamed, or a change of case would be refused.
    editor.submit(QStringLiteral("QUESTS"));
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toLongLong(), -1);
    QCOMPARE(folderNames(store), QStringList { QStringLiteral("QUESTS") });
}

void TestFolderTagModels::refusedFolderLeavesTheDialogUsable()
{
    EngineStore store;
    BlockingWait::wait(store.app().chatFoldersRepository().createFolder(QStringLiteral("Quests")));
    const qint64 slice = BlockingWait::wait(
        store.app().chatFoldersRepository().createFolder(QStringLiteral("Slice")));
    FolderEditModel editor(&store.app());
    QSignalSpy finished(&editor, &FolderTagEditModel::finished);

    editor.openFor(0, {});
    // The name passes the rules on its own and is refused because "Quests" is stored, so the error
    // arrives later and not from submit() directly.
    editor.submit(QStringLiteral("quests"));
    QTRY_COMPARE(editor.nameError(), QStringLiteral("A folder with this name already exists"));
    QVERIFY(!editor.busy());
    // Renaming into another folder's name is refused the same way.
    editor.openFor(slice, QStringLiteral("Slice"));
    // Opening the dialog again clears the error of the previous attempt.
    QCOMPARE(editor.nameError(), QString());
    editor.submit(QStringLiteral("QUESTS"));
    QTRY_COMPARE(editor.nameError(), QStringLiteral("A folder with this name already exists"));
    QVERIFY(!editor.busy());
    // Neither refusal may emit finished, since that is the signal that a name was stored.
    QVERIFY(finished.isEmpty());

    // Still open and usable: a good name goes through.
    editor.submit(QStringLiteral("Slice of life"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toLongLong(), -1);
    QCOMPARE(editor.nameError(), QString());
    QCOMPARE(folderNames(store), (QStringList { "Quests", "Slice of life" }));
}

void TestFolderTagModels::failedStoreIsShownInTheDialog()
{
    EngineStore store;
    // Blocks inserts before the dialog opens, so the failure can come just from the write and not
    // from the name rules.
    refuseWrites(store, QStringLiteral("chat_tags"), QStringLiteral("INSERT"));
    TagEditModel editor(&store.app());
    QSignalSpy finished(&editor, &FolderTagEditModel::finished);
    editor.openFor(0, {}, {});
    editor.submit(QStringLiteral("fun"));
    // The dialog puts its own prefix before the database's text. The test checks the two parts
    // separately, which leaves room for further wording between them.
    QTRY_VERIFY(editor.nameError().startsWith(QStringLiteral("Failed: ")));
    QVERIFY(editor.nameError().contains(QStringLiteral("disk is full")));
    QVERIFY(!editor.busy());
    QVERIFY(finished.isEmpty());
}

void TestFolderTagModels::tagKeepsItsColour()
{
    EngineStore store;
    TagEditModel editor(&store.app());
    QSignalSpy finished(&editor, &FolderTagEditModel::finished);
    // The palette is text in the form #aarrggbb, while a stored colour is the same value as a
    // number: index 5 is "#ff64b5f6", stored as 0xFF64B5F6.
    QCOMPARE(editor.palette(),
        (QStringList { "#ffe57373", "#ffffb74d", "#fffff176", "#ff81c784", "#ff4dd0e1", "#ff64b5f6",
            "#ffba68c8", "#ffa1887f" }));

    // A new tag starts red; the blue swatch is chosen.
    editor.openFor(0, {}, {});
    QCOMPARE(editor.colorIndex(), 0);
    editor.selectColor(5);
    editor.submit(QStringLiteral("slow burn"));
    QTRY_COMPARE(finished.size(), 1);
    const qint64 id = finished.at(0).at(0).toLongLong();
    QVERIFY(id > 0);
    QCOMPARE(storedTags(store).at(0).color(), std::optional<qint64>(0xFF64B5F6));

    // A colour from elsewhere (not in the palette) survives a rename; so does having none.
    const qint64 gold = BlockingWait::wait(
        store.app().chatTagsRepository().createTag(0xFFD4A855, QStringLiteral("favourite")));
    const qint64 plain = BlockingWait::wait(
        store.app().chatTagsRepository().createTag(std::nullopt, QStringLiteral("plain")));
    editor.openFor(gold, QStringLiteral("favourite"), QStringLiteral("#ffd4a855"));
    // Index -1 means that no swatch is marked. The rename must then pass on the colour it was
    // opened with; falling back to swatch 0 would turn this tag red.
    QCOMPARE(editor.colorIndex(), -1);
    editor.submit(QStringLiteral("favourites"));
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toLongLong(), -1);
    // An empty colour text stands for a tag without a colour. It must be stored as no value again,
    // which the std::nullopt in the map below confirms.
    editor.openFor(plain, QStringLiteral("plain"), QString());
    QCOMPARE(editor.colorText(), QString());
    editor.submit(QStringLiteral("plainer"));
    QTRY_COMPARE(finished.size(), 3);

    // Keyed by name, so the comparison does not depend on the order in which the tags are listed.
    QMap<QString, std::optional<qint64>> colours;
    for (const ChatTag& tag : storedTags(store))
        colours.insert(tag.name(), tag.color());
    QCOMPARE(colours,
        (QMap<QString, std::optional<qint64>> { { "slow burn", 0xFF64B5F6 },
            { "favourites", 0xFFD4A855 }, { "plainer", std::nullopt } }));
}

void TestFolderTagModels::duplicateTagInOtherCaseIsRefused()
{
    EngineStore store;
    BlockingWait::wait(
        store.app().chatTagsRepository().createTag(0xFFE57373, QStringLiteral("Comedy")));
    TagEditModel editor(&store.app());
    QSignalSpy finished(&editor, &FolderTagEditModel::finished);
    editor.openFor(0, {}, {});
    // A swatch other than the initial one, so that a dialog falling back to index 0 after the
    // refusal would be noticed.
    editor.selectColor(3);
    // Differs from the stored "Comedy" in case and in the blanks around it; neither makes it a new
    // name.
    editor.submit(QStringLiteral(" comedy "));
    QTRY_COMPARE(editor.nameError(), QStringLiteral("A tag with this name already exists"));
    QVERIFY(!editor.busy());
    // The choice made so far stays, and the dialog still creates.
    QCOMPARE(editor.colorIndex(), 3);
    editor.submit(QStringLiteral("drama"));
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(finished.at(0).at(0).toLongLong() > 0);
    QCOMPARE(editor.nameError(), QString());
}

void TestFolderTagModels::folderListCountsChatsPerFolder()
{
    EngineStore store;
    ChatFoldersRepository& folders = store.app().chatFoldersRepository();
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 quests = BlockingWait::wait(folders.createFolder(QStringLiteral("Quests")));
    BlockingWait::wait(folders.createFolder(QStringLiteral("Slice")));
    const QList<qint64> chats { store.addChat(mira), store.addChat(mira), store.addChat(mira) };
    // Files the first two chats and leaves the third in no folder, so the counts below must add up
    // to two and not three.
    BlockingWait::wait(store.app().chatRepository().bulkMoveChatsToFolder(chats.mid(0, 2), quests));

    FolderManageModel model(&store.app());
    // Watches the model for the rest of the test and reports signals that do not fit its rows.
    QAbstractItemModelTester tester(model.folders());
    QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
    QVERIFY(!model.empty());
    QTRY_COMPARE(rows(model.folders(), { "name", "countText" }),
        (QStringList { "Quests|2 chats", "Slice|0 chats" }));

    // A chat moving over changes the counts in place.
    ModelSignalLog log(*model.folders());
    const qint64 slice = storedFolders(store).at(1).id();
    BlockingWait::wait(store.app().chatRepository().bulkMoveChatsToFolder({ chats.at(0) }, slice));
    // One chat left and one arrived, so both rows read 1. The text must also switch from "chats"
    // to the singular.
    QTRY_COMPARE(rows(model.folders(), { "name", "countText", "chatCount" }),
        (QStringList { "Quests|1 chat|1", "Slice|1 chat|1" }));
    // The number of signals is left open, but each must be a change: removing and inserting rows,
    // or a reset, would make a view lose its place. The log is printed if the check fails.
    QVERIFY2(std::all_of(log.lines.cbegin(), log.lines.cend(),
                 [](const QString& line) { return line.startsWith(QStringLiteral("change")); }),
        qPrintable(log.lines.join(QStringLiteral(", "))));
}

void TestFolderTagModels::deletingAFolderUnfilesItsChats()
{
    EngineStore store;
    ChatFoldersRepository& folders = store.app().chatFoldersRepository();
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 quests = BlockingWait::wait(folders.createFolder(QStringLiteral("Quests")));
    BlockingWait::wait(folders.createFolder(QStringLiteral("Slice")));
    const qint64 chat = store.addChat(mira);
    BlockingWait::wait(store.app().chatRepository().bulkMoveChatsToFolder({ chat }, quests));

    FolderManageModel model(&store.app());
    QAbstractItemModelTester tester(model.folders());
    QSignalSpy notices(&model, &ScreenModel::notice);
    QTRY_COMPARE(rows(model.folders(), { "name", "countText" }),
        (QStringList { "Quests|1 chat", "Slice|0 chats" }));

    model.remove(quests);
    QTRY_COMPARE(rows(model.folders(), { "name" }), QStringList { "Slice" });
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Folder deleted"));
    // The chat itself must outlive its folder: it can still be read, and its folder id is empty.
    QVERIFY(!BlockingWait::wait(store.app().chatRepository().getChatById(chat)).folderId());

    // A refused delete keeps the folder and says why.
    refuseWrites(store, QStringLiteral("chat_folders"), QStringLiteral("DELETE"));
    model.remove(storedFolders(store).at(0).id());
    QTRY_COMPARE(notices.size(), 2);
    QVERIFY(notices.at(1).at(0).toString().startsWith(QStringLiteral("Failed to delete folder: ")));
    // The second argument of the notice is its tone, which is how a failure is told apart from the
    // plain message of a success.
    QCOMPARE(notices.at(1).at(1).toInt(), int(NoticeCenter::Tone::Failure));
    QCOMPARE(folderNames(store), QStringList { "Slice" });
}

void TestFolderTagModels::tagListAndDeletion()
{
    EngineStore store;
    ChatTagsRepository& tags = store.app().chatTagsRepository();
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 chat = store.addChat(mira);
    // Built before a tag exists, so the screen first has to become Ready with no rows and then
    // pick up the tags created below without being opened again.
    TagManageModel model(&store.app());
    QAbstractItemModelTester tester(model.tags());
    QSignalSpy notices(&model, &ScreenModel::notice);
    QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
    QVERIFY(model.empty());

    const qint64 comedy = BlockingWait::wait(tags.createTag(0xFFFFB74D, QStringLiteral("comedy")));
    const qint64 plain = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("plain")));
    BlockingWait::wait(tags.updateTagsForChat(chat, { comedy, plain }, {}));
    QTRY_COMPARE(
        rows(model.tags(), { "name", "tagColor" }), (QStringList { "comedy|#ffffb74d", "plain|" }));

    model.remove(comedy);
    QTRY_COMPARE(rows(model.tags(), { "name" }), QStringList { "plain" });
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Tag deleted"));
    // Deleting the tag must also take it off the chat that carried it, and leave the chat's other
    // tag in place.
    QList<qint64> left;
    for (const ChatTag& tag : readNow(tags.watchTagsForChat(chat)))
        left << tag.id();
    QCOMPARE(left, QList<qint64> { plain });

    refuseWrites(store, QStringLiteral("chat_tags"), QStringLiteral("DELETE"));
    model.remove(plain);
    QTRY_COMPARE(notices.size(), 2);
    QVERIFY(notices.at(1).at(0).toString().startsWith(QStringLiteral("Failed to delete tag: ")));
    // Read without waiting: the failure notice has already arrived, and the row must still be
    // there at that moment.
    QCOMPARE(rows(model.tags(), { "name" }), QStringList { "plain" });
}

QTEST_GUILESS_MAIN(TestFolderTagModels)
#include "tst_foldertagmodels.moc"
