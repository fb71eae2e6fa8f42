// The lorebook screens' models over a real database: what the list and the detail show, the
// settings form's defaults and what editing keeps, the entry editor's reading of its fields,
// the import's notices, and a lorebook made through these models reaching a real request.
#include "../chat/chatfixture.h"
#include "app/chat/chatoptionsmodel.h"
#include "app/chat/chatscreenmodel.h"
#include "app/library/lorebookdetailmodel.h"
#include "app/library/lorebookentryeditmodel.h"
#include "app/library/lorebooksettingsmodel.h"
#include "app/library/lorebooksmodel.h"
#include "domain/repositories/lorebookrepository.h"
#include "fakefilepicker.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

namespace {

// Gives access to the repository the app itself uses, so tests can read and change lorebooks
// without going through the model under test. The result is a reference obtained through the store
// and should not be kept beyond it.
LorebookRepository& lorebooksOf(EngineStore& store)
{
    return store.app().lorebookRepository();
}

// Reads the rows through the DAO and blocks until the query is done, so a test sees what is stored
// at that moment and not what a model has cached. The rows are plain structs with fields, unlike
// the entities with accessors that the repository returns.
QList<db::Lorebook> storedLorebooks(EngineStore& store)
{
    return wait(store.app().lorebooksDao().getAllLorebooks());
}

QList<LorebookEntryEntity> storedEntries(EngineStore& store, qint64 lorebookId)
{
    return wait(lorebooksOf(store).getEntriesForLorebook(lorebookId));
}

// The rows of a list as the values of `roles`, joined with "|".
QStringList rows(QAbstractItemModel* model, const QList<QByteArray>& roles)
{
    // roleNames() maps number to name, so the lookup below runs backwards with key(). A name the
    // model does not have gives 0, which is Qt::DisplayRole: a misspelt role shows up as an
    // unexpected or empty value, not as an error of its own.
    const QHash<int, QByteArray> names = model->roleNames();
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList values;
        for (const QByteArray& role : roles) {
            const QVariant value = model->index(row, 0).data(names.key(role));
            // QVariant turns a string list into text only when it holds exactly one element, so
            // lists are joined by hand: keys a and b become "a,b". Booleans come out as "true" and
            // "false".
            values << (value.typeId() == QMetaType::QStringList
                    ? value.toStringList().join(QLatin1Char(','))
                    : value.toString());
        }
        lines << values.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for its
// namesake. Tests that need storage build their own EngineStore, so none depends on what another
// has left behind or on the order of the slots.
class TestLorebookModels : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void entryCountWording_data();
    void entryCountWording();
    void listShowsEachLorebookWithItsEntryCount();
    void importReportsItsOutcome_data();
    void importReportsItsOutcome();

    void newLorebookStoresTheDefaults();
    void editingKeepsCharacterLinkAndCreationTime();
    void blankNameIsRefused();

    void entryTitleRule_data();
    void entryTitleRule();
    void detailFollowsTheLorebookAndItsEntries();

    void keysAreSplitTrimmedAndEmptiesDropped_data();
    void keysAreSplitTrimmedAndEmptiesDropped();
    void numbersFallBackWhenTheyDoNotParse_data();
    void numbersFallBackWhenTheyDoNotParse();
    void editorCreatesAnEntryFromItsFields();
    void editorFillsOnceAndKeepsAnUnusualPosition();
    void editorSaysSoWhenTheEntryIsNotThere_data();
    void editorSaysSoWhenTheEntryIsNotThere();
    void editorRefusesMissingKeysOrContent();

    void linkedLorebookEntryReachesTheRequest();
};

void TestLorebookModels::cleanup()
{
    // Objects released with deleteLater() normally wait for an event loop to destroy them. Asking
    // for this event type by name, with no particular receiver, destroys them now, so they do not
    // live on into the next test or data row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLorebookModels::entryCountWording_data()
{
    // The column type, the values and the QFETCH must agree exactly, hence the qint64(...) around
    // the counts: a bare 0 would be an int and not match.
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << QStringLiteral("0 entries");
    QTest::newRow("one") << qint64(1) << QStringLiteral("1 entry");
    QTest::newRow("two") << qint64(2) << QStringLiteral("2 entries");
}

void TestLorebookModels::entryCountWording()
{
    QFETCH(qint64, count);
    QFETCH(QString, text);
    QCOMPARE(LorebooksModel::entryCountText(count), text);
}

void TestLorebookModels::listShowsEachLorebookWithItsEntryCount()
{
    EngineStore store;
    LorebooksModel model(&store.app());
    // The tester listens to the list for its whole life and fails the test if rows are announced
    // wrongly, so the inserts, updates and removal below are checked for their signals as well as
    // for their contents.
    QAbstractItemModelTester tester(model.lorebooks());
    // Loading ends asynchronously, so emptiness is checked only after Ready; before that, an empty
    // list could simply mean that nothing has been read yet.
    QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
    QVERIFY(model.empty());

    const qint64 world = store.addLorebook(LorebookEntity({ .name = QStringLiteral("World"),
        .description = QStringLiteral("Places"),
        .isGlobal = true,
        .scanDepth = 3,
        .tokenBudget = 1500 }));
    // No token budget is given here and the list shows 0 for it. The 2500 of a new lorebook comes
    // from the settings form, not from the entity.
    store.addLorebook(LorebookEntity({ .name = QStringLiteral("Empty"), .scanDepth = 2 }));
    store.addEntry(keyedEntry(world, "Castle", { "castle" }, QStringLiteral("It is old.")));
    const QList<QByteArray> roles { "name", "isGlobal", "scanDepth", "tokenBudget",
        "entryCountText" };
    // The comparison covers the order as well: World, added first, is expected before Empty.
    QTRY_COMPARE(rows(model.lorebooks(), roles),
        (QStringList { "World|true|3|1500|1 entry", "Empty|false|2|0|0 entries" }));

    // The entry goes straight into the store, not through the model, so the count can only move
    // from 1 to 2 if the model follows changes in the database.
    store.addEntry(keyedEntry(world, "Gate", { "gate" }, QStringLiteral("It is shut.")));
    QTRY_COMPARE(
        rows(model.lorebooks(), { "name", "entryCount" }), (QStringList { "World|2", "Empty|0" }));

    // Deleting a lorebook takes its entries with it.
    model.remove(world);
    QTRY_COMPARE(rows(model.lorebooks(), { "name" }), QStringList { "Empty" });
    // Read from the database after the list has dropped the row, since the list holds only
    // lorebooks and could not show entries left behind.
    QVERIFY(storedEntries(store, world).isEmpty());
}

void TestLorebookModels::importReportsItsOutcome_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the dialog is closed without a file
    QTest::addColumn<QString>("notice"); // empty: none
    QTest::addColumn<int>("tone");
    QTest::addColumn<int>("lorebooks");

    // The tone is compared only when a notice is expected, so the 0 in this row is just a filler.
    QTest::newRow("cancelled") << QByteArray() << QString() << 0 << 0;
    // Only a name and one entry with keys and content are given, which shows that an import file
    // may leave out the other settings.
    QTest::newRow("imported") << QByteArray(
        R"({"name":"Sea","entries":[{"keys":["tide"],"content":"Salt."}]})")
                              << QStringLiteral("Lorebook imported successfully")
                              << int(NoticeCenter::Tone::Success) << 1;
    // This is valid JSON with an array at the top, so it gets past the parser and is refused for
    // its shape. The lorebook count of 0 checks that a refused file stores nothing.
    QTest::newRow("refused") << QByteArray("[1, 2]")
                             << QStringLiteral("Invalid lorebook file: root must be a JSON object.")
                             << int(NoticeCenter::Tone::Failure) << 0;
}

void TestLorebookModels::importReportsItsOutcome()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, notice);
    QFETCH(int, tone);
    QFETCH(int, lorebooks);

    QTemporaryDir dir;
    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    // In the cancelled row the picker gets no answer, which stands for a dialog closed without a
    // choice.
    if (!file.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("book.json"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // QFile buffers what is written, so the file is closed before the import gets to read it.
        out.close();
        picker->answer(path);
    }
    // The app takes over the picker here and the local pointer is empty afterwards, so the answer
    // has to be set before this line, and the picker installed before importLorebook() asks for a
    // file.
    store.app().setFilePicker(std::move(picker));
    LorebooksModel model(&store.app());
    // The spy is connected before the import starts, so a notice sent during the call itself is
    // counted too. The other spies in these tests are placed ahead of their action for the same
    // reason.
    QSignalSpy notices(&model, &ScreenModel::notice);
    model.importLorebook();
    QTRY_VERIFY(!model.importing());
    if (notice.isEmpty()) {
        QCOMPARE(notices.size(), 0);
    } else {
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), notice);
        QCOMPARE(notices.at(0).at(1).toInt(), tone);
    }
    QCOMPARE(storedLorebooks(store).size(), lorebooks);
}

