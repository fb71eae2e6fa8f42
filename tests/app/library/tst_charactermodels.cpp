// The gallery, the character sheet and the character editor over a real database: search and
// the three sorts, card import through the dialog's path, starting a chat, and the editor's
// load, validation, save and avatar rules.
#include "../../domain/enginefixture.h"
#include "../../parsers/importtestsupport.h"
#include "app/library/characterdetailmodel.h"
#include "app/library/charactereditmodel.h"
#include "app/library/gallerymodel.h"
#include "data/database/timestamp.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "fakefilepicker.h"
#include "refusedwrites.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed moment in UTC, so that the dates in these tests depend neither on the clock nor on the
// local time zone.
const QDateTime day0 = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// Builds a character whose import date lies importedDay days after day0. The creation date is the
// same for every one, so it cannot be what decides an order. Tests that store the result pass 0 as
// the id and use the one addCharacter returns.
CharacterEntity character(qint64 id, const QString& name, int importedDay,
    const QStringList& tags = {}, const QString& description = {})
{
    return CharacterEntity({ .id = id,
        .name = name,
        .description = description,
        .tags = tags,
        .createdAt = day0,
        .importedAt = day0.addDays(importedDay) });
}

// Reduces cards to their names, in the order given, so that a sorted result can be compared with a
// plain list.
QStringList names(const QList<GalleryCard>& cards)
{
    QStringList shown;
    for (const GalleryCard& card : cards)
        shown << card.character.name();
    return shown;
}

// Looks the role number up by its name, the way a view addresses it. A misspelt name would not
// fail here: QHash::key returns 0 for an unknown value, and 0 is Qt::DisplayRole.
QVariant cell(QAbstractItemModel* model, int row, const QByteArray& role)
{
    return model->index(row, 0).data(model->roleNames().key(role));
}

// Reads one role from top to bottom, which checks the rows and their order in a single comparison.
QStringList column(QAbstractItemModel* model, const QByteArray& role)
{
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row)
        values << cell(model, row, role).toString();
    return values;
}

// A card whose JSON carries three alternate greetings and an extra key of its own.
QString cardJson()
{
    return QStringLiteral(R"({"spec":"chara_card_v2","spec_version":"2.0","data":{
        "name":"Mira","first_message":"Hello.","extensions":{"depth":4},
        "alternate_greetings":["Hi.","Hey.","Good evening."]}})");
}

} // namespace

// A test that needs a database builds its own EngineStore, so nothing carries over from one to the
// next. The models finish their work through the event loop: results are awaited with the QTRY_
// macros, while "nothing happened" is checked after a short qWait, since an immediate check would
// pass before anything could go wrong.
class TestCharacterModels : public QObject {
    Q_OBJECT

private slots:
    void filtersAndSorts_data();
    void filtersAndSorts();
    void previewIsTheNotesAsOneRunOfPlainText_data();
    void previewIsTheNotesAsOneRunOfPlainText();
    void galleryFollowsTheStoreAndChats();
    void queryOutlivesTheGallery();
    void importsRealCardsThroughTheDialog_data();
    void importsRealCardsThroughTheDialog();
    void importOntoAFullOrReadOnlyLibrarySaysSo_data();
    void importOntoAFullOrReadOnlyLibrarySaysSo();
    void importReportsFailuresAndIgnoresCancel();
    void droppedFilesGetOneLineEach();
    void onlyLaterArrivalsAnimate();
    void sheetStartsAChatWithGreetingsAndLorebooks();
    void sheetDeletesWithItsChats();
    void editorSplitsTagsAndKeepsCardKeys_data();
    void editorSplitsTagsAndKeepsCardKeys();
    void editorCreatesAndEditsKeepingTheImportDate();
    void editorRefusesABlankNameAndLeavesForAMissingCharacter();
    void editorCleansUpAvatarsItDidNotKeep();
};

