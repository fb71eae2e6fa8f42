/*
 * Checks how files handed to the app from outside become imports, and how a second start passes
 * its files to the first. Arguments are reduced to local paths; open() then imports a batch as
 * soon as a context is set, and batchFinished reports how many files went through and how many
 * failed. Chat files are kept out of those counts and wait until takeChatFiles collects them. The
 * hand-over test uses several channels in one runtime folder, where the library path decides which
 * of them compete for being first.
 */
#include "../../domain/enginefixture.h"
#include "../../parsers/importtestsupport.h"
#include "app/common/noticecenter.h"
#include "app/common/openedfiles.h"
#include "core/platform/instancechannel.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/systempromptrepository.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

// Files opened with the app from outside, and the hand-over from a second start to the first.
class TestOpenedFiles : public QObject {
    Q_OBJECT

private slots:
    void findsTheLocalFiles_data();
    void findsTheLocalFiles();
    void importsEachKindAndHoldsChatsBack();
    void waitsForTheLibrary();
    void secondStartHandsItsFilesToTheFirst();
};

void TestOpenedFiles::findsTheLocalFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("paths");
    // Relative arguments are joined to the working folder given by the test, /work, and then
    // cleaned: "sub/../book.json" becomes "/work/sub/../book.json" and ends as "/work/book.json".
    QTest::newRow("relative") << QStringList { "card.png", "sub/../book.json" }
                              << QStringList { "/work/card.png", "/work/book.json" };
    QTest::newRow("absolute") << QStringList { "/tmp/a b.json" } << QStringList { "/tmp/a b.json" };
    // A file URL loses its scheme and is percent-decoded, so %20 comes back as a space.
    QTest::newRow("file url") << QStringList { "file:///tmp/a%20b.json" }
                              << QStringList { "/tmp/a b.json" };
    // Three arguments give one path: the https address is no local file, and the empty string must
    // not turn into the working folder itself.
    QTest::newRow("remote and empty left out") << QStringList { "https://example.com/card.png", "",
        "x.jsonl" } << QStringList { "/work/x.jsonl" };
}

void TestOpenedFiles::findsTheLocalFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, paths);
    QCOMPARE(OpenedFiles::localPaths(arguments, QStringLiteral("/work")), paths);
}

void TestOpenedFiles::importsEachKindAndHoldsChatsBack()
{
    QTemporaryDir dir;
    // Writes the bytes into the temporary folder and hands back the full path, which is what
    // open() takes.
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        return ImportTest::writeFile(dir.filePath(QString::fromLatin1(name)), bytes);
    };
    const QString card = file("mira.json",
        R"({"spec":"chara_card_v2","spec_version":"2.0","data":{"name":"Mira","first_mes":"Hi"}})");
    const QString book = file("book.json", R"({"entries":[{"keys":["k"],"content":"c"}]})");
    const QString preset = file("preset.json",
        R"({"prompts":[{"identifier":"main","name":"Main","content":"Be vivid."}],)"
        R"("prompt_order":[{"character_id":100001,"order":[{"identifier":"main","enabled":true}]}]})");
    const QString chat = file("talk.jsonl", "{\"character_name\":\"Mira\"}\n{\"mes\":\"x\"}\n");
    // Well-formed JSON with a data object but no name in it. It is taken for a character and fails
    // there, as the expected "Failed to parse character JSON file" shows.
    const QString broken = file("broken.json", R"({"data":{}})");
    // Only the path is built; no file is written, which gives the "File not found" line.
    const QString missing = dir.filePath(QStringLiteral("gone.png"));

    EngineStore store;
    NoticeCenter notices;
    OpenedFiles opened(&notices);
    opened.setContext(&store.app());
    QSignalSpy raised(&notices, &NoticeCenter::raised);
    QSignalSpy waiting(&opened, &OpenedFiles::chatFilesWaiting);
    QSignalSpy finished(&opened, &OpenedFiles::batchFinished);
    // Six files go in. Card, book and preset make the 3 successes, broken and missing the 2
    // failures, and the chat file is in neither number.
    opened.open({ card, book, preset, chat, broken, missing });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 3);
    QCOMPARE(finished.at(0).at(1).toInt(), 2);
    QVERIFY(!opened.busy());

    const QList<CharacterEntity> characters
        = BlockingWait::wait(store.app().characterRepository().getAllCharacters());
    QCOMPARE(characters.size(), 1);
    QCOMPARE(characters.at(0).name(), QStringLiteral("Mira"));
    QCOMPARE(store.run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT count(*) FROM lorebooks")).toInt();
    }),
        1);
    const QList<SystemPromptEntity> prompts
        = BlockingWait::wait(store.app().systemPromptRepository().getAllSystemPrompts());
    QCOMPARE(prompts.size(), 1);
    // The prompt remembers the bare file name, not the path inside the temporary folder.
    QCOMPARE(prompts.at(0).sourceFile(), QStringLiteral("preset.json"));

    // One notice, a line per file that went through or failed, in the warning colour.
    QCOMPARE(raised.size(), 1);
    // Arguments 2 and 3 of raised are the message and the tone. The lines follow the order in
    // which the files were opened, and the chat file gets none.
    const QStringList lines = raised.at(0).at(2).toString().split(QLatin1Char('\n'));
    QCOMPARE(lines,
        (QStringList { "mira.json: Character imported successfully",
            "book.json: Lorebook imported successfully",
            "preset.json: Preset imported successfully",
            "broken.json: Failed to parse character JSON file", "gone.png: File not found" }));
    // Warning stands for a mixed batch, here three imports and two failures.
    QCOMPARE(raised.at(0).at(3).toInt(), int(NoticeCenter::Tone::Warning));

    // The chat file waits for the chat list, which takes it once.
    QCOMPARE(waiting.size(), 1);
    // Taking the list also empties it, so the second call finds nothing and no chat is offered
    // twice.
    QCOMPARE(opened.takeChatFiles(), QStringList { chat });
    QVERIFY(opened.takeChatFiles().isEmpty());
}

