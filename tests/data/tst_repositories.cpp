/*
 * Checks what the repositories promise beyond plain storage: creation stamps and counters that
 * survive updates, JSON columns, a single default prompt, activations that end with an edit, and
 * lists that follow writes. init builds an AppContext on a new database file before each test and
 * cleanup destroys it, so no test sees rows left by another. Entities go in and out through the
 * repositories, with wait blocking until a result is there. The helpers value and exec reach the
 * same database with raw SQL, to plant known values behind the repositories' back or to read a
 * column exactly as stored.
 */
#include "app/appcontext.h"
#include "data/database/appdatabase.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/chattagsrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;
using TestDatabase::count;

class TestRepositories : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void characterTagsKeepTheirOrder();
    void updatesKeepCreationTimes();
    void chatUpdateKeepsCounters();
    void promptConfigurationIsStoredByType();
    void newDefaultPromptIsTheOnlyDefault();
    void editingAnEntryEndsItsActivations();
    void watchedListsDeliverEntities();

private:
    QVariant value(const QString& sql, const QVariantList& arguments = {});
    void exec(const QString& sql, const QVariantList& arguments = {});
    qint64 newCharacter();

    QTemporaryDir m_dir;
    // Goes up with each init, so the shared directory never gets the same file name twice.
    int m_files = 0;
    // Declared after m_dir and so destroyed before it: the database is closed before its directory
    // is removed.
    std::unique_ptr<AppContext> m_app;
};

void TestRepositories::init()
{
    // The counter is raised before use, so the first file is repo-1.db. Because the file is new
    // for each test, statements below can leave out a WHERE clause and still hit just the row the
    // test made.
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("repo-%1.db").arg(++m_files))));
}

void TestRepositories::cleanup()
{
    m_app.reset();
}

// Runs the query through runNow on the app's own database. The lambda captures the SQL and
// arguments by copy, so it does not depend on the caller's references. A NULL column comes back as
// an invalid QVariant, which the prompt test relies on.
QVariant TestRepositories::value(const QString& sql, const QVariantList& arguments)
{
    return TestDatabase::runNow(m_app->database(),
        [sql, arguments](Connection& c) { return c.selectValue(sql, arguments); });
}

void TestRepositories::exec(const QString& sql, const QVariantList& arguments)
{
    TestDatabase::runNow(
        m_app->database(), [sql, arguments](Connection& c) { c.execute(sql, arguments); });
}

qint64 TestRepositories::newCharacter()
{
    return wait(m_app->characterRepository().createCharacter(
        CharacterEntity({ .name = QStringLiteral("Seraphina"),
            .tags = { QStringLiteral("elf"), QStringLiteral("fantasy") } })));
}

void TestRepositories::characterTagsKeepTheirOrder()
{
    const qint64 id = newCharacter();
    // The raw column shows the storage form: a compact JSON array in text, with the tags in the
    // order given.
    QCOMPARE(value(QStringLiteral("SELECT tags FROM characters WHERE id = ?"), { id }).toString(),
        QStringLiteral(R"(["elf","fantasy"])"));
    const CharacterEntity character = wait(m_app->characterRepository().getCharacterById(id));
    QCOMPARE(character.tags(), (QStringList { QStringLiteral("elf"), QStringLiteral("fantasy") }));
    QCOMPARE(character.name(), QStringLiteral("Seraphina"));
}