// The rows refer to the four cards built in the test below, imported on days 0 to 3 in the order
// Ola, Anna, Zed, bram.
void TestCharacterModels::filtersAndSorts_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("import date, newest first") << QString() << int(GalleryModel::ImportDate)
                                               << QStringList { "bram", "Zed", "Anna", "Ola" };
    // Capitals come before small letters: Z is code 90 and b is 98, so "bram" follows "Zed". A
    // sort by language rules would place it second.
    QTest::newRow("name by character codes")
        << QString() << int(GalleryModel::Name) << QStringList { "Anna", "Ola", "Zed", "bram" };
    // Ola last chatted on day 9 and Anna on day 5, so they lead. The other two have no chat and
    // fall back to the import date, day 3 before day 2.
    QTest::newRow("last chatted: chats first, newest first, then import date")
        << QString() << int(GalleryModel::LastChatted)
        << QStringList { "Ola", "Anna", "bram", "Zed" };
    QTest::newRow("blanks filter nothing") << QStringLiteral("   ") << int(GalleryModel::Name)
                                           << QStringList { "Anna", "Ola", "Zed", "bram" };
    // The query is trimmed and compared without regard to case, so " FAN " finds Anna through
    // "Fantasy" and Zed through "fanfic".
    QTest::newRow("part of a tag, any case")
        << QStringLiteral(" FAN ") << int(GalleryModel::Name) << QStringList { "Anna", "Zed" };
    // Typed in small letters, while the description has "Lighthouse." with a capital and a full
    // stop: case is ignored here too, and the match may be a part of the text.
    QTest::newRow("a word of the description")
        << QStringLiteral("lighthouse") << int(GalleryModel::Name) << QStringList { "Ola" };
    QTest::newRow("part of a name")
        << QStringLiteral("RA") << int(GalleryModel::Name) << QStringList { "bram" };
    QTest::newRow("nothing") << QStringLiteral("xyz") << int(GalleryModel::Name) << QStringList {};
}

void TestCharacterModels::filtersAndSorts()
{
    QFETCH(QString, query);
    QFETCH(int, sort);
    QFETCH(QStringList, expected);

    const QList<GalleryCard> cards {
        GalleryModel::cardFor(
            character(1, QStringLiteral("Ola"), 0, {}, QStringLiteral("Keeps the Lighthouse."))),
        GalleryModel::cardFor(
            character(2, QStringLiteral("Anna"), 1, { QStringLiteral("Fantasy") })),
        GalleryModel::cardFor(character(
            3, QStringLiteral("Zed"), 2, { QStringLiteral("sci-fi"), QStringLiteral("fanfic") })),
        GalleryModel::cardFor(character(4, QStringLiteral("bram"), 3)),
    };
    // Only ids 1 and 2 have an entry. A missing id means the character was never chatted with,
    // which the last-chatted sort must handle.
    const QHash<qint64, QDateTime> lastChatted { { 1, day0.addDays(9) }, { 2, day0.addDays(5) } };
    // Filtering and sorting is a static function over plain values, so this test needs neither a
    // store nor a model.
    QCOMPARE(names(GalleryModel::filterAndSort(
                 cards, query, GalleryModel::SortOption(sort), lastChatted)),
        expected);
}

void TestCharacterModels::previewIsTheNotesAsOneRunOfPlainText_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("creatorNotes");
    QTest::addColumn<QString>("preview");

    // Empty creator notes make the preview fall back to the description. The markup goes, and so
    // do the blanks at both ends.
    QTest::newRow("tags dropped") << "  <p>A <b>bold</b> sailor.</p> "
                                  << ""
                                  << "A bold sailor.";
    // When both texts exist the notes win and the description is not appended.
    QTest::newRow("notes first") << "A sailor."
                                 << "<i>Notes</i>"
                                 << "Notes";
    // Two lines are shown: a blank line there would leave the second showing only "…".
    QTest::newRow("paragraphs") << "A sailor.\n\n  Loves the sea.\r\n\tAnd storms."
                                << ""
                                << "A sailor. Loves the sea. And storms.";
}

void TestCharacterModels::previewIsTheNotesAsOneRunOfPlainText()
{
    QFETCH(QString, description);
    QFETCH(QString, creatorNotes);
    QFETCH(QString, preview);
    // The helper has no parameter for creator notes, so they are put on the finished entity
    // afterwards.
    const CharacterEntity card
        = character(1, QStringLiteral("A"), 0, {}, description).withCreatorNotes(creatorNotes);
    QCOMPARE(GalleryModel::previewFor(card), preview);
}

