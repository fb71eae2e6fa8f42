// The prompt screens' view models over a real database: the editor's warning banners and save
// rules, the list's built-in prompts and actions, the preset configuration's save and export,
// and importing SillyTavern presets, real ones included.
#include "../../domain/enginefixture.h"
#include "../../parsers/importtestsupport.h"
#include "app/common/libraryfileimport.h"
#include "app/prompts/prebakedconfigvalues.h"
#include "app/prompts/prebakedpromptconfigmodel.h"
#include "app/prompts/stimportmodel.h"
#include "app/prompts/systemprompteditmodel.h"
#include "app/prompts/systempromptsmodel.h"
#include "data/parsers/stimportservice.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/prebaked_prompts/harborlampbuilder.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"
#include "fakefilepicker.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

SystemPromptRepository& prompts(EngineStore& store)
{
    return store.app().systemPromptRepository();
}

// Reads the prompt from the repository and not from a view model, so the checks see what was
// really saved.
SystemPromptEntity stored(EngineStore& store, qint64 id)
{
    return BlockingWait::wait(prompts(store).getSystemPromptById(id));
}

QList<SystemPromptEntity> all(EngineStore& store)
{
    return BlockingWait::wait(prompts(store).getAllSystemPrompts());
}

// The prompts have to be ensured first, since first() must not be called on an empty list. For the
// same reason, do not ask for a built-in prompt that was deleted earlier in the run: it is not
// made again.
SystemPromptEntity builtIn(EngineStore& store, SystemPromptType type)
{
    BlockingWait::wait(prompts(store).ensurePrebakedPromptsExist());
    return BlockingWait::wait(prompts(store).getSystemPromptsByType(type)).first();
}

// Writes past the view models and returns the new row's id, which lets a test see how a model
// copes with a change it did not make itself.
qint64 addPrompt(EngineStore& store, const SystemPromptEntity& prompt)
{
    return BlockingWait::wait(prompts(store).createSystemPrompt(prompt));
}

// The list's rows as "name|type|default|deletable|route".
QStringList rows(QAbstractItemModel* model)
{
    const QHash<int, QByteArray> names = model->roleNames();
    // A lookup by value in the role table. A name the model does not have gives 0, which is
    // Qt::DisplayRole, so a misspelled role reads the wrong data instead of failing here.
    const auto role = [&names](const QByteArray& name) { return names.key(name); };
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // A flag that is off leaves its field empty but keeps the separator, so a built-in prompt
        // that is not the default reads "Paprika's Hearty Stew|paprika|||paprikaEdit".
        lines << QStringList { index.data(role("name")).toString(),
            index.data(role("type")).toString(),
            index.data(role("isDefault")).toBool() ? QStringLiteral("default") : QString(),
            index.data(role("deletable")).toBool() ? QStringLiteral("deletable") : QString(),
            index.data(role("editRoute")).toString() }
                     .join(QLatin1Char('|'));
    }
    return lines;
}

QStringList warningTexts(const SystemPromptEditModel& editor)
{
    QStringList texts;
    for (const QVariant& warning : editor.warnings())
        texts << warning.toMap().value(QStringLiteral("text")).toString();
    return texts;
}

// Gives an empty string while nothing has been sent, so QTRY_COMPARE can poll it before the first
// notice arrives.
QString lastNotice(const QSignalSpy& notices)
{
    return notices.isEmpty() ? QString() : notices.last().at(0).toString();
}

// A text whose combined prompt (it, a line feed and an empty post-history) estimates to
// `tokens`: the estimate is ceil(ceil(L / 4) * 1.05), so L = 4q for the smallest q that reaches
// it.
QString textOfTokens(qint64 tokens)
{
    qint64 quarters = 1;
    // (q * 21 + 19) / 20 is ceil(q * 1.05) in whole numbers, free of floating-point rounding. For
    // 6000 tokens, q = 5713 gives 5999 and q = 5714 gives 6000, so the loop stops at 5714.
    while ((quarters * 21 + 19) / 20 < tokens)
        ++quarters;
    // One character short of 4q, because the line feed that joins the two halves is counted too:
    // for 6000 tokens, 22855 letters and the line feed make 22856 = 4 * 5714.
    return QString(quarters * 4 - 1, QLatin1Char('a'));
}

} // namespace