void TestLorebookModels::newLorebookStoresTheDefaults()
{
    EngineStore store;
    LorebookSettingsModel settings(&store.app());
    // An id of 0 means a new lorebook. There is nothing to load, so the defaults can be read at
    // once without waiting for Ready. They are doubles because sliders supply them; the stored
    // values are whole numbers.
    settings.begin(0);
    QVERIFY(!settings.editing());
    QCOMPARE(settings.scanDepth(), 2.0);
    QCOMPARE(settings.tokenBudget(), 2500.0);
    QCOMPARE(settings.ttl(), 4.0);
    // The blanks around the name and description are there to be trimmed on saving: "  World  " is
    // stored as "World".
    settings.setName(QStringLiteral("  World  "));
    settings.setDescription(QStringLiteral(" Places and people "));
    QSignalSpy finished(&settings, &LorebookSettingsModel::finished);
    settings.save();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!settings.saving());

    const QList<db::Lorebook> stored = storedLorebooks(store);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).name, QStringLiteral("World"));
    QCOMPARE(stored.at(0).description, QStringLiteral("Places and people"));
    QCOMPARE(stored.at(0).scanDepth, 2);
    QCOMPARE(stored.at(0).tokenBudget, 2500);
    QCOMPARE(stored.at(0).ttl, 4);
    QVERIFY(!stored.at(0).isGlobal);
    QVERIFY(!stored.at(0).recursiveScanning);
    QVERIFY(!stored.at(0).characterId.has_value());
}