// Follows one gallery through adding, sorting, chatting, searching and deleting. The model is
// never told to reload; it has to notice the changes in the store by itself.
void TestCharacterModels::galleryFollowsTheStoreAndChats()
{
    EngineStore store;
    GalleryModel gallery(&store.app());
    // Watches the model for the whole test and reports when the announced row changes do not match
    // the rows that are there.
    QAbstractItemModelTester tester(gallery.characters());
    // Before the first load an empty list proves nothing, so the check waits until the model is
    // ready.
    QTRY_COMPARE(gallery.status(), ScreenModel::Status::Ready);
    QVERIFY(gallery.empty());

    const qint64 old
        = store.addCharacter(character(0, QStringLiteral("Old"), 0, { "a", "b", "c", "d", "e" }));
    const qint64 fresh
        = store.addCharacter(character(0, QStringLiteral("Fresh"), 3, { "a", "b", "c" }));
    QTRY_COMPARE(column(gallery.characters(), "name"), (QStringList { "Fresh", "Old" }));
    // Row 1 is "Old" with five tags: three are shown and 5 - 3 = 2 are counted as more. "Fresh" in
    // row 0 has exactly three, which leaves 0.
    QCOMPARE(
        cell(gallery.characters(), 1, "shownTags").toStringList(), (QStringList { "a", "b", "c" }));
    QCOMPARE(cell(gallery.characters(), 1, "moreTags").toInt(), 2);
    QCOMPARE(cell(gallery.characters(), 0, "moreTags").toInt(), 0);

    // A message in a chat with the older character brings it to the top.
    gallery.setSortOption(GalleryModel::LastChatted);
    // Nobody has a chat yet, so this sort still gives the import order. The comparison does not
    // wait, since a new sort option takes effect at once.
    QCOMPARE(column(gallery.characters(), "name"), (QStringList { "Fresh", "Old" }));
    const qint64 chat = store.addChat(old);
    // Sets the time of the last message directly in the table, without adding a message. The value
    // goes through Timestamp::encode so that it has the form the column is read back in.
    store.run([chat](Connection& c) {
        c.execute(QStringLiteral("UPDATE chats SET last_message_at = ? WHERE id = ?"),
            { Timestamp::encode(QDateTime::currentDateTimeUtc()), chat });
    });
    QTRY_COMPARE(column(gallery.characters(), "name"), (QStringList { "Old", "Fresh" }));

    gallery.setSearchQuery(QStringLiteral("nobody"));
    // A search without matches counts as empty, although both characters are still stored.
    QTRY_VERIFY(gallery.empty());
    // Clearing the query first makes sure that the missing row below is due to the deletion and
    // not to the filter.
    gallery.setSearchQuery(QString());
    BlockingWait::wait(store.app().characterRepository().deleteCharacter(fresh));
    QTRY_COMPARE(column(gallery.characters(), "name"), (QStringList { "Old" }));
}

void TestCharacterModels::queryOutlivesTheGallery()
{
    EngineStore store;
    {
        // The inner scope destroys this gallery before the next one is made. Both are given only
        // the same app, so the search text and the sort have to be kept outside the model.
        GalleryModel gallery(&store.app());
        QCOMPARE(gallery.sortOption(), int(GalleryModel::ImportDate));
        gallery.setSearchQuery(QStringLiteral("mira"));
        gallery.setSortOption(GalleryModel::Name);
    }
    GalleryModel again(&store.app());
    QCOMPARE(again.searchQuery(), QStringLiteral("mira"));
    QCOMPARE(again.sortOption(), int(GalleryModel::Name));
}

// Each row names a fixture file, the character name it must give, the number of lorebook entries
// and the error. An empty error means the import must succeed.
void TestCharacterModels::importsRealCardsThroughTheDialog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lorebookEntries"); // -1: no lorebook
    QTest::addColumn<QString>("error");

    // The table holds plain C strings, and the loop below converts them and uses the file path as
    // the row's name, so that a failing card can be told from the output. In the entries column, 0
    // and -1 differ: 0 is a lorebook without entries, -1 is none at all.
    const struct {
        const char* file;
        const char* name;
        int entries;
        const char* error;
    } rows[] = {
        { "cards/png/st_default_Seraphina.png", "Seraphina", 4, "" },
        { "cards/png/st_default_Seraphina_2023-07_to_2024-09.png", "Seraphina", 4, "" },
        { "cards/png/nini_default_Seraphina_v3-in-chara.png", "Seraphina", 14, "" },
        { "cards/png/st_v1_Aqua.png", "Aqua", -1, "" },
        { "cards/png/st_v1_Darkness.png", "Darkness", -1, "" },
        { "cards/png/st_v1_Megumin.png", "Megumin", -1, "" },
        { "cards/png/codex_Coding_Sensei.png", "Coding Sensei", -1, "" },
        { "cards/png/codex_Assistant_01.png", "Assistant_01", -1, "" },
        { "cards/png/codex_Astra_Q.png", "Astra Q", 5, "" },
        // Every entry has null keys: the lorebook stays, empty.
        { "cards/png/codex_Narrator_of_Eternal_Bonds1_null-keys.png", "Narrator of Eternal Bonds",
            0, "" },
        { "cards/png/codex_default_Assistant.png", "Assistant", -1, "" },
        { "cards/png/codex_empty-name_dotpng.png", "", -1,
            "Failed to parse character data from PNG" },
        { "cards/json/lenml_Seraphina_card_data.json", "Seraphina", 4, "" },
        { "cards/json/st_v1_Aqua.json", "Aqua", -1, "" },
        { "cards/json/st_v1_Darkness.json", "Darkness", -1, "" },
        { "cards/json/st_v1_Megumin.json", "Megumin", -1, "" },
    };
    for (const auto& row : rows)
        QTest::newRow(row.file) << QString::fromLatin1(row.file) << QString::fromUtf8(row.name)
                                << row.entries << QString::fromUtf8(row.error);
}

