// The system prompt screens, run for real on a database of their own and driven through their
// controls as a user would: the list opened from the settings tab, a prompt written with its
// warning showing, made the default and deleted after asking; the Paprika options changed and
// saved; a preset file imported with its warnings shown. One app start serves them all.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "domain/repositories/systempromptrepository.h"
#include "fakefilepicker.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"
#include "ui/navigation.h"
#include "warningcollector.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the screens by object name: controls are looked up in the window or the current screen,
// clicked or typed into, and the outcome is read back from QML properties and from the prompt
// repository. The flows share one application, its database and its open route, so what one flow
// stores is there for the next. Each flow ends on the prompt list, which lets openList() return at
// once when the next one begins. Screens and storage change some time after an action, so results
// are mostly polled with the QTRY macros instead of being compared once.
Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

class TestPromptScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void promptIsWrittenMadeDefaultAndDeleted();
    void paprikaLengthIsChangedAndSaved();
    void presetIsImportedWithItsWarnings();

private:
    // Searches from the window down. Names that repeat, such as "promptMenu" on the prompt rows,
    // need the root argument of item() or click() instead.
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    // Gives null when the match is not a QQuickItem, so callers poll for it before asking
    // isVisible().
    QQuickItem* item(const QString& name, QObject* root = nullptr) const
    {
        return qobject_cast<QQuickItem*>(findByName(root ? root : m_app->window(), name));
    }
    // The leading :: is needed: this member hides the free function of the same name, and without
    // it the call would not compile.
    QObject* currentScreen() const { return ::currentScreen(m_app->window()); }
    void waitForScreen(const QString& name)
    {
        QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == name);
        // The route host takes no input while a page transition runs.
        QTRY_VERIFY(!find(QStringLiteral("routeHost"))->property("busy").toBool());
    }
    // A root only narrows where the name is looked up; the window is passed along in either case.
    void click(const QString& name, QObject* root = nullptr)
    {
        clickNamed(m_app->window(), root ? root : m_app->window(), name);
    }
    // Looks inside the current screen only and does not wait, so call waitForScreen() first.
    void typeInto(const QString& name, const QString& text)
    {
        QObject* field = findByName(currentScreen(), name);
        QVERIFY2(field, qPrintable(name));
        commitText(field, text);
    }
    // Empty while no snackbar message exists, so QTRY_COMPARE can poll it without a null check.
    QString lastNotice() const
    {
        QObject* message = find(QStringLiteral("snackbarMessage"));
        return message ? message->property("text").toString() : QString();
    }
    // Reads the repository anew on each call and blocks until the answer is in, so it shows what
    // is stored, not what a screen displays.
    QList<SystemPromptEntity> prompts() const
    {
        return BlockingWait::wait(m_app->context().systemPromptRepository().getAllSystemPrompts());
    }
    // Matches the exact name and returns a copy that outlives the list it came from. An empty
    // result is what the deletion check waits for.
    std::optional<SystemPromptEntity> promptNamed(const QString& name) const
    {
        for (const SystemPromptEntity& prompt : prompts()) {
            if (prompt.name() == name)
                return prompt;
        }
        return std::nullopt;
    }
    void openList();
    void openNewPromptSheet();

    // Declared before m_app, so the directory is still there whenever the application is
    // destroyed.
    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
    // Not owned: the application context takes the picker, and this pointer is kept only to queue
    // answers.
    FakeFilePicker* m_picker = nullptr;
};

void TestPromptScreens::initTestCase()
{
    // Installed before the application is built, so warnings from its construction and start are
    // collected too.
    WarningCollector::install();
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(OnboardedStart::start(*m_app));
    auto picker = std::make_unique<FakeFilePicker>();
    // The raw pointer has to be taken before the move below, which leaves the unique_ptr null.
    m_picker = picker.get();
    m_app->context().setFilePicker(std::move(picker));
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
}

// Runs before each flow. The 10 seconds replace the 5 that QTRY_VERIFY allows by default.
void TestPromptScreens::init()
{
    // A notice left by the flow before sits over the bottom of the window, where the floating
    // button is, until it goes.
    QTRY_VERIFY_WITH_TIMEOUT(
        !find(QStringLiteral("noticeHost"))->property("opened").toBool(), 10000);
}