void TestLorebookModels::editingKeepsCharacterLinkAndCreationTime()
{
    EngineStore store;
    const qint64 character
        = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aria") }));
    // The creation time lies three days back, so a save that stamped the current time over it
    // would be noticed.
    const QDateTime created = QDateTime::currentDateTime().addDays(-3);
    const qint64 id = store.addLorebook(LorebookEntity({ .name = QStringLiteral("Aria's Notes"),
        .scanDepth = 5,
        .tokenBudget = 3000,
        .ttl = 6,
        .characterId = character,
        .createdAt = created,
        .updatedAt = created }));
    // The comparison at the end uses the time as read back from the database, not `created`, so it
    // does not depend on how precisely a time is stored.
    const std::optional<LorebookEntity> before = wait(lorebooksOf(store).getLorebookById(id));
    QVERIFY(before);

    LorebookSettingsModel settings(&store.app());
    settings.begin(id);
    // The form is filled from the stored row asynchronously, so edits wait for Ready; the stored
    // name and depth are checked first to show that the fill has happened.
    QTRY_COMPARE(settings.status(), ScreenModel::Status::Ready);
    QVERIFY(settings.editing());
    QCOMPARE(settings.name(), QStringLiteral("Aria's Notes"));
    QCOMPARE(settings.scanDepth(), 5.0);
    settings.setName(QStringLiteral("Aria's Secrets"));
    settings.setIsGlobal(true);
    // A slider's value is stored as the nearest whole number.
    settings.setTtl(7.6);
    QSignalSpy finished(&settings, &LorebookSettingsModel::finished);
    settings.save();
    QTRY_COMPARE(finished.size(), 1);

    const std::optional<LorebookEntity> after = wait(lorebooksOf(store).getLorebookById(id));
    QVERIFY(after);
    QCOMPARE(after->name(), QStringLiteral("Aria's Secrets"));
    QVERIFY(after->isGlobal());
    // 7.6 becomes 8; cutting off the fraction would have given 7.
    QCOMPARE(after->ttl(), 8);
    // The budget, the character link and the creation time were not touched in the form, so they
    // must come back from the save as they were.
    QCOMPARE(after->tokenBudget(), 3000);
    QCOMPARE(after->characterId(), std::optional<qint64>(character));
    QCOMPARE(after->createdAt(), before->createdAt());
    // Still one lorebook: saving with an id updates the row and does not add a second.
    QCOMPARE(storedLorebooks(store).size(), 1);
}

