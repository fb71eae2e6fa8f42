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

class TestChatImportModel : public QObject {
    Q_OBJECT

private slots:
    void bestMatchesComeFirst();
    void cancelsSayNothing();
    void storesARealChatForTheChosenCharacter();
    void aBadFileSaysWhy();
};

void TestChatImportModel::bestMatchesComeFirst()
{
    const QList<CharacterEntity> all { CharacterEntity({ .id = 1, .name = QStringLiteral("Bob") }),
        CharacterEntity({ .id = 2, .name = QStringLiteral("AQUA") }),
        CharacterEntity({ .id = 3, .name = QStringLiteral("Aquarius") }) };
    // The comparison ignores case, and a full match beats a name that merely begins with the text:
    // "AQUA" comes before "Aquarius". The size check shows that characters without a match stay in
    // the list.
    const QList<CharacterEntity> sorted = ChatImportModel::bestMatchesFirst(all, "aqua");
    QCOMPARE(sorted.at(0).id(), 2);
    QCOMPARE(sorted.size(), 3);
}

void TestChatImportModel::cancelsSayNothing()
{
    EngineStore store;
    // The picker is given no answer, which stands for a cancelled dialog.
    auto picker = std::make_unique<FakeFilePicker>();
    store.app().setFilePicker(std::move(picker));
    ChatImportModel importer(&store.app());
    QSignalSpy notices(&importer, &ScreenModel::notice);
    QSignalSpy wanted(&importer, &ChatImportModel::characterWanted);
    importer.start(); // the file dialog is cancelled
    QTRY_VERIFY(!importer.busy());
    // The absence of a signal cannot be polled for, so a short wait gives a late one the chance to
    // arrive before the counts are checked.
    QTest::qWait(50);
    QCOMPARE(wanted.size(), 0);
    QCOMPARE(notices.size(), 0);
}

// An import takes two steps: start reads the picked file and asks for a character, and choose
// stores the chat under the one given.
void TestChatImportModel::storesARealChatForTheChosenCharacter()
{
    const QString file = ImportTest::fixture(QStringLiteral("chats/st_Aqua_1673181146000.jsonl"));
    // The fixtures are shared files that may be absent from a checkout, in which case the test is
    // skipped and not failed.
    if (!QFileInfo::exists(file))
        QSKIP("the shared fixtures are not here");
    EngineStore store;
    // Added before the matching character, so that finding "aqua" first below shows the effect of
    // the match and not the order of insertion.
    store.addCharacter(CharacterEntity({ .name = QStringLiteral("Megumin") }));
    const qint64 aqua = store.addCharacter(CharacterEntity({ .name = QStringLiteral("aqua") }));
    auto picker = std::make_unique<FakeFilePicker>();
    // The answer has to be set while the test still owns the picker; the next line moves it into
    // the context.
    picker->answer(file);
    store.app().setFilePicker(std::move(picker));

    ChatImportModel importer(&store.app());
    QSignalSpy wanted(&importer, &ChatImportModel::characterWanted);
    QSignalSpy imported(&importer, &ChatImportModel::imported);
    QSignalSpy notices(&importer, &ScreenModel::notice);
    importer.start();
    QTRY_COMPARE(wanted.size(), 1);
    QCOMPARE(importer.fileCharacterName(), QStringLiteral("Aqua"));
    // The characters are polled for separately, as they may arrive after the signal that asks for
    // one.
    QTRY_COMPARE(importer.characters().size(), 2);
    const QVariantMap first = importer.characters().at(0).toMap();
    QCOMPARE(first.value("characterId").toLongLong(), aqua);
    // The file names "Aqua" and the stored character is "aqua", so the mark is given without
    // regard to case, and only to the match.
    QVERIFY(first.value("bestMatch").toBool());
    QVERIFY(!importer.characters().at(1).toMap().value("bestMatch").toBool());

    importer.choose(aqua);
    QTRY_COMPARE(imported.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Chat imported successfully"));
    // The signal carries the id of the new chat, which is used to check that messages were really
    // stored.
    const qint64 chatId = imported.at(0).at(0).toLongLong();
    QVERIFY(!store.history(chatId).isEmpty());
}

void TestChatImportModel::aBadFileSaysWhy()
{
    QTemporaryDir dir;
    // Plain text with no chat structure, so the file can be opened but not read as a chat.
    const QString bad = ImportTest::writeFile(dir.filePath(QStringLiteral("notes.txt")), "hello");
    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    picker->answer(bad);
    store.app().setFilePicker(std::move(picker));
    ChatImportModel importer(&store.app());
    QSignalSpy notices(&importer, &ScreenModel::notice);
    importer.start();
    QTRY_COMPARE(notices.size(), 1);
    // The wording is left open; the notice must say something and be marked as a failure.
    QVERIFY(!notices.at(0).at(0).toString().isEmpty());
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
}

QTEST_GUILESS_MAIN(TestChatImportModel)
#include "tst_chatimportmodel.moc"