// A card that needs pages the library may not take, or a library that cannot be written: the
// notice says what to do, and the gallery stays as it was.
void TestCharacterModels::importOntoAFullOrReadOnlyLibrarySaysSo_data()
{
    RefusedWrites::addRows();
}

void TestCharacterModels::importOntoAFullOrReadOnlyLibrarySaysSo()
{
    QFETCH(QString, pragma);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // The three parts join into one JSON object whose description is 300000 characters long. A
    // short card might fit into space the database file already has, and then a limit on growth
    // would not be met.
    const QString card = ImportTest::writeFile(dir.filePath(QStringLiteral("long.json")),
        R"({"name":"Long","description":")" + QByteArray(300000, 'x') + R"("})");
    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    picker->answer(card);
    store.app().setFilePicker(std::move(picker));
    GalleryModel gallery(&store.app());
    QTRY_COMPARE(gallery.status(), ScreenModel::Status::Ready);
    // Comes after the gallery is ready, so that the first load and the setup of the database have
    // succeeded and only the import's own write is refused.
    store.run([pragma](Connection& c) { RefusedWrites::bringAbout(c, pragma); });
    QSignalSpy notices(&gallery, &ScreenModel::notice);
    gallery.importCharacter();
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), message);
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
    // Reads the store itself and not the gallery, to show that the refused import left no
    // character behind.
    QVERIFY(BlockingWait::wait(store.app().characterRepository().getAllCharacters()).isEmpty());
}

// Takes one real card through the whole way: picker, import, gallery row, stored character, and at
// last the character sheet with its lorebook.
void TestCharacterModels::importsRealCardsThroughTheDialog()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, lorebookEntries);
    QFETCH(QString, error);
    // Checks this row's own file, so one missing fixture skips its row and not the others.
    if (!QFileInfo::exists(ImportTest::fixture(file)))
        QSKIP("the shared fixtures are not here");

    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    picker->answer(ImportTest::fixture(file));
    store.app().setFilePicker(std::move(picker));
    GalleryModel gallery(&store.app());
    QTRY_COMPARE(gallery.status(), ScreenModel::Status::Ready);
    QSignalSpy notices(&gallery, &ScreenModel::notice);
    gallery.importCharacter();
    QTRY_COMPARE(notices.size(), 1);
    if (!error.isEmpty()) {
        // Only a part of the message is compared, and the full text is printed on a mismatch.
        QVERIFY2(notices.at(0).at(0).toString().contains(error),
            qPrintable(notices.at(0).at(0).toString()));
        QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
        // A row added by mistake could still turn up after the failure notice, so the event loop
        // runs for a moment before the gallery is checked.
        QTest::qWait(50);
        QVERIFY(gallery.empty());
        return;
    }
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Character imported successfully"));
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Success));

    QTRY_COMPARE(column(gallery.characters(), "name"), QStringList { name });
    const QString avatar = cell(gallery.characters(), 0, "avatarPath").toString();
    // A PNG card is a picture as well and gives the avatar; a JSON card has none, so its path must
    // be empty. Both directions are covered by comparing two booleans.
    QCOMPARE(!avatar.isEmpty(), file.endsWith(QLatin1String(".png")));
    if (!avatar.isEmpty())
        QVERIFY(QFileInfo::exists(avatar));
    // The stored character is the reference for the tags, so the table does not need to list the
    // tags of each card.
    const CharacterEntity stored
        = BlockingWait::wait(store.app().characterRepository().getAllCharacters()).at(0);
    QCOMPARE(cell(gallery.characters(), 0, "shownTags").toStringList(), stored.tags().mid(0, 3));
    // The lower bound of 0 matters for cards with fewer than three tags: one tag would otherwise
    // give 1 - 3 = -2.
    QCOMPARE(cell(gallery.characters(), 0, "moreTags").toInt(),
        std::max<int>(0, int(stored.tags().size()) - 3));

    // The sheet lists the embedded lorebook with its entries.
    CharacterDetailModel sheet(&store.app());
    sheet.setCharacterId(cell(gallery.characters(), 0, "characterId").toLongLong());
    QTRY_COMPARE(sheet.name(), name);
    if (lorebookEntries < 0) {
        // For -1 the sheet must stay without lorebooks. The pause gives a wrongly linked one the
        // time to appear.
        QTest::qWait(50);
        QVERIFY(sheet.lorebooks().isEmpty());
        return;
    }
    QTRY_COMPARE(sheet.lorebooks().size(), 1);
    // A count that has not been loaded would also read as 0, so for the card whose lorebook is
    // empty the comparison could pass too early without this pause.
    QTest::qWait(50);
    QTRY_COMPARE(sheet.lorebooks().at(0).toMap().value("entryCount").toInt(), lorebookEntries);
}