void TestLorebookModels::blankNameIsRefused()
{
    EngineStore store;
    LorebookSettingsModel settings(&store.app());
    // The validator returns the message to show, or an empty string when the name is acceptable.
    // It judges the trimmed text, so " a " passes and blanks alone do not.
    QCOMPARE(settings.validateName(QStringLiteral("   ")), QStringLiteral("Name is required"));
    QCOMPARE(settings.validateName(QStringLiteral(" a ")), QString());
    settings.begin(0);
    settings.setName(QStringLiteral("  "));
    settings.save();
    QVERIFY(!settings.saving());
    // That something does not happen cannot be polled for, so a fixed pause gives an unwanted
    // write time to reach the database before the check.
    QTest::qWait(50);
    QVERIFY(storedLorebooks(store).isEmpty());
}

void TestLorebookModels::entryTitleRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("title");
    // The title is the name if there is one, else the first key, else "Untitled". The second row
    // has two keys, to show that they are not joined.
    QTest::newRow("named") << "Castle" << QStringList { "castle" } << "Castle";
    QTest::newRow("first key") << "" << QStringList { "dragon", "wyrm" } << "dragon";
    QTest::newRow("untitled") << "" << QStringList() << "Untitled";
}

void TestLorebookModels::entryTitleRule()
{
    QFETCH(QString, name);
    QFETCH(QStringList, keys);
    QFETCH(QString, title);
    QCOMPARE(LorebookDetailModel::titleFor(name, keys), title);
}

void TestLorebookModels::detailFollowsTheLorebookAndItsEntries()
{
    EngineStore store;
    const qint64 id = store.addLorebook(
        LorebookEntity({ .name = QStringLiteral("World"), .scanDepth = 3, .tokenBudget = 900 }));
    const qint64 other = store.addLorebook(LorebookEntity({ .name = QStringLiteral("Other") }));
    // An entry in a second lorebook: if the detail did not filter by lorebook, the "0 entries"
    // below would read "1 entry".
    store.addEntry(keyedEntry(other, "Elsewhere", { "far" }, QStringLiteral("Not here.")));

    LorebookDetailModel detail(&store.app());
    QAbstractItemModelTester tester(detail.entries());
    detail.setLorebookId(id);
    QTRY_COMPARE(detail.status(), ScreenModel::Status::Ready);
    // Ready and known() are waited for separately, so the name is read only once the lorebook
    // itself has arrived.
    QTRY_VERIFY(detail.known());
    QCOMPARE(detail.name(), QStringLiteral("World"));
    QCOMPARE(detail.entryCountText(), QStringLiteral("0 entries"));
    QVERIFY(detail.empty());

    const qint64 many = store.addEntry(
        keyedEntry(id, "", { "a", "b", "c", "d", "e", "f", "g" }, QStringLiteral("Seven keys.")));
    LorebookEntryEntity disabled = keyedEntry(id, "Quiet", {}, QString()).withIsEnabled(false);
    store.addEntry(disabled);
    // The first entry has no name and takes its first key, "a", as title. Of its seven keys the
    // row carries six, so "g" is missing. The second has neither keys nor content, which leaves
    // its last two fields empty, and a disabled entry is still listed and counted.
    QTRY_COMPARE(rows(detail.entries(), { "title", "isEnabled", "keys", "content" }),
        (QStringList { "a|true|a,b,c,d,e,f|Seven keys.", "Quiet|false||" }));
    QCOMPARE(detail.entryCountText(), QStringLiteral("2 entries"));

    detail.deleteEntry(many);
    QTRY_COMPARE(rows(detail.entries(), { "title" }), QStringList { "Quiet" });
    QCOMPARE(detail.entryCountText(), QStringLiteral("1 entry"));

    // A lorebook deleted elsewhere is no longer known.
    wait(lorebooksOf(store).deleteLorebook(id));
    QTRY_VERIFY(!detail.known());
}