void TestPromptScreens::cleanupTestCase()
{
    // The application goes first, so warnings raised during its teardown count in the check below.
    m_app.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

// Works from whatever screen the last flow left open: it goes home, picks the tab holding the
// settings entry and opens the list from there.
void TestPromptScreens::openList()
{
    if (currentScreen() && currentScreen()->objectName() == QLatin1String("systemPromptsScreen"))
        return;
    m_app->navigation().goHome();
    waitForScreen(QStringLiteral("homeScreen"));
    m_app->navigation().setHomeTabIndex(2);
    click(QStringLiteral("settingsSystemPrompts"));
    waitForScreen(QStringLiteral("systemPromptsScreen"));
}

// Expects the prompt list to be the current screen, since "addPrompt" is clicked there.
void TestPromptScreens::openNewPromptSheet()
{
    click(QStringLiteral("addPrompt"));
    // Its choices take touches once the sheet has risen.
    QObject* sheet = find(QStringLiteral("newPromptSheet"));
    QVERIFY(sheet);
    QTRY_COMPARE(sheet->property("revealed").toReal(), 1.0);
}

void TestPromptScreens::promptIsWrittenMadeDefaultAndDeleted()
{
    openList();
    // The built-in prompts are there on first opening, Harbor-Lamp the default.
    QObject* harborLamp = nullptr;
    // The assignment is part of the polled expression, so the lookup repeats until the row exists
    // and harborLamp keeps the hit.
    QTRY_VERIFY((harborLamp = find(QStringLiteral("prompt_Harbor-Lamp"))));
    QVERIFY(item(QStringLiteral("defaultStar"), harborLamp)->isVisible());
    QTRY_VERIFY(find(QStringLiteral("prompt_Paprika's Hearty Stew")));

    // A new prompt from the add sheet; an unknown macro is pointed out while typing.
    openNewPromptSheet();
    click(QStringLiteral("newCustomPrompt"));
    waitForScreen(QStringLiteral("systemPromptEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("New System Prompt"));
    // Saving with an empty name must keep the editor open and mark the field.
    click(QStringLiteral("saveAction"), currentScreen());
    QTRY_COMPARE(findByName(currentScreen(), "promptName")->property("errorText").toString(),
        QStringLiteral("Name is required"));
    // The surrounding spaces are deliberate: " Terse " has to be stored as "Terse", the name
    // looked up after saving.
    typeInto(QStringLiteral("promptName"), QStringLiteral(" Terse "));
    typeInto(QStringLiteral("preHistory"), QStringLiteral("Answer {{user}} in {{style}}."));
    QQuickItem* banner = nullptr;
    QTRY_VERIFY((banner = item(QStringLiteral("warning_macros"), currentScreen())));
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(findByName(banner, "warningText")->property("text").toString(),
        QStringLiteral("Unrecognized macros: {{style}}\nThese will not be replaced at runtime."));
    // The macro warning does not block saving, and the text is stored with {{style}} untouched.
    click(QStringLiteral("saveAction"), currentScreen());
    waitForScreen(QStringLiteral("systemPromptsScreen"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("System prompt created"));
    QTRY_VERIFY(promptNamed(QStringLiteral("Terse")));
    QCOMPARE(promptNamed(QStringLiteral("Terse"))->preHistoryContent(),
        QStringLiteral("Answer {{user}} in {{style}}."));

    // A built-in prompt cannot be deleted from its menu.
    click(QStringLiteral("promptMenu"), harborLamp);
    // Seeing this entry proves the menu is open; without it, a hidden "menuDelete" would prove
    // nothing.
    QTRY_VERIFY(item(QStringLiteral("menuSetDefault"), harborLamp)->isVisible());
    QVERIFY(!item(QStringLiteral("menuDelete"), harborLamp)->isVisible());
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_VERIFY(!item(QStringLiteral("menuSetDefault"), harborLamp)->isVisible());

    // The menu makes the new prompt the default.
    QObject* terse = nullptr;
    QTRY_VERIFY((terse = find(QStringLiteral("prompt_Terse"))));
    click(QStringLiteral("promptMenu"), terse);
    click(QStringLiteral("menuSetDefault"), terse);
    QTRY_COMPARE(lastNotice(), QStringLiteral("Default system prompt updated"));
    QTRY_VERIFY(promptNamed(QStringLiteral("Terse"))->isDefault());
    // Looks the row up again rather than using terse, so the check holds even if the list rebuilds
    // its rows.
    QTRY_VERIFY(
        item(QStringLiteral("defaultStar"), find(QStringLiteral("prompt_Terse")))->isVisible());

    // Deleting asks first; only "Delete" deletes.
    terse = find(QStringLiteral("prompt_Terse"));
    click(QStringLiteral("promptMenu"), terse);
    click(QStringLiteral("menuDelete"), terse);
    click(QStringLiteral("dialogCancel"));
    // A fixed wait gives an unwanted deletion time to happen; a polled check would pass at once.
    QTest::qWait(300);
    QVERIFY(promptNamed(QStringLiteral("Terse")));
    click(QStringLiteral("promptMenu"), terse);
    click(QStringLiteral("menuDelete"), terse);
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(!promptNamed(QStringLiteral("Terse")));
    QTRY_COMPARE(lastNotice(), QStringLiteral("System prompt deleted"));
    QTRY_VERIFY(!find(QStringLiteral("prompt_Terse")));
}

// Relies on the stored length still being "flexible", so no earlier flow may change this prompt.
// It stays "short" afterwards.
void TestPromptScreens::paprikaLengthIsChangedAndSaved()
{
    openList();
    click(QStringLiteral("prompt_Paprika's Hearty Stew"));
    waitForScreen(QStringLiteral("paprikaConfigScreen"));
    QObject* length = nullptr;
    QTRY_VERIFY((length = findByName(currentScreen(), "paprikaLength")));
    QTRY_VERIFY(item(QStringLiteral("optionDropdownBox"), length)->isVisible());
    QCOMPARE(findByName(length, "optionDropdownValue")->property("text").toString(),
        QStringLiteral("Flexible"));
    click(QStringLiteral("optionDropdownBox"), length);
    click(QStringLiteral("option_short"), length);
    QTRY_COMPARE(findByName(length, "optionDropdownValue")->property("text").toString(),
        QStringLiteral("Short"));
    // Nothing is stored before Save.
    const std::optional<SystemPromptEntity> before
        = promptNamed(QStringLiteral("Paprika's Hearty Stew"));
    QCOMPARE(before->paprikaConfig()->length(), QStringLiteral("flexible"));

    click(QStringLiteral("saveAction"), currentScreen());
    waitForScreen(QStringLiteral("systemPromptsScreen"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("Prompt updated"));
    const std::optional<SystemPromptEntity> after
        = promptNamed(QStringLiteral("Paprika's Hearty Stew"));
    // The stored value is the lower-case "short", while the dropdown shows "Short".
    QCOMPARE(after->paprikaConfig()->length(), QStringLiteral("short"));
    // Saving must also carry the choice into the prompt text, not just into the configuration.
    QVERIFY(after->postHistoryContent().contains(QStringLiteral("under 150 words")));

    // The prompt editor hands a built-in prompt to its configuration screen, in its place.
    const int depth = m_app->navigation().depth();
    m_app->navigation().push(QStringLiteral("/prompts/edit?id=%1").arg(after->id()));
    waitForScreen(QStringLiteral("paprikaConfigScreen"));
    // The redirect has to replace the editor's route: from depth 2 this expects 3, while 4 would
    // mean the editor was still underneath.
    QCOMPARE(m_app->navigation().depth(), depth + 1);
    QTRY_COMPARE(findByName(findByName(currentScreen(), "paprikaLength"), "optionDropdownValue")
                     ->property("text")
                     .toString(),
        QStringLiteral("Short"));
    // One pop is enough to reach the list, as the editor left no entry of its own.
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("systemPromptsScreen"));
}

void TestPromptScreens::presetIsImportedWithItsWarnings()
{
    const QString path = m_home.filePath(QStringLiteral("Brisk.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The adjacent literals join into one JSON object with a single enabled prompt. Its
    // temperature is the only model setting present, and the warning and the "setting_temperature"
    // row checked below depend on it.
    file.write(R"({"prompts":[{"identifier":"main","name":"Main","content":"Keep it brisk.",)"
               R"("enabled":true}],"prompt_order":[{"character_id":100001,"order":)"
               R"([{"identifier":"main","enabled":true}]}],"temperature":0.8})");
    // Closing flushes the text to disk before the import reads it.
    file.close();
    // The answer is set before "selectPresetFile" is clicked, so the picker already has a path to
    // give.
    m_picker->answer(path);

    openList();
    openNewPromptSheet();
    click(QStringLiteral("newImportedPrompt"));
    waitForScreen(QStringLiteral("stImportScreen"));
    click(QStringLiteral("selectPresetFile"), currentScreen());
    QQuickItem* warning = nullptr;
    QTRY_VERIFY((warning = item(QStringLiteral("importWarning"), currentScreen())));
    QTRY_VERIFY(warning->isVisible());
    QCOMPARE(findByName(warning, "warningMessage")->property("text").toString(),
        QStringLiteral("Preset contains embedded model settings (temperature, top_p, max "
                       "tokens). These can be applied to your provider configuration."));
    QVERIFY(item(QStringLiteral("setting_temperature"), currentScreen())->isVisible());
    // The suggested name is the file name without its extension: "Brisk.json" gives "Brisk".
    QCOMPARE(findByName(currentScreen(), "presetName")->property("text").toString(),
        QStringLiteral("Brisk"));

    click(QStringLiteral("importPrompt"), currentScreen());
    waitForScreen(QStringLiteral("systemPromptsScreen"));
    QTRY_COMPARE(lastNotice(), QStringLiteral("Preset imported successfully"));
    const std::optional<SystemPromptEntity> imported = promptNamed(QStringLiteral("Brisk"));
    // Must come before the lines below, which dereference the optional.
    QVERIFY(imported);
    QCOMPARE(imported->type(), SystemPromptType::imported);
    QCOMPARE(imported->preHistoryContent(), QStringLiteral("Keep it brisk."));
    // Only the file name is kept, not the path into the temporary directory.
    QCOMPARE(imported->sourceFile(), QStringLiteral("Brisk.json"));
    QTRY_VERIFY(find(QStringLiteral("prompt_Brisk")));
}

// Supplies main(). The moc include after it is needed because a class with Q_OBJECT is defined in
// this .cpp.
QTEST_MAIN(TestPromptScreens)
#include "tst_promptscreens.moc"