void TestCharacterModels::importReportsFailuresAndIgnoresCancel()
{
    QTemporaryDir dir;
    const QString broken
        = ImportTest::writeFile(dir.filePath(QStringLiteral("broken.json")), "{ not json");

    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    // The app takes ownership of the picker below, so a raw pointer is kept to change the answer
    // between the two imports.
    FakeFilePicker* answers = picker.get();
    store.app().setFilePicker(std::move(picker));
    GalleryModel gallery(&store.app());
    QSignalSpy notices(&gallery, &ScreenModel::notice);

    // No answer has been set yet, which the fake picker treats as the user closing the dialog.
    // That is neither a success nor a failure, so no notice may follow.
    gallery.importCharacter(); // cancelled
    // The importing flag has to fall again after a cancel, as the second import below starts from
    // the same model.
    QTRY_VERIFY(!gallery.importing());
    QTest::qWait(50);
    QCOMPARE(notices.size(), 0);

    answers->answer(broken);
    gallery.importCharacter();
    QTRY_COMPARE(notices.size(), 1);
    QVERIFY(!notices.at(0).at(0).toString().isEmpty());
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
    // Text that is not JSON must fail before anything is written to the store.
    QVERIFY(BlockingWait::wait(store.app().characterRepository().getAllCharacters()).isEmpty());
}

void TestCharacterModels::droppedFilesGetOneLineEach()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("mira.json"));
    const QString bad = dir.filePath(QStringLiteral("notes.txt"));
    // Both files get the same valid card, so the name of notes.txt alone is what makes its import
    // fail.
    for (const QString& path : { good, bad })
        ImportTest::writeFile(path, cardJson().toUtf8());

    EngineStore store;
    GalleryModel gallery(&store.app());
    QSignalSpy notices(&gallery, &ScreenModel::notice);
    // Three URLs give two lines in one notice: the remote address is passed over and does not
    // count as a failure.
    gallery.importFiles({ QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad),
        QUrl(QStringLiteral("https://example.com/card.png")) });
    QTRY_COMPARE(notices.size(), 1);
    const QStringList lines = notices.at(0).at(0).toString().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("mira.json: Character imported successfully"));
    // Only the file name at the start is fixed here; the reason that follows is left open.
    QVERIFY(lines.at(1).startsWith(QStringLiteral("notes.txt: ")));
    // One success and one failure together give the warning tone, as neither of the other two
    // would tell the whole result.
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Warning));
    QTRY_COMPARE(column(gallery.characters(), "name"), QStringList { "Mira" });
}

void TestCharacterModels::onlyLaterArrivalsAnimate()
{
    EngineStore store;
    const qint64 first = store.addCharacter(character(0, QStringLiteral("First"), 0));
    GalleryModel gallery(&store.app());
    QTRY_COMPARE(gallery.characters()->rowCount(), 1);
    // This character was there when the gallery first loaded, so it must not be treated as new.
    QVERIFY(!gallery.arrives(first));
    const qint64 later = store.addCharacter(character(0, QStringLiteral("Later"), 1));
    QTRY_COMPARE(gallery.characters()->rowCount(), 2);
    QVERIFY(gallery.arrives(later));
    // Asking uses the arrival up: the first call says true and forgets the id. A delegate created
    // again for the same character therefore does not repeat the animation.
    QVERIFY(!gallery.arrives(later)); // once
}