void TestLorebookModels::keysAreSplitTrimmedAndEmptiesDropped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    // Splitting at the commas gives six parts: " ", " dragon", "", " wyrm ", " " and "". Trimming
    // has to come before empties are dropped, or the parts made of a blank would survive as keys.
    QTest::newRow("stray commas and blanks")
        << " , dragon,, wyrm , ," << QStringList { "dragon", "wyrm" };
    // Only commas separate keys. Blanks inside a key stay as typed, both of them here.
    QTest::newRow("phrase kept whole") << "old  road" << QStringList { "old  road" };
    QTest::newRow("only commas") << " ,, " << QStringList();
}

void TestLorebookModels::keysAreSplitTrimmedAndEmptiesDropped()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QCOMPARE(LorebookEntryEditModel::splitKeys(text), keys);
}

void TestLorebookModels::numbersFallBackWhenTheyDoNotParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // 100 is the fallback the test passes in. It is used for empty text and for text that is only
    // partly a number, so "12a" does not become 12, while "0" is a real value and is kept.
    QTest::newRow("cleared") << "" << qint64(100);
    QTest::newRow("blanks around") << " 42 " << qint64(42);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("letters") << "12a" << qint64(100);
}

void TestLorebookModels::numbersFallBackWhenTheyDoNotParse()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(LorebookEntryEditModel::parseNumber(text, 100), value);
}

void TestLorebookModels::editorCreatesAnEntryFromItsFields()
{
    EngineStore store;
    const qint64 book = store.addLorebook(LorebookEntity({ .name = QStringLiteral("World") }));
    LorebookEntryEditModel editor(&store.app());
    // With a lorebook id and no entry id the editor stands for a new entry, and its defaults are
    // there at once. The numbers are held as text, the way the fields show them.
    editor.setLorebookId(book);
    QVERIFY(!editor.editing());
    QCOMPARE(editor.insertionOrder(), QStringLiteral("100"));
    QCOMPARE(editor.priority(), QStringLiteral("10"));
    QCOMPARE(editor.position(), QStringLiteral("after_char"));
    QVERIFY(editor.enabled());

    editor.setName(QStringLiteral("  "));
    editor.setKeys(QStringLiteral(" , dragon,, wyrm , "));
    editor.setSecondaryKeys(QStringLiteral("cave, "));
    editor.setContent(QStringLiteral("  Dragons sleep under the hill.  "));
    // Clearing the field is not an error: the empty text falls back to 100 when the entry is
    // saved, while the priority below is taken as typed.
    editor.setInsertionOrder(QString());
    editor.setPriority(QStringLiteral("7"));
    editor.setPosition(QStringLiteral("before_char"));
    editor.setSelective(true);
    QSignalSpy finished(&editor, &LorebookEntryEditModel::finished);
    editor.save();
    QTRY_COMPARE(finished.size(), 1);

    const QList<LorebookEntryEntity> entries = storedEntries(store, book);
    QCOMPARE(entries.size(), 1);
    const LorebookEntryEntity& entry = entries.at(0);
    // A name made only of blanks is stored as an empty string, the case in which the title falls
    // back to the first key.
    QCOMPARE(entry.name(), QString());
    QCOMPARE(entry.keys(), (QStringList { "dragon", "wyrm" }));
    QCOMPARE(entry.secondaryKeys(), QStringList { "cave" });
    QCOMPARE(entry.content(), QStringLiteral("Dragons sleep under the hill."));
    QCOMPARE(entry.insertionOrder(), 100);
    QCOMPARE(entry.priority(), 7);
    QCOMPARE(entry.position(), QStringLiteral("before_char"));
    QVERIFY(entry.isEnabled());
    QVERIFY(entry.selective());
    QVERIFY(!entry.constant());
    // The test sets no creation time, so a valid one here was supplied on the way to the database.
    QVERIFY(entry.createdAt().isValid());
}