void TestRepositories::updatesKeepCreationTimes()
{
    const qint64 id = newCharacter();
    // A stamp years in the past, so that any update which wrote the current time over it would
    // show at once.
    const QString old = QStringLiteral("2020-01-01T00:00:00.000Z");
    exec(QStringLiteral("UPDATE characters SET created_at = ?, imported_at = ?"), { old, old });
    const CharacterEntity character = wait(m_app->characterRepository().getCharacterById(id));
    // The entity deliberately carries a new creation time. The update has to take the new name but
    // ignore that stamp, so createdAt must still equal the value loaded before.
    wait(m_app->characterRepository().updateCharacter(
        character.withName(QStringLiteral("Sera")).withCreatedAt(QDateTime::currentDateTimeUtc())));
    const CharacterEntity updated = wait(m_app->characterRepository().getCharacterById(id));
    QCOMPARE(updated.name(), QStringLiteral("Sera"));
    QCOMPARE(updated.createdAt(), character.createdAt());
    QCOMPARE(updated.importedAt(), character.importedAt());

    const qint64 persona = wait(
        m_app->personaRepository().createPersona(PersonaEntity({ .name = QStringLiteral("Me") })));
    exec(QStringLiteral("UPDATE personas SET created_at = ?"), { old });
    // The inner wait loads the stored persona, and only the description of that copy is changed
    // before it is written back.
    wait(m_app->personaRepository().updatePersona(
        wait(m_app->personaRepository().getPersonaById(persona))
            .withDescription(QStringLiteral("tall"))));
    QCOMPARE(value(QStringLiteral("SELECT created_at FROM personas")).toString(), old);
    QCOMPARE(value(QStringLiteral("SELECT description FROM personas")).toString(),
        QStringLiteral("tall"));

    const qint64 lorebook = wait(m_app->lorebookRepository().createLorebook(LorebookEntity(
        { .name = QStringLiteral("World"), .scanDepth = 2, .tokenBudget = 2500, .ttl = 4 })));
    exec(QStringLiteral("UPDATE lorebooks SET created_at = ?, updated_at = ?"), { old, old });
    // Built from scratch with just the id in common, so it holds no stamps at all. The stored
    // created_at can survive only if the update leaves that column alone.
    LorebookEntity book = LorebookEntity({ .id = lorebook,
        .name = QStringLiteral("World 2"),
        .scanDepth = 3,
        .tokenBudget = 100,
        .ttl = 1 });
    wait(m_app->lorebookRepository().updateLorebook(book));
    QCOMPARE(value(QStringLiteral("SELECT created_at FROM lorebooks")).toString(), old);
    // Comparing the stamps as text works because they run from year to millisecond in fixed
    // widths: a string starting with 2020-01-01 sorts before one of a later day.
    QVERIFY(value(QStringLiteral("SELECT updated_at FROM lorebooks")).toString() > old);
}

void TestRepositories::chatUpdateKeepsCounters()
{
    const qint64 character = newCharacter();
    const qint64 chat = wait(m_app->chatRepository().createChat(
        ChatEntity({ .characterId = character, .title = QStringLiteral("Tea") })));
    const QString old = QStringLiteral("2020-01-01T00:00:00.000Z");
    // Planted with SQL because the counter and stamps must differ from anything the repository
    // would have written itself: five messages are claimed although the chat has none.
    exec(QStringLiteral("UPDATE chats SET message_count = 5, last_message_at = ?, created_at = ?, "
                        "updated_at = ?"),
        { old, old, old });
    const ChatEntity loaded = wait(m_app->chatRepository().getChatById(chat));
    // The zero is bait. A caller may hold an outdated count, so the update must store the title
    // and leave message_count at 5.
    wait(m_app->chatRepository().updateChat(
        loaded.withTitle(QStringLiteral("Coffee")).withMessageCount(0)));
    const ChatEntity updated = wait(m_app->chatRepository().getChatById(chat));
    QCOMPARE(updated.title(), QStringLiteral("Coffee"));
    QCOMPARE(updated.messageCount(), 5);
    QCOMPARE(updated.lastMessageAt(), loaded.lastMessageAt());
    QCOMPARE(updated.createdAt(), loaded.createdAt());
    // Of the planted stamps, this is the one an update must move forward.
    QVERIFY(updated.updatedAt() > loaded.updatedAt());
}