void TestCharacterModels::sheetStartsAChatWithGreetingsAndLorebooks()
{
    EngineStore store;
    // The blank personality is there to be left out of the sheet, and sourceJson supplies the
    // alternate greetings, which have no field of their own here.
    const qint64 id = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira"),
        .description = QStringLiteral("A cartographer."),
        .personality = QStringLiteral("   "),
        .firstMessage = QStringLiteral("Hello."),
        .tags = { QStringLiteral("maps") },
        .sourceJson = cardJson(),
        .createdAt = day0,
        .importedAt = day0 }));
    // The characterId is what ties the book to Mira; the sheet finds it through that, and a new
    // chat gets it linked.
    const qint64 book = store.addLorebook(LorebookEntity({ .name = QStringLiteral("Atlas"),
        .characterId = id,
        .createdAt = day0,
        .updatedAt = day0 }));
    store.addEntry(LorebookEntryEntity({ .lorebookId = book,
        .keys = { QStringLiteral("map") },
        .content = QStringLiteral("Maps move."),
        .isEnabled = true,
        .position = QStringLiteral("after_char"),
        .createdAt = day0 }));

    CharacterDetailModel sheet(&store.app());
    sheet.setCharacterId(id);
    QTRY_COMPARE(sheet.name(), QStringLiteral("Mira"));
    // Blank texts are left out; the rest keep their order.
    QVariantList sections = sheet.sections();
    // Three texts are set, and the one made of blanks is dropped, which leaves the description and
    // the first message.
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections.at(0).toMap().value("title").toString(), QStringLiteral("Description"));
    QCOMPARE(sections.at(1).toMap().value("title").toString(), QStringLiteral("First Message"));
    QTRY_COMPARE(sheet.lorebooks().size(), 1);
    // The number may arrive after the lorebook itself, so the text is tried again until it reads
    // "1 entry". The line after it covers the plural with 0.
    QTRY_COMPARE(CharacterDetailModel::entryCountText(
                     sheet.lorebooks().at(0).toMap().value("entryCount").toInt()),
        QStringLiteral("1 entry"));
    QCOMPARE(CharacterDetailModel::entryCountText(0), QStringLiteral("0 entries"));

    QSignalSpy started(&sheet, &CharacterDetailModel::chatStarted);
    sheet.startChat();
    QTRY_COMPARE(started.size(), 1);
    // The signal carries the id of the new chat, which the checks below use to read it straight
    // from the database.
    const qint64 chatId = started.at(0).at(0).toLongLong();
    const QList<MessageEntity> messages = store.history(chatId);
    // However many greetings the card has, the chat opens with one message; the others are stored
    // as alternatives to it.
    QCOMPARE(messages.size(), 1);
    const qint64 alternatives = store.run([&messages](Connection& c) {
        Statement s = c.prepare(
            QStringLiteral("SELECT COUNT(*) FROM message_alternatives WHERE message_id = ?"));
        // The value has to be bound and the statement stepped before the first column can be read.
        s.bindAll({ messages.at(0).id() });
        s.step();
        return s.int64(0);
    });
    // The first message "Hello." counts as an alternative too: 1 + 3 alternate greetings from the
    // card = 4.
    QCOMPARE(alternatives, 4);
    // Asks the database and not the sheet, since the link belongs to the chat and decides which
    // lorebooks it uses.
    const qint64 linked = store.run(
        [chatId](Connection& c) { return LorebooksDao::getLorebooksForChat(c, chatId).size(); });
    QCOMPARE(linked, 1);
}

void TestCharacterModels::sheetDeletesWithItsChats()
{
    EngineStore store;
    const qint64 id = store.addCharacter(character(0, QStringLiteral("Mira"), 0));
    // Gives the deletion something to take along; without a chat the count of 0 at the end would
    // hold anyway.
    store.addChat(id);
    CharacterDetailModel sheet(&store.app());
    sheet.setCharacterId(id);
    // The name is part of the notice, so the sheet has to be loaded before remove() is called.
    QTRY_COMPARE(sheet.name(), QStringLiteral("Mira"));
    QSignalSpy removed(&sheet, &CharacterDetailModel::removed);
    QSignalSpy notices(&sheet, &ScreenModel::notice);
    sheet.remove();
    QTRY_COMPARE(removed.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("\"Mira\" deleted"));
    const qint64 chats = store.run([](Connection& c) {
        Statement s = c.prepare(QStringLiteral("SELECT COUNT(*) FROM chats"));
        s.step();
        return s.int64(0);
    });
    QCOMPARE(chats, 0);
}

void TestCharacterModels::editorSplitsTagsAndKeepsCardKeys_data()
{
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QStringList>("expected");
    // Five commas cut the text into six pieces. Three of them are empty or blank and are dropped,
    // and the other three lose the spaces around them while keeping their order.
    QTest::newRow("blanks and extra commas") << QStringLiteral(" fantasy ,, romance , ,adventure, ")
                                             << QStringList { "fantasy", "romance", "adventure" };
    QTest::newRow("empty") << QStringLiteral("   ") << QStringList {};
}