void TestLorebookModels::editorFillsOnceAndKeepsAnUnusualPosition()
{
    EngineStore store;
    const qint64 book = store.addLorebook(LorebookEntity({ .name = QStringLiteral("World") }));
    const QDateTime created = QDateTime::currentDateTime().addDays(-1);
    // The position is neither the form's default nor the one chosen in the creation test. It has
    // to pass through loading and saving unchanged instead of being replaced by "after_char".
    const qint64 id = store.addEntry(
        keyedEntry(book, "Castle", { "castle", "keep" }, QStringLiteral("It is old."), 30)
            .withInsertionOrder(5)
            .withPosition(QStringLiteral("at_depth"))
            .withCreatedAt(created));
    const QDateTime storedCreated = storedEntries(store, book).at(0).createdAt();

    LorebookEntryEditModel editor(&store.app());
    // The ids may come in either order.
    editor.setEntryId(id);
    editor.setLorebookId(book);
    QVERIFY(editor.editing());
    // Waits for the name, which is blank until the stored entry has been filled in, so the other
    // fields are read after the fill.
    QTRY_COMPARE(editor.name(), QStringLiteral("Castle"));
    QCOMPARE(editor.status(), ScreenModel::Status::Ready);
    // Keys are joined with a comma and a blank, a form that splitKeys() turns back into the same
    // two keys on saving.
    QCOMPARE(editor.keys(), QStringLiteral("castle, keep"));
    QCOMPARE(editor.insertionOrder(), QStringLiteral("5"));
    QCOMPARE(editor.priority(), QStringLiteral("30"));
    QCOMPARE(editor.position(), QStringLiteral("at_depth"));

    // A later change of the stored entry leaves what is typed alone.
    editor.setContent(QStringLiteral("It is very old."));
    wait(lorebooksOf(store).updateEntry(storedEntries(store, book).at(0).withName("Fort")));
    // The pause lets word of the change reach the editor; without it the checks below could pass
    // merely because the editor had not heard yet.
    QTest::qWait(100);
    QCOMPARE(editor.name(), QStringLiteral("Castle"));
    QCOMPARE(editor.content(), QStringLiteral("It is very old."));

    QSignalSpy finished(&editor, &LorebookEntryEditModel::finished);
    editor.save();
    QTRY_COMPARE(finished.size(), 1);
    const QList<LorebookEntryEntity> entries = storedEntries(store, book);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).id(), id);
    // The save writes the whole form, so the name the editor still holds replaces "Fort". The row
    // keeps its id and creation time, as this is an update.
    QCOMPARE(entries.at(0).name(), QStringLiteral("Castle"));
    QCOMPARE(entries.at(0).content(), QStringLiteral("It is very old."));
    QCOMPARE(entries.at(0).position(), QStringLiteral("at_depth"));
    QCOMPARE(entries.at(0).insertionOrder(), 5);
    QCOMPARE(entries.at(0).createdAt(), storedCreated);
}

void TestLorebookModels::editorSaysSoWhenTheEntryIsNotThere_data()
{
    QTest::addColumn<bool>("ofAnotherLorebook");
    QTest::addColumn<bool>("lorebookExists");

    QTest::newRow("no such entry") << false << true;
    QTest::newRow("entry of another lorebook") << true << true;
    QTest::newRow("no such lorebook") << false << false;
}

void TestLorebookModels::editorSaysSoWhenTheEntryIsNotThere()
{
    QFETCH(bool, ofAnotherLorebook);
    QFETCH(bool, lorebookExists);

    EngineStore store;
    const qint64 book = store.addLorebook(LorebookEntity({ .name = QStringLiteral("World") }));
    const qint64 other = store.addLorebook(LorebookEntity({ .name = QStringLiteral("Other") }));
    const qint64 foreign
        = store.addEntry(keyedEntry(other, "Gate", { "gate" }, QStringLiteral("Shut.")));

    LorebookEntryEditModel editor(&store.app());
    // Only two lorebooks and one entry exist in this fresh store, so adding 100 to the last id
    // gives one that is not in use.
    editor.setLorebookId(lorebookExists ? book : other + 100);
    // In the second row the entry does exist, but under another lorebook. The editor must treat it
    // as not found, or saving could change an entry outside the lorebook on screen.
    editor.setEntryId(ofAnotherLorebook ? foreign : foreign + 100);
    QTRY_COMPARE(editor.status(), ScreenModel::Status::Error);
    QCOMPARE(editor.error().value(QStringLiteral("title")).toString(),
        QStringLiteral("Entry not found"));
    // No retry is offered, since asking again for the same ids would not find the entry.
    QCOMPARE(editor.error().value(QStringLiteral("retry")).toBool(), false);

    // Nothing is saved from a form that stands for no entry.
    editor.setKeys(QStringLiteral("gate"));
    editor.setContent(QStringLiteral("Open."));
    editor.save();
    // The keys and content just typed would be acceptable for a new entry, so the refusal comes
    // from the failed load and not from the field checks.
    QVERIFY(!editor.saving());
    QTest::qWait(50);
    // Both lorebooks are checked: the save must neither add an entry to the first nor overwrite
    // the one in the second.
    QVERIFY(storedEntries(store, book).isEmpty());
    QCOMPARE(storedEntries(store, other).at(0).content(), QStringLiteral("Shut."));
}