class TestPromptModels : public QObject {
    Q_OBJECT

private slots:
    void editorWarnings_data();
    void editorWarnings();
    void editorSavesAndKeepsTheDefaultMark();
    void editorHandsBuiltInPromptsToTheirScreens();
    void listMakesTheBuiltInPromptsOnce();
    void listActionsSayWhatTheyDid();
    void configurationSaveRebuildsTheTexts_data();
    void configurationSaveRebuildsTheTexts();
    void exportingTwiceMakesTwoCustomPrompts();
    void realPresetsAreImported_data();
    void realPresetsAreImported();
    void presetSizeLimit();
    void importNeedsAName();
};

// The sizes sit right at the edge: 6000 tokens are still silent and 6001 warn. At 10001 the
// stronger text replaces the milder one, so a prompt gets one size warning and not two.
void TestPromptModels::editorWarnings_data()
{
    QTest::addColumn<QString>("preHistory");
    QTest::addColumn<QString>("postHistory");
    QTest::addColumn<QStringList>("warnings");

    // Expected by two rows. In the combined one, 22859 letters less 9 make 22850; the line feed
    // and the 7 characters of "{{foo}}" bring that to 22858, which rounds up to 5715 quarters and
    // so again to 6001 tokens. Neither half would give this figure without the other.
    const QString large = QStringLiteral(
        "Large prompt (~6001 tokens). Consider trimming for longer conversations.");
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("\n") << QStringList();
    QTest::newRow("exactly 6000 tokens") << textOfTokens(6000) << QString() << QStringList();
    QTest::newRow("6001 tokens") << textOfTokens(6001) << QString() << QStringList { large };
    QTest::newRow("10001 tokens") << textOfTokens(10001) << QString()
                                  << QStringList { QStringLiteral(
                                         "Very large prompt (~10001 tokens). This may consume most "
                                         "of the context window.") };
    // Known macros are matched without regard to case, and those after the history are looked up
    // as well.
    QTest::newRow("known macros in any case")
        << QStringLiteral("{{LASTMESSAGE}} and {{mesexamples}} for {{Char}}")
        << QStringLiteral("{{original}} {{user}}") << QStringList();
    // Unknown macros are listed as they were typed, so {{foo}} and {{Foo}} are two entries. They
    // share one warning, in the order of the text with the post-history last, and the known
    // {{char}} is left out.
    QTest::newRow("unknown macros by case")
        << QStringLiteral("{{foo}} then {{Foo}} and {{char}}") << QStringLiteral("{{trim}}")
        << QStringList { QStringLiteral("Unrecognized macros: {{foo}}, {{Foo}}, {{trim}}\nThese "
                                        "will not be replaced at runtime.") };
    // Both halves count: the size of the whole, and a macro after the history.
    QTest::newRow("size and macros together")
        << textOfTokens(6001).chopped(9) << QStringLiteral("{{foo}}")
        << QStringList { large,
               QStringLiteral("Unrecognized macros: {{foo}}\nThese will not be replaced at "
                              "runtime.") };
}

void TestPromptModels::editorWarnings()
{
    QFETCH(QString, preHistory);
    QFETCH(QString, postHistory);
    QFETCH(QStringList, warnings);
    // The warnings follow from the two texts alone, so the editor works without an app here, and
    // they are up to date as soon as the setters return.
    SystemPromptEditModel editor(nullptr);
    editor.setPreHistory(preHistory);
    editor.setPostHistory(postHistory);
    QCOMPARE(warningTexts(editor), warnings);
}