// Files can arrive before the library is open. They must be kept until then, and setContext has to
// start the held batch without a second open().
void TestOpenedFiles::waitsForTheLibrary()
{
    QTemporaryDir dir;
    const QString card = ImportTest::writeFile(
        dir.filePath(QStringLiteral("card.json")), R"({"name":"Early","first_mes":"Hi"})");
    EngineStore store;
    NoticeCenter notices;
    OpenedFiles opened(&notices);
    QSignalSpy finished(&opened, &OpenedFiles::batchFinished);
    opened.open({ card });
    // Runs the event loop for a moment, so that a batch started too early would have the chance to
    // show itself before the count is checked.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
    opened.setContext(&store.app());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(BlockingWait::wait(store.app().characterRepository().getAllCharacters()).size(), 1);
}

void TestOpenedFiles::secondStartHandsItsFilesToTheFirst()
{
    QTemporaryDir runtime;
    const QString library = runtime.filePath(QStringLiteral("Documents/loomwell.db"));
    // Held by a unique_ptr so that the test can end the first instance halfway through. The
    // library path only identifies the instance here; no database file is created.
    auto first = std::make_unique<InstanceChannel>(library, runtime.path());
    QVERIFY(first->claim());
    QSignalSpy requested(first.get(), &InstanceChannel::requested);

    // Another library has its own first instance.
    InstanceChannel elsewhere(runtime.filePath(QStringLiteral("other.db")), runtime.path());
    QVERIFY(elsewhere.claim());

    // Same library and same runtime folder as the first, so the claim is refused and this channel
    // can only hand its files over.
    InstanceChannel second(library, runtime.path());
    QVERIFY(!second.claim());
    // Written by the sending thread and read by the test's thread while it waits, hence atomic.
    std::atomic<bool> handedOver = false;
    // The second start blocks as a real one does; the first answers from its event loop.
    std::thread start([&] {
        handedOver = second.handOver({ QStringLiteral("/cards/a.png"),
            QStringLiteral("relative.png"), QStringLiteral("/cards/b c.json") });
    });
    // Waiting here keeps this thread's event loop turning, which the first instance needs to
    // receive the request. Calling handOver on this thread would block the loop it is waiting for.
    QTRY_COMPARE(requested.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(handedOver, 6000);
    start.join();
    // Only absolute paths are taken: the first instance's folder is not the sender's.
    QCOMPARE(
        requested.at(0).at(0).toStringList(), (QStringList { "/cards/a.png", "/cards/b c.json" }));

    // Once the first has gone, the next start becomes the first.
    first.reset();
    // Here second still exists, which shows that a refused claim does not hold the place;
    // releasing the first channel was enough.
    QVERIFY(InstanceChannel(library, runtime.path()).claim());
}

QTEST_GUILESS_MAIN(TestOpenedFiles)
#include "tst_openedfiles.moc"