void TestCharacterModels::editorSplitsTagsAndKeepsCardKeys()
{
    QFETCH(QString, tags);
    QFETCH(QStringList, expected);
    QCOMPARE(CharacterEditModel::splitTags(tags), expected);

    // The checks from here on do not use the row's values and simply run once for each row. In
    // this card the greetings lie inside data.
    QCOMPARE(CharacterEditModel::greetingsFrom(cardJson()),
        (QStringList { "Hi.", "Hey.", "Good evening." }));
    // A list at the top level, without a data object, is read as well, and the number 1 comes out
    // as the text "1".
    QCOMPARE(
        CharacterEditModel::greetingsFrom(QStringLiteral(R"({"alternate_greetings":["a",1]})")),
        (QStringList { "a", "1" }));
    // Valid JSON whose root is an array holds no greetings, and gives an empty list instead of an
    // error.
    QCOMPARE(CharacterEditModel::greetingsFrom(QStringLiteral("[1]")), QStringList {});

    // Rebuilding the source replaces the three greetings with one and must leave everything else
    // in the card alone: the spec, the first message and the nested depth of 4, which would be
    // lost if the text were built anew from the form.
    const QJsonObject edited = QJsonDocument::fromJson(
        CharacterEditModel::buildSourceJson(cardJson(), { "Only one." }).toUtf8())
                                   .object();
    QCOMPARE(edited.value("spec").toString(), QStringLiteral("chara_card_v2"));
    const QJsonObject data = edited.value("data").toObject();
    QCOMPARE(data.value("extensions").toObject().value("depth").toInt(), 4);
    QCOMPARE(data.value("first_message").toString(), QStringLiteral("Hello."));
    QCOMPARE(
        data.value("alternate_greetings").toVariant().toStringList(), QStringList { "Only one." });

    const QJsonObject fresh
        = QJsonDocument::fromJson(CharacterEditModel::buildSourceJson(std::nullopt, {}).toUtf8())
              .object();
    // Without an earlier source a minimal card is made. QJsonObject returns its keys sorted, hence
    // the alphabetical order here. The greetings key is present even when the list is empty.
    QCOMPARE(fresh.keys(), (QStringList { "data", "spec", "spec_version" }));
    QCOMPARE(fresh.value("data").toObject().keys(), QStringList { "alternate_greetings" });
}

void TestCharacterModels::editorCreatesAndEditsKeepingTheImportDate()
{
    EngineStore store;
    CharacterEditModel creator(&store.app());
    // Without a character id there is nothing to load, so the form is ready as soon as the model
    // exists.
    QCOMPARE(creator.status(), ScreenModel::Status::Ready);
    QVERIFY(!creator.dirty());
    // The blanks around the name, the tags and the greeting are accepted while typing and removed
    // on saving; the checks on the stored character below show this.
    creator.setName(QStringLiteral("  Mira  "));
    QVERIFY(creator.dirty());
    creator.setTags(QStringLiteral("maps, , night "));
    creator.addGreeting();
    creator.setGreeting(0, QStringLiteral("  Hi.  "));
    creator.addGreeting(); // left empty: dropped
    QSignalSpy created(&creator, &CharacterEditModel::finished);
    QSignalSpy notices(&creator, &ScreenModel::notice);
    creator.save();
    QTRY_COMPARE(created.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Character created"));
    // It is the only character in this store so far, so the first entry is the new one.
    const CharacterEntity stored
        = BlockingWait::wait(store.app().characterRepository().getAllCharacters()).at(0);
    QCOMPARE(stored.name(), QStringLiteral("Mira"));
    QCOMPARE(stored.tags(), (QStringList { "maps", "night" }));
    QCOMPARE(CharacterEditModel::greetingsFrom(stored.sourceJson()), QStringList { "Hi." });

    // Loading fills the form without marking it dirty; saving an edit keeps the import date.
    const qint64 id = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Old"),
        .tags = { "a", "b" },
        .sourceJson = cardJson(),
        .createdAt = day0,
        .importedAt = day0 }));
    // The date is read back from the store before the edit, so the later comparison is between two
    // stored values.
    const QDateTime imported
        = BlockingWait::wait(store.app().characterRepository().getCharacterById(id)).importedAt();
    CharacterEditModel editor(&store.app());
    editor.setCharacterId(id);
    QTRY_VERIFY(editor.loaded());
    // Filling the fields from the store goes through no user action, so it must not count as a
    // change.
    QVERIFY(!editor.dirty());
    QCOMPARE(editor.tags(), QStringLiteral("a, b"));
    QCOMPARE(editor.greetings(), (QStringList { "Hi.", "Hey.", "Good evening." }));
    // Index 1 is "Hey.", so "Hi." and "Good evening." remain, and their order is checked after
    // saving.
    editor.removeGreeting(1);
    QVERIFY(editor.dirty());
    editor.setDescription(QStringLiteral(" New text "));
    // The spies are set up before save(), so that nothing it emits can be missed.
    QSignalSpy finished(&editor, &CharacterEditModel::finished);
    QSignalSpy updated(&editor, &ScreenModel::notice);
    editor.save();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(updated.at(0).at(0).toString(), QStringLiteral("Character updated"));
    const CharacterEntity saved
        = BlockingWait::wait(store.app().characterRepository().getCharacterById(id));
    QCOMPARE(saved.description(), QStringLiteral("New text"));
    // An edit writes the whole character again, and the import date has to survive that: the
    // gallery's default order is built on it, and an edited card would otherwise jump to the top.
    QCOMPARE(saved.importedAt(), imported);
    QCOMPARE(CharacterEditModel::greetingsFrom(saved.sourceJson()),
        (QStringList { "Hi.", "Good evening." }));
}

