// Importing a chat from the chat list over a real database: the character picker's order, the
// cancels that say nothing, a real chat file stored for the chosen character, and a bad file.
#include "../../domain/enginefixture.h"
#include "../../parsers/importtestsupport.h"
#include "app/chats/chatimportmodel.h"
#include "fakefilepicker.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The slots that need an importer make their own. The table of names hands its file over with
// openFiles(); the others call start() and let a FakeFilePicker stand in for the dialog.
class TestChatImportModel : public QObject {
    Q_OBJECT

private slots:
    void bestMatchesComeFirst();
    void pickerSortsAndSearchesHundreds_data();
    void pickerSortsAndSearchesHundreds();
    void cancelsSayNothing();
    void storesARealChatForTheChosenCharacter();
    void aBadFileSaysWhy();

private:
    // Four hundred characters, stored once for every row of the picker table.
    std::unique_ptr<EngineStore> m_hundreds;
};

// Case is ignored, so "AQUA" is a match for "aqua", while "Aquarius", which merely begins with it,
// does not come before it. The size shows that the others are moved back, not dropped.
void TestChatImportModel::bestMatchesComeFirst()
{
    const QList<CharacterEntity> all { CharacterEntity({ .id = 1, .name = QStringLiteral("Bob") }),
        CharacterEntity({ .id = 2, .name = QStringLiteral("AQUA") }),
        CharacterEntity({ .id = 3, .name = QStringLiteral("Aquarius") }) };
    const QList<CharacterEntity> sorted = ChatImportModel::bestMatchesFirst(all, "aqua");
    QCOMPARE(sorted.at(0).id(), 2);
    QCOMPARE(sorted.size(), 3);
}

namespace {

// The names the picker shows, in its order.
QStringList shownNames(const ChatImportModel& importer)
{
    QStringList names;
    for (const QVariant& row : importer.characters())
        names << row.toMap().value(QStringLiteral("name")).toString();
    return names;
}

// Counted names that sort the same however they are compared, and a few that sort right only
// when case and accents are ignored.
QStringList numberedNames(int from, int to)
{
    // The number is padded to three digits, so 7 becomes "Character 007" and the order of the text
    // is the order of the numbers.
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << QStringLiteral("Character %1").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

} // namespace

// The stored characters are the same for each row; only the query and the names expected for it
// change. The file names "Aqua", so "aqua" leads wherever the query lets it through, even before
// "ábel", which would sort earlier.
void TestChatImportModel::pickerSortsAndSearchesHundreds_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("everyone, by name")
        << QString()
        << (QStringList { "aqua", QString::fromUtf8("ábel"), "Bob" } + numberedNames(0, 391)
               + QStringList {
                   "elsa", QString::fromUtf8("Émile"), "Emma", "Zack", QString::fromUtf8("zoë") });
    // The query may match inside a name: "acter 01" is found in "Character 010" to "Character 019"
    // and in no other.
    QTest::newRow("part of a name") << "acter 01" << numberedNames(10, 19);
    QTest::newRow("any letter case") << "ZO" << QStringList { QString::fromUtf8("zoë") };
    QTest::newRow("without the accent") << "emi" << QStringList { QString::fromUtf8("Émile") };
    // Accents are dropped from the query as well as from the names, so "Émm" finds "Emma" but not
    // "Émile".
    QTest::newRow("with an accent the name lacks")
        << QString::fromUtf8("Émm") << QStringList { "Emma" };
    // Bob, Émile and zoë have no "a" and fall out; the "á" of "ábel" counts as one.
    QTest::newRow("best match still first")
        << "a"
        << (QStringList { "aqua", QString::fromUtf8("ábel") } + numberedNames(0, 391)
               + QStringList { "elsa", "Emma", "Zack" });
    QTest::newRow("nobody") << "xyz" << QStringList {};
}