void TestRepositories::promptConfigurationIsStoredByType()
{
    SystemPromptRepository& prompts = m_app->systemPromptRepository();
    const qint64 paprika
        = wait(prompts.createSystemPrompt(SystemPromptEntity({ .name = QStringLiteral("Paprika"),
            .type = SystemPromptType::paprika,
            .preHistoryContent = QStringLiteral("pre") })));
    // A prompt created without a configuration leaves the column NULL rather than storing an empty
    // object, and reading it back then yields neither kind of configuration.
    QVERIFY(
        !value(QStringLiteral("SELECT config_json FROM system_prompts WHERE id = ?"), { paprika })
             .isValid());
    const SystemPromptEntity read = wait(prompts.getSystemPromptById(paprika));
    QVERIFY(!read.paprikaConfig() && !read.harborLampConfig());
    // Only preHistoryContent was given, yet both columns must hold it. Had either been NULL,
    // SQLite's concatenation would give NULL and the comparison would fail.
    QCOMPARE(
        value(QStringLiteral("SELECT content || '|' || pre_history_content FROM system_prompts"))
            .toString(),
        QStringLiteral("pre|pre"));

    wait(prompts.updateSystemPrompt(
        read.withPaprikaConfig(PaprikaConfig().withType(QStringLiteral("writer")))));
    // Only the type was set, so the other five keys come from the defaults of PaprikaConfig. The
    // text is compared as a whole, which also fixes the order of the keys.
    QCOMPARE(
        value(QStringLiteral("SELECT config_json FROM system_prompts WHERE id = ?"), { paprika })
            .toString(),
        QStringLiteral(
            R"({"type":"writer","narration":"third","tense":"past","length":"flexible","pov":"omniscient","content":"sfw"})"));
    QCOMPARE(wait(prompts.getSystemPromptById(paprika)).paprikaConfig()->type(),
        QStringLiteral("writer"));
    QCOMPARE(wait(prompts.getSystemPromptsByType(SystemPromptType::paprika)).size(), 1);
    QCOMPARE(wait(prompts.getSystemPromptsByType(SystemPromptType::harborLamp)).size(), 0);
}

void TestRepositories::newDefaultPromptIsTheOnlyDefault()
{
    SystemPromptRepository& prompts = m_app->systemPromptRepository();
    const qint64 first
        = wait(prompts.createSystemPrompt(SystemPromptEntity({ .name = QStringLiteral("A"),
            .preHistoryContent = QStringLiteral("a"),
            .isDefault = true })));
    // Creating B as default must take the flag away from A, in the stored row and not just in the
    // answer of getDefaultSystemPrompt.
    const qint64 second
        = wait(prompts.createSystemPrompt(SystemPromptEntity({ .name = QStringLiteral("B"),
            .preHistoryContent = QStringLiteral("b"),
            .isDefault = true })));
    QCOMPARE(wait(prompts.getDefaultSystemPrompt())->id(), second);
    QCOMPARE(wait(prompts.getSystemPromptById(first)).isDefault(), false);
    // B leads the list although A was created first.
    QCOMPARE(wait(prompts.getAllSystemPrompts()).first().id(), second);
}