void TestCharacterModels::editorRefusesABlankNameAndLeavesForAMissingCharacter()
{
    QCOMPARE(CharacterEditModel::validateName(QStringLiteral("  ")),
        QStringLiteral("Name cannot be empty"));
    EngineStore store;
    CharacterEditModel blank(&store.app());
    QSignalSpy blankFinished(&blank, &CharacterEditModel::finished);
    blank.setName(QStringLiteral("   "));
    blank.save();
    // A refused save gives no signal to wait for, so the event loop runs briefly before checking
    // that the editor has not finished.
    QTest::qWait(50);
    QCOMPARE(blankFinished.size(), 0);

    // A name over the store's limit fails with the store's message and keeps the form.
    blank.setName(QString(300, QLatin1Char('x')));
    // Created only now, so the count starts with the second attempt and does not depend on what
    // the blank name reported.
    QSignalSpy failures(&blank, &ScreenModel::notice);
    blank.save();
    QTRY_COMPARE(failures.size(), 1);
    QVERIFY(
        failures.at(0).at(0).toString().startsWith(QStringLiteral("Failed to save character: ")));
    // After a failed save the editor has to be usable again: no longer saving, still dirty, and
    // not finished, so the typed text is not lost and saving can be repeated.
    QVERIFY(!blank.saving());
    QVERIFY(blank.dirty());
    QCOMPARE(blankFinished.size(), 0);

    CharacterEditModel missing(&store.app());
    QSignalSpy finished(&missing, &CharacterEditModel::finished);
    QSignalSpy notices(&missing, &ScreenModel::notice);
    // The store is empty, so no character has this id. The editor reports the failure and then
    // finishes, because there is nothing to edit.
    missing.setCharacterId(4711);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(
        notices.at(0).at(0).toString().startsWith(QStringLiteral("Failed to load character: ")));
}

// A picked avatar is copied into the app's folder right away, before any save. The editor
// therefore has to remove the copies that end up unused, and the old file once a new one has been
// saved.
void TestCharacterModels::editorCleansUpAvatarsItDidNotKeep()
{
    QTemporaryDir pictures;
    // The contents are no picture, which shows that picking a file only copies it. The capital
    // letters in the extension are there to check that the copy keeps it unchanged.
    const QString picture
        = ImportTest::writeFile(pictures.filePath(QStringLiteral("face.PNG")), "not really a png");

    EngineStore store;
    const QDir avatars(store.app().avatarsDirectory());
    // Reads the folder afresh on each call, so it can be used before and after the editor is gone.
    const auto avatarFiles = [&avatars] { return avatars.entryList(QDir::Files); };

    // Two picks and no save: nothing is left behind.
    {
        CharacterEditModel editor(&store.app());
        editor.useAvatarFile(picture);
        const QString first = editor.avatarPath();
        QVERIFY(first.endsWith(QLatin1String(".PNG")));
        QVERIFY(QFileInfo(first).fileName().startsWith(QLatin1String("avatar_")));
        // Picking again replaces the first copy, whose file goes at once; one file is left and not
        // two.
        editor.useAvatarFile(picture);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(avatarFiles().size(), 1);
    }
    // The closing scope destroyed the editor without a save, and its last copy went with it.
    QCOMPARE(avatarFiles(), QStringList {});

    // A pick that is saved replaces the stored avatar, whose file goes.
    const QString old = avatars.filePath(QStringLiteral("old.png"));
    // QFile::copy does not create folders, so the avatar folder is made first in case it is not
    // there yet.
    QVERIFY(QDir().mkpath(avatars.path()));
    QVERIFY(QFile::copy(picture, old));
    const qint64 id = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira"),
        .avatarPath = old,
        .createdAt = day0,
        .importedAt = day0 }));
    CharacterEditModel editor(&store.app());
    editor.setCharacterId(id);
    QTRY_VERIFY(editor.loaded());
    editor.useAvatarFile(picture);
    // A new picture alone counts as a change, even though no text field was touched.
    QVERIFY(editor.dirty());
    QSignalSpy finished(&editor, &CharacterEditModel::finished);
    editor.save();
    QTRY_COMPARE(finished.size(), 1);
    // The old file goes only as part of a save that replaces it; until then the stored character
    // still points to it.
    QVERIFY(!QFile::exists(old));
    const CharacterEntity saved
        = BlockingWait::wait(store.app().characterRepository().getCharacterById(id));
    // The stored path is optional, so the editor's plain string is wrapped to compare the two. The
    // file it names must still exist, because a saved pick is no longer a leftover to clean up.
    QCOMPARE(saved.avatarPath(), std::optional<QString>(editor.avatarPath()));
    QVERIFY(QFile::exists(editor.avatarPath()));
}

QTEST_GUILESS_MAIN(TestCharacterModels)
#include "tst_charactermodels.moc"