void TestChatImportModel::pickerSortsAndSearchesHundreds()
{
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    const QString file = ImportTest::fixture(QStringLiteral("chats/st_Aqua_1673181146000.jsonl"));
    if (!QFileInfo::exists(file))
        QSKIP("the shared fixtures are not here");
    // This function runs once for each row of the table, so the store is filled on the first run
    // and used again by the later ones.
    if (!m_hundreds) {
        m_hundreds = std::make_unique<EngineStore>();
        // The 392 numbered names and eight others make 400. The loop below steps through them by
        // 7, which shares no factor with 400, so each name is stored exactly once: index 399 is
        // followed by 406 % 400 = 6.
        const QStringList all = numberedNames(0, 391)
            + QStringList { "Zack", QString::fromUtf8("zoë"), "Bob", QString::fromUtf8("Émile"),
                  "aqua", "elsa", QString::fromUtf8("ábel"), "Emma" };
        // Stored in no useful order.
        for (int i = 0; i < all.size(); ++i)
            m_hundreds->addCharacter(CharacterEntity({ .name = all.at((i * 7) % all.size()) }));
    }

    ChatImportModel importer(&m_hundreds->app());
    importer.openFiles({ file }); // names "Aqua"
    // Both conditions are needed: an importer that is not loading may not have begun yet, and the
    // list has to be there before its size is compared.
    QTRY_VERIFY(!importer.charactersLoading() && !importer.characters().isEmpty());
    QCOMPARE(importer.characters().size(), 400);
    // The query narrows the list at once, so the names are compared without waiting.
    importer.setQuery(query);
    QCOMPARE(shownNames(importer), names);
    const QList<QVariant> rows = importer.characters();
    // The flag belongs to the character, not to its position: when the query hides "aqua", no
    // other row may take it over.
    for (const QVariant& row : rows)
        QCOMPARE(row.toMap().value("bestMatch").toBool(), row.toMap().value("name") == "aqua");
}

void TestChatImportModel::cancelsSayNothing()
{
    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    store.app().setFilePicker(std::move(picker));
    ChatImportModel importer(&store.app());
    QSignalSpy notices(&importer, &ScreenModel::notice);
    QSignalSpy wanted(&importer, &ChatImportModel::characterWanted);
    importer.start(); // the file dialog is cancelled
    QTRY_VERIFY(!importer.busy());
    // A signal that should not come cannot be waited for, so late ones get 50 ms to show up before
    // the counts are compared.
    QTest::qWait(50);
    QCOMPARE(wanted.size(), 0);
    QCOMPARE(notices.size(), 0);
}

void TestChatImportModel::storesARealChatForTheChosenCharacter()
{
    const QString file = ImportTest::fixture(QStringLiteral("chats/st_Aqua_1673181146000.jsonl"));
    if (!QFileInfo::exists(file))
        QSKIP("the shared fixtures are not here");
    EngineStore store;
    // Megumin is stored first and "aqua" differs from the file's "Aqua" in case, so neither the
    // order of storing nor an exact comparison would put the right character on top.
    store.addCharacter(CharacterEntity({ .name = QStringLiteral("Megumin") }));
    const qint64 aqua = store.addCharacter(CharacterEntity({ .name = QStringLiteral("aqua") }));
    auto picker = std::make_unique<FakeFilePicker>();
    // The answer is set before the picker is moved into the app, as the local pointer is empty
    // afterwards.
    picker->answer(file);
    store.app().setFilePicker(std::move(picker));

    ChatImportModel importer(&store.app());
    QSignalSpy wanted(&importer, &ChatImportModel::characterWanted);
    QSignalSpy imported(&importer, &ChatImportModel::imported);
    QSignalSpy notices(&importer, &ScreenModel::notice);
    importer.start();
    // The signal means the file has been read and the importer waits for a choice; nothing is
    // stored for a character until choose() is called.
    QTRY_COMPARE(wanted.size(), 1);
    QCOMPARE(importer.fileCharacterName(), QStringLiteral("Aqua"));
    QTRY_COMPARE(importer.characters().size(), 2);
    const QVariantMap first = importer.characters().at(0).toMap();
    QCOMPARE(first.value("characterId").toLongLong(), aqua);
    QVERIFY(first.value("bestMatch").toBool());
    QVERIFY(!importer.characters().at(1).toMap().value("bestMatch").toBool());

    importer.choose(aqua);
    QTRY_COMPARE(imported.size(), 1);
    // Read without waiting, so the success notice has to be out by the time `imported` has been
    // seen.
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Chat imported successfully"));
    // The signal's first argument is the id of the new chat, which leads to its stored messages.
    const qint64 chatId = imported.at(0).at(0).toLongLong();
    QVERIFY(!store.history(chatId).isEmpty());
}

void TestChatImportModel::aBadFileSaysWhy()
{
    QTemporaryDir dir;
    // The file exists and can be opened, so the failure has to come from what it is, not from a
    // missing path.
    const QString bad = ImportTest::writeFile(dir.filePath(QStringLiteral("notes.txt")), "hello");
    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    picker->answer(bad);
    store.app().setFilePicker(std::move(picker));
    ChatImportModel importer(&store.app());
    QSignalSpy notices(&importer, &ScreenModel::notice);
    importer.start();
    QTRY_COMPARE(notices.size(), 1);
    // The wording is left open; what counts is that there is some text and, as the second
    // argument, the failure tone as a number.
    QVERIFY(!notices.at(0).at(0).toString().isEmpty());
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
}

QTEST_GUILESS_MAIN(TestChatImportModel)
#include "tst_chatimportmodel.moc"
