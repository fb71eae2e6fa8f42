// The colour of what the screens' actions report: a completed action in the success colour, a
// failure in the error colour, over a real database and real files.
#include "../../domain/enginefixture.h"
#include "../../parsers/importtestsupport.h"
#include "app/chat/chatoptionsmodel.h"
#include "app/chats/chatimportmodel.h"
#include "app/chats/chatselectionactions.h"
#include "app/chats/foldermanagemodel.h"
#include "app/chats/tagmanagemodel.h"
#include "app/library/characterdetailmodel.h"
#include "app/prompts/systemprompteditmodel.h"
#include "app/prompts/systempromptsmodel.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chattagsrepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "fakefilepicker.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// A screen's model over the store, and the user's action on it.
struct Scene {
    // The scene owns the model, and act reaches it through a raw pointer captured when the scene
    // was built. Moving a Scene moves the unique_ptr and not the model, so that pointer stays
    // valid as long as the scene lives.
    std::unique_ptr<ScreenModel> model;
    std::function<void()> act;
};
using Stage = std::function<Scene(EngineStore&)>;

// Stores the character first, because the chat needs its id, then one message from each side so
// that an export has something to write. Only the chat's id comes back; the rows that use this
// helper need nothing else.
qint64 chatWithAqua(EngineStore& store)
{
    const qint64 aqua = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aqua") }));
    const qint64 chat = store.addChat(aqua);
    store.addMessages(chat, { { "user", "Hello" }, { "assistant", "Hi!" } });
    return chat;
}

// The answer has to be set before setFilePicker, since the move hands the picker to the app and
// leaves the local pointer null.
void answerPicker(EngineStore& store, const std::optional<QString>& path)
{
    auto picker = std::make_unique<FakeFilePicker>();
    picker->answer(path);
    store.app().setFilePicker(std::move(picker));
}

} // namespace

// Lets a std::function travel through a QTest data column, which stores its values as QVariant.
// The macro has to stand at global scope, outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(Stage)

class TestNoticeTones : public QObject {
    Q_OBJECT

private slots:
    void actionsReportInTheirColour_data();
    void actionsReportInTheirColour();

private:
    // A member and not a local of the data function: the export rows capture this and run only
    // after that function has returned, so a local folder would be deleted before they write to
    // it.
    QTemporaryDir m_files;
};