// Saves once as a new prompt and once over an existing one. Which of the two happens depends on
// whether a prompt id was set, and the notice tells them apart: "created" or "updated".
void TestPromptModels::editorSavesAndKeepsTheDefaultMark()
{
    EngineStore store;
    // A new prompt: trimmed, custom, not the default.
    {
        SystemPromptEditModel editor(&store.app());
        QSignalSpy finished(&editor, &SystemPromptEditModel::finished);
        QSignalSpy notices(&editor, &ScreenModel::notice);
        QCOMPARE(SystemPromptEditModel::validateName(QStringLiteral("  ")),
            QStringLiteral("Name is required"));
        // A name of spaces is refused, so this call must add nothing to the count of finished,
        // which is expected to be 1 after the valid save below.
        editor.save(QStringLiteral("  "));
        editor.setPreHistory(QStringLiteral("  Be kind.  "));
        editor.setPostHistory(QStringLiteral(" Stay brief. "));
        editor.save(QStringLiteral("  Kind  "));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(lastNotice(notices), QStringLiteral("System prompt created"));
    }
    // A fresh store holds no prompts, not even the built-in ones until something asks for them, so
    // the first one is the one just saved.
    const SystemPromptEntity created = all(store).first();
    QCOMPARE(created.name(), QStringLiteral("Kind"));
    QCOMPARE(created.type(), SystemPromptType::custom);
    QCOMPARE(created.preHistoryContent(), QStringLiteral("Be kind."));
    QCOMPARE(created.postHistoryContent(), QStringLiteral("Stay brief."));
    QVERIFY(!created.isDefault());

    // An imported prompt that is the default keeps its type, source file and default mark.
    const qint64 id = addPrompt(store,
        SystemPromptEntity({ .name = QStringLiteral("Preset"),
            .type = SystemPromptType::imported,
            .preHistoryContent = QStringLiteral("old"),
            .sourceFile = QStringLiteral("preset.json") }));
    // The default mark is set by a separate call after the prompt exists. The save further down
    // has to carry it over.
    BlockingWait::wait(prompts(store).setDefaultSystemPrompt(id));
    SystemPromptEditModel editor(&store.app());
    QSignalSpy finished(&editor, &SystemPromptEditModel::finished);
    QSignalSpy notices(&editor, &ScreenModel::notice);
    editor.setPromptId(id);
    // Setting the id starts a load in the background. The fields hold the prompt's values once the
    // status is Ready, so editing or saving has to wait for that.
    QTRY_COMPARE(editor.status(), ScreenModel::Status::Ready);
    QCOMPARE(editor.name(), QStringLiteral("Preset"));
    QCOMPARE(editor.preHistory(), QStringLiteral("old"));
    QCOMPARE(editor.sourceFile(), QStringLiteral("preset.json"));
    QVERIFY(editor.imported());
    editor.setPreHistory(QStringLiteral("new"));
    // The name is handed to save() directly, while the texts come from the setters. What the
    // editor does not let the user change, such as the type and the source file, must come through
    // from the loaded prompt.
    editor.save(QStringLiteral("Preset 2"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(lastNotice(notices), QStringLiteral("System prompt updated"));
    const SystemPromptEntity saved = stored(store, id);
    QCOMPARE(saved.name(), QStringLiteral("Preset 2"));
    QCOMPARE(saved.preHistoryContent(), QStringLiteral("new"));
    QCOMPARE(saved.type(), SystemPromptType::imported);
    QCOMPARE(saved.sourceFile(), QStringLiteral("preset.json"));
    QVERIFY(saved.isDefault());
}

void TestPromptModels::editorHandsBuiltInPromptsToTheirScreens()
{
    EngineStore store;
    const SystemPromptEntity paprika = builtIn(store, SystemPromptType::paprika);
    SystemPromptEditModel editor(&store.app());
    QSignalSpy redirected(&editor, &SystemPromptEditModel::redirected);
    // A built-in prompt is edited by its options and not as free text, so the editor sends out a
    // route and the id instead of opening it.
    editor.setPromptId(paprika.id());
    QTRY_COMPARE(redirected.size(), 1);
    QCOMPARE(redirected.first().at(0).toString(), QStringLiteral("paprikaEdit"));
    QCOMPARE(redirected.first().at(1).toLongLong(), paprika.id());

    // A prompt that is gone: said so, and the editor closes.
    SystemPromptEditModel missing(&store.app());
    QSignalSpy notices(&missing, &ScreenModel::notice);
    QSignalSpy finished(&missing, &SystemPromptEditModel::finished);
    missing.setPromptId(9999);
    // The notice is read right after finished without another wait, so it has to be sent first.
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(lastNotice(notices).startsWith(QStringLiteral("Failed to load prompt: ")));
}

// Opening the list is what creates the built-in prompts. The test opens it three times within one
// run: on an empty store, with the prompts there, and after one of them was deleted.
void TestPromptModels::listMakesTheBuiltInPromptsOnce()
{
    EngineStore store;
    const QStringList builtIns { QStringLiteral("Harbor-Lamp|harborLamp|default||harborLampEdit"),
        QStringLiteral("Paprika's Hearty Stew|paprika|||paprikaEdit") };
    {
        SystemPromptsModel list(&store.app());
        // Checks the model's indexes and change signals while the rows come in, so it is attached
        // before the wait for Ready.
        QAbstractItemModelTester tester(list.prompts());
        QTRY_COMPARE(list.status(), ScreenModel::Status::Ready);
        QCOMPARE(rows(list.prompts()), builtIns);
        // A second list of the same run makes nothing new.
        SystemPromptsModel second(&store.app());
        QTRY_COMPARE(second.status(), ScreenModel::Status::Ready);
        QCOMPARE(rows(second.prompts()), builtIns);
    }
    // Deleted during the run, a built-in prompt stays gone until the next run.
    BlockingWait::wait(
        prompts(store).deleteSystemPrompt(builtIn(store, SystemPromptType::paprika).id()));
    SystemPromptsModel again(&store.app());
    QTRY_COMPARE(again.status(), ScreenModel::Status::Ready);
    // Harbor-Lamp is left alone in the list: the third list does not bring Paprika back, although
    // opening a list is what made it in the first place.
    QCOMPARE(rows(again.prompts()), builtIns.mid(0, 1));
}

void TestPromptModels::listActionsSayWhatTheyDid()
{
    EngineStore store;
    SystemPromptsModel list(&store.app());
    QSignalSpy notices(&list, &ScreenModel::notice);
    QTRY_COMPARE(list.status(), ScreenModel::Status::Ready);
    // Added through the repository and not through the list, so growing from 2 rows to 3 shows
    // that the list follows the database by itself. No type is given, and the row below shows that
    // this means custom.
    const qint64 mine = addPrompt(store,
        SystemPromptEntity({ .name = QStringLiteral("Mine"),
            .preHistoryContent = QStringLiteral("line one\nline two\nline three") }));
    QTRY_COMPARE(list.rows().size(), 3);

    list.setDefault(mine);
    QTRY_COMPARE(lastNotice(notices), QStringLiteral("Default system prompt updated"));
    // The notice and the new order need not arrive together, so each gets its own wait. The
    // default prompt moves to the top.
    QTRY_COMPARE(rows(list.prompts()).first(),
        QStringLiteral("Mine|custom|default|deletable|systemPromptEdit"));

    // Removes the prompt that has just been made the default, so the deletion also takes the
    // default mark with it.
    list.remove(mine);
    QTRY_COMPARE(lastNotice(notices), QStringLiteral("System prompt deleted"));
    QTRY_COMPARE(list.rows().size(), 2);
    // No default is left; the list is not the place that picks another.
    QVERIFY(!list.rows().first().isDefault());
}

// The changes are laid over the preset's default options, so a row names just the keys that
// differ.
void TestPromptModels::configurationSaveRebuildsTheTexts_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QVariantMap>("changes");

    QTest::newRow("harbor-lamp out of safe mode")
        << "harborLamp" << QVariantMap { { "sfwMode", false } };
    QTest::newRow("harbor-lamp forbids a topic")
        << "harborLamp" << QVariantMap { { "sfwMode", false }, { "sexualContent", "forbidden" } };
    QTest::newRow("paprika short replies") << "paprika" << QVariantMap { { "length", "short" } };
    QTest::newRow("paprika writer in first person")
        << "paprika" << QVariantMap { { "type", "writer" }, { "narration", "first" } };
}

void TestPromptModels::configurationSaveRebuildsTheTexts()
{
    QFETCH(QString, preset);
    QFETCH(QVariantMap, changes);
    EngineStore store;
    const bool paprika = preset == QLatin1String("paprika");
    const SystemPromptEntity before
        = builtIn(store, paprika ? SystemPromptType::paprika : SystemPromptType::harborLamp);
    QCOMPARE(before.isDefault(), !paprika); // Harbor-Lamp is made the default

    PrebakedPromptConfigModel model(&store.app());
    QSignalSpy finished(&model, &PrebakedPromptConfigModel::finished);
    QSignalSpy notices(&model, &ScreenModel::notice);
    model.setPreset(preset);
    model.setPromptId(before.id());
    QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
    QCOMPARE(model.name(), before.name());
    QVariantMap config = model.config();
    // Pins down the starting point: an untouched built-in prompt carries the default options, so
    // the changes below are the whole difference.
    QCOMPARE(config,
        paprika ? PrebakedConfigValues::defaultPaprikaMap()
                : PrebakedConfigValues::defaultHarborLampMap());
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        config.insert(it.key(), it.value());
    model.setConfig(config);
    model.save();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(lastNotice(notices), QStringLiteral("Prompt updated"));

    const SystemPromptEntity after = stored(store, before.id());
    QCOMPARE(after.isDefault(), before.isDefault());
    QCOMPARE(after.type(), before.type());
    // Guards the comparisons that follow: they would also pass if the change had no effect on the
    // texts at all. The halves are joined because a change may show in just one of them.
    QVERIFY(after.preHistoryContent() + after.postHistoryContent()
        != before.preHistoryContent() + before.postHistoryContent());
    if (paprika) {
        // The expected texts come from the builder itself, so rewording a preset does not break
        // this test. What it checks is that options and texts were saved together and match.
        const PaprikaConfig expected = PrebakedConfigValues::paprikaFromMap(config);
        QCOMPARE(after.paprikaConfig(), expected);
        QCOMPARE(after.preHistoryContent(), PaprikaBuilder::buildPreHistory(expected));
        QCOMPARE(after.postHistoryContent(), PaprikaBuilder::buildPostHistory(expected));
    } else {
        const HarborLampConfig expected = PrebakedConfigValues::harborLampFromMap(config);
        QCOMPARE(after.harborLampConfig(), expected);
        QCOMPARE(after.preHistoryContent(), HarborLampBuilder::buildPreHistory(expected));
        // This builder takes no configuration for the part after the history, so a changed
        // Harbor-Lamp option has to show in the part before it.
        QCOMPARE(after.postHistoryContent(), HarborLampBuilder::buildPostHistory());
    }
}

void TestPromptModels::exportingTwiceMakesTwoCustomPrompts()
{
    EngineStore store;
    const SystemPromptEntity paprika = builtIn(store, SystemPromptType::paprika);
    PrebakedPromptConfigModel model(&store.app());
    QSignalSpy exported(&model, &PrebakedPromptConfigModel::exported);
    QSignalSpy notices(&model, &ScreenModel::notice);
    model.setPreset(QStringLiteral("paprika"));
    model.setPromptId(paprika.id());
    QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
    QVariantMap config = model.config();
    config.insert(QStringLiteral("tense"), QStringLiteral("present"));
    model.setConfig(config);
    // The changed tense was set but never saved. The export takes the options as they stand on the
    // screen, while the stored preset stays as it was.
    model.exportAsCustom();
    QTRY_COMPARE(exported.size(), 1);
    QCOMPARE(lastNotice(notices), QStringLiteral("Exported as custom prompt"));
    // Exporting again makes a second prompt with the same name, so names are not unique and a copy
    // has to be told apart by its id.
    model.exportAsCustom();
    QTRY_COMPARE(exported.size(), 2);

    const PaprikaConfig edited = PrebakedConfigValues::paprikaFromMap(config);
    // Each signal carries the id of the prompt it made, which is used here to read that copy back.
    for (const QList<QVariant>& signal : exported) {
        const SystemPromptEntity copy = stored(store, signal.at(0).toLongLong());
        QCOMPARE(copy.name(), QStringLiteral("Paprika's Hearty Stew (Custom Export)"));
        QCOMPARE(copy.type(), SystemPromptType::custom);
        // The copy keeps the finished texts but not the options they were built from, so it is an
        // ordinary custom prompt from here on.
        QCOMPARE(copy.paprikaConfig(), std::nullopt);
        QCOMPARE(copy.preHistoryContent(), PaprikaBuilder::buildPreHistory(edited));
        QCOMPARE(copy.postHistoryContent(), PaprikaBuilder::buildPostHistory(edited));
        QVERIFY(!copy.isDefault());
    }
    QVERIFY(exported.at(0).at(0) != exported.at(1).at(0));
    // The preset itself is left as it was.
    QCOMPARE(stored(store, paprika.id()), paprika);
}

// Makes one row for each JSON file in the folder, so adding a preset there adds a test without
// touching the code. Without the folder the test is skipped and does not fail.
void TestPromptModels::realPresetsAreImported_data()
{
    QTest::addColumn<QString>("file");
    const QDir folder(ImportTest::fixture(QStringLiteral("presets")));
    if (!folder.exists())
        QSKIP("the shared fixtures are not here");
    for (const QString& name : folder.entryList({ QStringLiteral("*.json") }, QDir::Files))
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

// Follows a preset from the file picker to the saved prompt. Parsing the same file separately
// gives the expected values, so what is checked is that the model passes the parser's result on
// unchanged, whatever the preset holds.
void TestPromptModels::realPresetsAreImported()
{
    QFETCH(QString, file);
    EngineStore store;
    auto picker = std::make_unique<FakeFilePicker>();
    // The picker is moved into the app below, so this plain pointer is kept to ask it afterwards.
    // It owns nothing and is good as long as the app keeps that picker.
    FakeFilePicker* asked = picker.get();
    picker->answer(file);
    store.app().setFilePicker(std::move(picker));
    StImportModel importer(&store.app());
    QSignalSpy notices(&importer, &ScreenModel::notice);
    QSignalSpy imported(&importer, &StImportModel::imported);
    importer.pickFile();
    QTRY_VERIFY(importer.hasResult());
    QTRY_VERIFY(!importer.picking());
    QCOMPARE(asked->filters(), QList { FileFilter::byExtensions({ QStringLiteral("json") }) });

    const StImportResult parsed = LibraryFileImport::readPreset(file);
    QCOMPARE(importer.fileName(), QFileInfo(file).fileName());
    QCOMPARE(importer.proposedName(), parsed.name);
    QCOMPARE(importer.preHistory(), parsed.preHistory);
    QCOMPARE(importer.postHistory(), parsed.postHistory);
    QCOMPARE(importer.warnings().size(), parsed.warnings.size());
    // A failed QCOMPARE leaves the function, so after the size check above the index is valid in
    // both lists.
    for (qsizetype i = 0; i < parsed.warnings.size(); ++i) {
        const QVariantMap shown = importer.warnings().at(i).toMap();
        QCOMPARE(shown.value(QStringLiteral("message")).toString(), parsed.warnings.at(i).message);
        QCOMPARE(
            shown.value(QStringLiteral("severity")).toString(), parsed.warnings.at(i).severity);
    }
    QCOMPARE(importer.settings().isEmpty(), !parsed.embeddedSettings.has_value());
    QCOMPARE(importer.fatal(), parsed.isBlocked());

    // Called for blocked presets too, because the model has to refuse them itself and not rely on
    // the screen hiding the button.
    importer.importPrompt(importer.proposedName());
    if (parsed.isBlocked()) {
        QCOMPARE(lastNotice(notices), QStringLiteral("This preset cannot be imported."));
        // A refusal sends no signal that could be waited for. The pause gives a write started by
        // mistake the time to reach the database before it is found empty.
        QTest::qWait(50);
        QVERIFY(all(store).isEmpty());
        return;
    }
    QTRY_COMPARE(imported.size(), 1);
    QCOMPARE(lastNotice(notices), QStringLiteral("Preset imported successfully"));
    const SystemPromptEntity prompt = stored(store, imported.first().at(0).toLongLong());
    // The proposed name is trimmed on import, but the texts are stored just as the parser gave
    // them.
    QCOMPARE(prompt.name(), parsed.name.trimmed());
    QCOMPARE(prompt.type(), SystemPromptType::imported);
    QCOMPARE(prompt.preHistoryContent(), parsed.preHistory);
    QCOMPARE(prompt.postHistoryContent(), parsed.postHistory);
    // Just the file's name is kept, not the folder it came from.
    QCOMPARE(prompt.sourceFile(), QFileInfo(file).fileName());
    QVERIFY(!prompt.isDefault());
}

void TestPromptModels::presetSizeLimit()
{
    QTemporaryDir dir;
    // A small valid preset, padded with spaces below. JSON allows white space after the value, so
    // the two files differ in size and not in meaning.
    const QByteArray preset = R"({"prompts":[{"identifier":"main","name":"Main",)"
                              R"("content":"Be brief.","enabled":true}]})";
    // 5 * 1024 * 1024 bytes. The first file has exactly this size and the second is one byte
    // longer, which shows that the limit itself is still allowed.
    const qint64 limit = 5242880;
    const QString fits = ImportTest::writeFile(
        dir.filePath(QStringLiteral("fits.json")), preset + QByteArray(limit - preset.size(), ' '));
    const QString over = ImportTest::writeFile(dir.filePath(QStringLiteral("over.json")),
        preset + QByteArray(limit + 1 - preset.size(), ' '));

    // Reading and parsing a file needs no app, and openFile() is done when it returns, so the
    // checks below need no waits.
    StImportModel importer(nullptr);
    QSignalSpy notices(&importer, &ScreenModel::notice);
    importer.openFile(over);
    QVERIFY(!importer.hasResult());
    // Both sizes read 5.0 MB because the one byte too many is lost when the size is rounded to one
    // decimal.
    QCOMPARE(lastNotice(notices),
        QStringLiteral("Failed to read file: Exception: ST preset import is too large (5.0 MB). "
                       "Maximum ST preset import size is 5.0 MB."));
    importer.openFile(fits);
    QVERIFY(importer.hasResult());
    QCOMPARE(importer.fileName(), QStringLiteral("fits.json"));
    // A failure later keeps the result shown.
    importer.openFile(over);
    QCOMPARE(importer.fileName(), QStringLiteral("fits.json"));
}

void TestPromptModels::importNeedsAName()
{
    QTemporaryDir dir;
    // Temperature is the one sampling value in this preset, so exactly one entry is expected in
    // the settings list.
    const QString file = ImportTest::writeFile(dir.filePath(QStringLiteral("brief.json")),
        R"({"prompts":[{"identifier":"main","name":"Main","content":"Be brief.","enabled":true}],)"
        R"("prompt_order":[{"character_id":100001,"order":[{"identifier":"main","enabled":true}]}],)"
        R"("temperature":0.7})");
    EngineStore store;
    StImportModel importer(&store.app());
    QSignalSpy notices(&importer, &ScreenModel::notice);
    importer.openFile(file);
    QVERIFY(importer.hasResult());
    QVERIFY(!importer.fatal());
    // Only the value the preset carries gets a check mark, ticked at first.
    const QVariantList temperatureOnly { QVariantMap {
        { "key", "temperature" }, { "label", "Temperature: 0.7" }, { "checked", true } } };
    QCOMPARE(importer.settings(), temperatureOnly);
    // Clearing the mark leaves the entry in the list, so the user can tick it again.
    importer.setSettingChecked(QStringLiteral("temperature"), false);
    QCOMPARE(importer.settings().first().toMap().value("checked"), false);

    // The preset itself is fine, so the missing name is the one thing that stops the import. That
    // is reported as a warning and not as a failure.
    importer.importPrompt(QStringLiteral("   "));
    QCOMPARE(lastNotice(notices), QStringLiteral("Please enter a name"));
    QCOMPARE(notices.last().at(1).toInt(), int(NoticeCenter::Tone::Warning));
    // As with a blocked preset, nothing signals the refusal, so the test waits a moment before it
    // looks for a prompt that should not be there.
    QTest::qWait(50);
    QVERIFY(all(store).isEmpty());
}

QTEST_GUILESS_MAIN(TestPromptModels)
#include "tst_promptmodels.moc"