void TestRepositories::editingAnEntryEndsItsActivations()
{
    const qint64 character = newCharacter();
    const qint64 chatA
        = wait(m_app->chatRepository().createChat(ChatEntity({ .characterId = character })));
    const qint64 chatB
        = wait(m_app->chatRepository().createChat(ChatEntity({ .characterId = character })));
    LorebookRepository& lorebooks = m_app->lorebookRepository();
    const qint64 book = wait(lorebooks.createLorebook(LorebookEntity(
        { .name = QStringLiteral("World"), .scanDepth = 2, .tokenBudget = 2500, .ttl = 4 })));
    // Serves as a template: it has no id of its own, and the with methods derive the second entry
    // and the later edit from it.
    const LorebookEntryEntity entry({ .lorebookId = book,
        .name = QStringLiteral("Sword"),
        .keys = { QStringLiteral("sword") },
        .content = QStringLiteral("A blade."),
        .isEnabled = true,
        .insertionOrder = 100,
        .priority = 10,
        .position = QStringLiteral("after_char") });
    const qint64 edited = wait(lorebooks.createEntry(entry));
    const qint64 other = wait(lorebooks.createEntry(entry.withName(QStringLiteral("Shield"))));
    const QString now = QStringLiteral("2025-01-01T00:00:00.000Z");
    // Two chats times two entries give four activation rows, so each entry is active twice. They
    // are inserted directly, since no chat has to run for this test.
    for (qint64 chat : { chatA, chatB }) {
        for (qint64 id : { edited, other })
            exec(QStringLiteral("INSERT INTO active_lorebook_entries (chat_id, lorebook_entry_id, "
                                "activated_at_message_index, remaining_ttl, activated_at) VALUES "
                                "(?, ?, 0, 3, ?)"),
                { chat, id, now });
    }
    // New keys make the old activations meaningless, so the edit must remove the entry's rows in
    // both chats. The unedited entry keeps its 2, which shows that the removal is limited to one
    // entry.
    wait(lorebooks.updateEntry(
        entry.withId(edited).withKeys({ QStringLiteral("blade"), QStringLiteral("sword") })));
    QCOMPARE(value(QStringLiteral(
                       "SELECT count(*) FROM active_lorebook_entries WHERE lorebook_entry_id = ?"),
                 { edited })
                 .toInt(),
        0);
    QCOMPARE(value(QStringLiteral(
                       "SELECT count(*) FROM active_lorebook_entries WHERE lorebook_entry_id = ?"),
                 { other })
                 .toInt(),
        2);
    const QList<LorebookEntryEntity> entries = wait(lorebooks.getEntriesForLorebook(book));
    QCOMPARE(entries.size(), 2);
    // The row is looked up by id, so the test does not depend on the order of the list.
    for (const LorebookEntryEntity& stored : entries) {
        if (stored.id() == edited)
            QCOMPARE(
                stored.keys(), (QStringList { QStringLiteral("blade"), QStringLiteral("sword") }));
    }
}

void TestRepositories::watchedListsDeliverEntities()
{
    const qint64 character = newCharacter();
    auto chats = m_app->chatRepository().watchFilteredChats(
        ChatListFilter().withSortMode(ChatSortMode::titleAsc));
    // Watched values arrive later, through the event loop. The QTRY macros keep it running until
    // the condition holds or their timeout ends, and value is not read before something has been
    // delivered.
    QTRY_VERIFY(chats->hasValue());
    QCOMPARE(chats->value().size(), 0);
    wait(m_app->chatRepository().createChat(
        ChatEntity({ .characterId = character, .title = QStringLiteral("b") })));
    wait(m_app->chatRepository().createChat(
        ChatEntity({ .characterId = character, .title = QStringLiteral("A") })));
    // No new watch is started: the existing one must deliver again after the two writes. The chat
    // titled A was created second but comes first, so the list follows the title and not the order
    // of creation.
    QTRY_COMPARE(chats->value().size(), 2);
    QCOMPARE(chats->value().first().title(), QStringLiteral("A"));

    auto count = m_app->chatRepository().watchChatCount();
    // The local variable hides the count function of the same name. An optional without a value is
    // simply unequal to 2, so this needs no separate hasValue check.
    QTRY_COMPARE(count->current(), std::optional<qint64>(2));

    auto folders = m_app->chatFoldersRepository().watchAllFolders();
    wait(m_app->chatFoldersRepository().createFolder(QStringLiteral("  Work ")));
    // Until the first delivery value_or supplies an empty list, whose size 0 keeps the loop
    // waiting. The spaces around the given name must be gone when it is read back.
    QTRY_COMPARE(folders->current().value_or(QList<ChatFolder>()).size(), 1);
    QCOMPARE(folders->value().first().name(), QStringLiteral("Work"));

    // Neither chat has a tag, yet both ids must appear as keys, so a reader can tell a chat
    // without tags from one it did not ask for.
    auto tags = m_app->chatTagsRepository().watchTagsForChats({ 1, 2 });
    QTRY_VERIFY(tags->hasValue());
    QCOMPARE(tags->value().keys(), (QList<qint64> { 1, 2 }));
}

// Runs the tests with a QCoreApplication, which supplies the event loop without needing a display.
// The moc include below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRepositories)
#include "tst_repositories.moc"