// Each row carries a Stage, the notice text and the tone. Nothing here touches a database yet: the
// lambdas are only stored, and the test function runs each one later against a new EngineStore.
void TestNoticeTones::actionsReportInTheirColour_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<NoticeCenter::Tone>("tone");
    const auto success = NoticeCenter::Tone::Success;
    const auto failure = NoticeCenter::Tone::Failure;

    QTest::newRow("chat imported") << Stage([](EngineStore& store) {
        const qint64 aqua = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aqua") }));
        answerPicker(
            store, ImportTest::fixture(QStringLiteral("chats/st_Aqua_1673181146000.jsonl")));
        auto importer = std::make_unique<ChatImportModel>(&store.app());
        ChatImportModel* shown = importer.get();
        // The import asks which character the chat belongs to, and this connection answers at once
        // with Aqua, standing in for the user's choice. It must exist before start() runs. Passing
        // shown as the context object ends the connection together with the model.
        QObject::connect(shown, &ChatImportModel::characterWanted, shown,
            [shown, aqua] { shown->choose(aqua); });
        return Scene { std::move(importer), [shown] { shown->start(); } };
    }) << "Chat imported successfully"
                                   << success;
    QTest::newRow("chat exported") << Stage([this](EngineStore& store) {
        const qint64 chat = chatWithAqua(store);
        answerPicker(store, m_files.filePath(QStringLiteral("out.jsonl")));
        auto options = std::make_unique<ChatOptionsModel>(&store.app());
        options->setChatId(chat);
        // The raw pointer is taken before the unique_ptr moves into the Scene; afterwards options
        // is null and could no longer supply it. The other rows follow the same order.
        ChatOptionsModel* shown = options.get();
        return Scene { std::move(options), [shown] { shown->exportChat(); } };
    }) << "Chat exported successfully"
                                   << success;
    QTest::newRow("chat export failed") << Stage([this](EngineStore& store) {
        const qint64 chat = chatWithAqua(store);
        // The folder in this path is never created, so the file cannot be opened for writing.
        // Apart from the path, the row is set up like the successful export above, which leaves
        // the target as the only cause of the failure.
        answerPicker(store, m_files.filePath(QStringLiteral("no such folder/out.jsonl")));
        auto options = std::make_unique<ChatOptionsModel>(&store.app());
        options->setChatId(chat);
        ChatOptionsModel* shown = options.get();
        return Scene { std::move(options), [shown] { shown->exportChat(); } };
    }) << "Export failed" << failure;
    // Really deletes a stored chat, and covers the singular "1 chat" in the notice; the row after
    // it covers the plural.
    QTest::newRow("chats deleted") << Stage([](EngineStore& store) {
        const qint64 chat = chatWithAqua(store);
        auto actions = std::make_unique<ChatSelectionActions>(&store.app());
        ChatSelectionActions* shown = actions.get();
        return Scene { std::move(actions), [shown, chat] { shown->deleteChats({ chat }); } };
    }) << "Deleted 1 chat" << success;
    QTest::newRow("chats moved") << Stage([](EngineStore& store) {
        auto actions = std::make_unique<ChatSelectionActions>(&store.app());
        ChatSelectionActions* shown = actions.get();
        // No chats are stored here. The report takes only the number moved, so 2 is enough to
        // produce "Moved 2 chats".
        return Scene { std::move(actions), [shown] { shown->reportMoved(2); } };
    }) << "Moved 2 chats" << success;
    QTest::newRow("tags updated") << Stage([](EngineStore& store) {
        auto actions = std::make_unique<ChatSelectionActions>(&store.app());
        ChatSelectionActions* shown = actions.get();
        return Scene { std::move(actions), [shown] { shown->reportTagged(); } };
    }) << "Tags updated" << success;
    QTest::newRow("folder deleted") << Stage([](EngineStore& store) {
        // The wait blocks until the folder is written, so remove() later gets the id of a row that
        // exists. The tag row below does the same.
        const qint64 folder = BlockingWait::wait(
            store.app().chatFoldersRepository().createFolder(QStringLiteral("Quests")));
        auto folders = std::make_unique<FolderManageModel>(&store.app());
        FolderManageModel* shown = folders.get();
        return Scene { std::move(folders), [shown, folder] { shown->remove(folder); } };
    }) << "Folder deleted" << success;
    QTest::newRow("tag deleted") << Stage([](EngineStore& store) {
        const qint64 tag = BlockingWait::wait(
            store.app().chatTagsRepository().createTag(std::nullopt, QStringLiteral("quest")));
        auto tags = std::make_unique<TagManageModel>(&store.app());
        TagManageModel* shown = tags.get();
        return Scene { std::move(tags), [shown, tag] { shown->remove(tag); } };
    }) << "Tag deleted" << success;
    QTest::newRow("character deleted") << Stage([](EngineStore& store) {
        const qint64 aqua = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aqua") }));
        auto sheet = std::make_unique<CharacterDetailModel>(&store.app());
        sheet->setCharacterId(aqua);
        CharacterDetailModel* shown = sheet.get();
        return Scene { std::move(sheet), [shown] {
                          // The sheet loads its character asynchronously and the notice quotes the
                          // name, so the deletion waits until the name has arrived. If it never
                          // does, the macro returns from this lambda only, remove() is not called,
                          // and the wait for a notice in the test function fails as well.
                          QTRY_COMPARE(shown->name(), QStringLiteral("Aqua"));
                          shown->remove();
                      } };
    }) << "\"Aqua\" deleted" << success;
    QTest::newRow("system prompt created") << Stage([](EngineStore& store) {
        auto editor = std::make_unique<SystemPromptEditModel>(&store.app());
        // The editor is not given any stored prompt to load, so the save makes a new one and the
        // notice says "created".
        editor->setPreHistory(QStringLiteral("Be kind."));
        SystemPromptEditModel* shown = editor.get();
        return Scene { std::move(editor), [shown] { shown->save(QStringLiteral("Kind")); } };
    }) << "System prompt created" << success;
    // Builds the Stage shared by the two prompt rows: store a prompt named "Mine", open the list,
    // then run the given action on the list with that prompt's id. The action is captured by value
    // at both levels, because the Stage and its Scene are used after this helper's parameter is
    // gone.
    const auto promptList = [](std::function<void(SystemPromptsModel&, qint64)> act) {
        return Stage([act](EngineStore& store) {
            const qint64 mine
                = BlockingWait::wait(store.app().systemPromptRepository().createSystemPrompt(
                    SystemPromptEntity({ .name = QStringLiteral("Mine") })));
            auto list = std::make_unique<SystemPromptsModel>(&store.app());
            SystemPromptsModel* shown = list.get();
            return Scene { std::move(list), [shown, mine, act] { act(*shown, mine); } };
        });
    };
    QTest::newRow("default system prompt")
        << promptList([](SystemPromptsModel& list, qint64 id) { list.setDefault(id); })
        << "Default system prompt updated" << success;
    QTest::newRow("system prompt deleted")
        << promptList([](SystemPromptsModel& list, qint64 id) { list.remove(id); })
        << "System prompt deleted" << success;
}

// Runs one row: build the scene, listen, act, then compare the single notice with the expected
// text and tone.
void TestNoticeTones::actionsReportInTheirColour()
{
    QFETCH(Stage, stage);
    QFETCH(QString, text);
    QFETCH(NoticeCenter::Tone, tone);
    // The check stands before any stage runs, so without the fixtures folder all rows are skipped,
    // including those that read no fixture.
    if (!QFileInfo::exists(ImportTest::fixture(QStringLiteral("chats"))))
        QSKIP("the shared fixtures are not here");

    // Declared before the scene so that it is destroyed after it: the scene's model was built on a
    // pointer to this store's app.
    EngineStore store;
    Scene scene = stage(store);
    // The spy has to listen before act() runs, because a model may report directly from the call,
    // and such a notice would be missed.
    QSignalSpy notices(scene.model.get(), &ScreenModel::notice);
    scene.act();
    // Spins the event loop while waiting, which lets work that finishes later deliver its notice.
    QTRY_COMPARE(notices.size(), 1);
    QCOMPARE(notices.first().at(0).toString(), text);
    // The signal's second argument is read as an int and cast back to the enum, so that both sides
    // of the comparison have the same type.
    QCOMPARE(NoticeCenter::Tone(notices.first().at(1).toInt()), tone);
}

// Starts a QCoreApplication without any GUI, which still gives the tests the event loop that their
// QTRY_ waits rely on.
QTEST_GUILESS_MAIN(TestNoticeTones)
#include "tst_noticetones.moc"