void TestLorebookModels::editorRefusesMissingKeysOrContent()
{
    EngineStore store;
    const qint64 book = store.addLorebook(LorebookEntity({ .name = QStringLiteral("World") }));
    LorebookEntryEditModel editor(&store.app());
    // This check looks at the text as typed, not at the keys it splits into: a comma between
    // blanks draws no message, blanks alone do.
    QCOMPARE(editor.validateKeys(QStringLiteral(" , ")), QString());
    QCOMPARE(
        editor.validateKeys(QStringLiteral("  ")), QStringLiteral("At least one key is required"));
    QCOMPARE(editor.validateContent(QStringLiteral("\n ")), QStringLiteral("Content is required"));
    editor.setLorebookId(book);
    editor.setKeys(QStringLiteral("dragon"));
    // The keys are valid here, so the blank content alone is what stops the save.
    editor.setContent(QStringLiteral("   "));
    editor.save();
    QVERIFY(!editor.saving());
    QTest::qWait(50);
    QVERIFY(storedEntries(store, book).isEmpty());
}

void TestLorebookModels::linkedLorebookEntryReachesTheRequest()
{
    ChatFixture f;
    AppContext* app = &f.store.app();

    LorebookSettingsModel settings(app);
    settings.begin(0);
    settings.setName(QStringLiteral("Ember Hill"));
    QSignalSpy created(&settings, &LorebookSettingsModel::finished);
    settings.save();
    QTRY_COMPARE(created.size(), 1);
    // The new id is read from the database; the store held no other lorebook, so the first row is
    // the one just made.
    const qint64 book = storedLorebooks(f.store).at(0).id;

    LorebookEntryEditModel editor(app);
    editor.setLorebookId(book);
    editor.setKeys(QStringLiteral("dragon"));
    editor.setContent(QStringLiteral("Dragons sleep under the Ember Hill."));
    QSignalSpy saved(&editor, &LorebookEntryEditModel::finished);
    editor.save();
    QTRY_COMPARE(saved.size(), 1);

    ChatOptionsModel options(app);
    options.setChatId(f.chatId);
    // The lorebook was saved with the default of not being global, so this link is what ties it to
    // the chat.
    options.setLorebookLinked(book, true);
    // The link must be stored before the chat screen is opened and a message sent. The query runs
    // again on each try until the row is there.
    QTRY_COMPARE(wait(app->lorebooksDao().getLorebooksForChat(f.chatId)).size(), 1);

    ChatScreenModel screen(app);
    screen.setChatId(f.chatId);
    QTRY_VERIFY(screen.promptReady());
    // The reply is queued before sending, so the server has an answer ready when the request comes
    // in.
    f.server.enqueue(streamedReply({ "It stirs." }));
    QSignalSpy ended(&screen, &ChatScreenModel::generationEnded);
    // The message contains the key "dragon" but none of the entry's sentence, so finding that
    // sentence in the request shows that the key matched and the entry was put into the prompt.
    screen.send(QStringLiteral("Is there a dragon nearby?"));
    QTRY_COMPARE(ended.size(), 1);

    QCOMPARE(f.server.requests().size(), 1);
    // On failure the whole request body is printed, which shows what the prompt held instead.
    QVERIFY2(f.server.requests().at(0).body.contains("Dragons sleep under the Ember Hill."),
        f.server.requests().at(0).body.constData());
}

// The models need an event loop for their asynchronous work but no window, so a core application
// is enough. The include after it is required because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestLorebookModels)
#include "tst_lorebookmodels.moc"
