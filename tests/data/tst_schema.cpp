/*
 * Checks the database layer below the repositories: that a new file gets exactly the expected
 * tables, indexes and settings, and that constraints hold whether a write comes as raw SQL or
 * through TableWriter. init opens a new file for each test and each data row, and the tests use
 * that one connection directly, without an event loop. Raw SQL shows what SQLite itself enforces,
 * such as foreign keys, cascades and the single default persona. TableWriter with companions or
 * column lists shows the rules applied in C++, such as name lengths and required columns, which
 * are reported as InvalidDataException instead of DatabaseException.
 */
#include "core/errors/databaseexception.h"
#include "core/errors/invaliddataexception.h"
#include "data/database/tables/characterstable.h"
#include "data/database/tables/chattagstable.h"
#include "data/database/tables/messagestable.h"
#include "data/database/tables/personastable.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"
#include "expectedschema.h"
#include "testdatabase.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using TestDatabase::count;

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFileHasTheWholeSchema();
    void foreignKeysAreEnforced();
    void deletesReachDependentRows();
    void columnRules_data();
    void columnRules();
    void requiredColumnsOnInsert();
    void recordsRoundTrip();
    void singleDefaultPersona();

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    // Destroyed before m_dir, as the later member, so the file is closed when the directory goes.
    std::unique_ptr<Connection> m_db;

    qint64 insertCharacter(const QString& name = QStringLiteral("Seraphina"));
    qint64 insertChat(qint64 characterId);
};

void TestSchema::init()
{
    // Qt calls init once per data row, and all rows of columnRules share one function name. The
    // counter keeps their files apart, so a row that counts one stored record is not disturbed by
    // the row before.
    m_db = TestDatabase::open(m_dir.filePath(
        QStringLiteral("%1-%2.db").arg(QTest::currentTestFunction()).arg(++m_files)));
}

void TestSchema::cleanup()
{
    m_db.reset();
}

// Goes through TableWriter, so columns left out here are handled the way the app handles them.
qint64 TestSchema::insertCharacter(const QString& name)
{
    return TableWriter::insert(
        *m_db, QStringLiteral("characters"), db::CharactersCompanion::insert(name));
}

// Gives just the parent id and leaves the other columns to the schema. A missing character
// therefore surfaces as SQLite's own foreign key error.
qint64 TestSchema::insertChat(qint64 characterId)
{
    m_db->execute(QStringLiteral("INSERT INTO chats (character_id) VALUES (?)"), { characterId });
    return m_db->lastInsertRowId();
}

void TestSchema::newFileHasTheWholeSchema()
{
    QStringList tables;
    // Names starting with sqlite_ belong to SQLite and are left out. Sorting by rowid lists the
    // tables in the order they were created, and that order is part of the comparison below.
    Statement statement = m_db->prepare(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY rowid"));
    while (statement.step()) {
        tables << statement.text(0);
        // SQLite keeps the text of the CREATE statement, so this compares wording and spacing too,
        // not just the columns.
        QCOMPARE(statement.text(1), ExpectedSchema::table(statement.text(0)));
    }
    QStringList expectedTables;
    for (const auto& [name, sql] : ExpectedSchema::tables())
        expectedTables << name;
    QCOMPARE(tables, expectedTables);

    QStringList indexes;
    // Indexes that SQLite makes by itself for UNIQUE or PRIMARY KEY have no SQL text, so the NULL
    // check leaves the explicitly created ones.
    Statement indexStatement = m_db->prepare(QStringLiteral(
        "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
        "ORDER BY rowid"));
    while (indexStatement.step()) {
        indexes << indexStatement.text(0);
        QCOMPARE(indexStatement.text(1), ExpectedSchema::index(indexStatement.text(0)));
    }
    QStringList expectedIndexes;
    for (const auto& [name, sql] : ExpectedSchema::indexes())
        expectedIndexes << name;
    QCOMPARE(indexes, expectedIndexes);

    QCOMPARE(m_db->selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    // SQLite keeps this setting per connection, not in the file, so opening has to switch it on.
    // Without it the cascades tested below would not happen.
    QCOMPARE(m_db->selectValue(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    QCOMPARE(
        m_db->selectValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

void TestSchema::foreignKeysAreEnforced()
{
    try {
        insertChat(999);
        // QFAIL returns from the test, so the count at the end is reached only after the insert
        // was refused.
        QFAIL("a chat of a missing character was stored");
    } catch (const DatabaseException& error) {
        // The extended code is the general constraint code 19 plus 3 times 256, which tells a
        // foreign key failure from a UNIQUE or CHECK failure.
        QCOMPARE(error.extendedCode(), 787); // SQLITE_CONSTRAINT_FOREIGNKEY
    }
    QCOMPARE(count(*m_db, QStringLiteral("chats")), 0);
}

void TestSchema::deletesReachDependentRows()
{
    // In a new file the ids start at 1: Seraphina and her chat get 1, Aqua and her chat get 2. The
    // script below writes these numbers out, so the order of these inserts matters.
    const qint64 character = insertCharacter();
    const qint64 other = insertCharacter(QStringLiteral("Aqua"));
    insertChat(character);
    const qint64 otherChat = insertChat(other);
    // Parents come before their children because foreign keys are checked as the rows go in.
    // Lorebook 1 belongs to the character to be deleted, lorebook 2 to nobody. The activation
    // joins chat 1 to an entry of lorebook 2, so it can disappear only through the chat.
    m_db->execute(QStringLiteral(R"(
        INSERT INTO personas (id, name) VALUES (7, 'Me');
        INSERT INTO chat_folders (id, name) VALUES (1, 'Top');
        INSERT INTO chat_folders (id, name, parent_folder_id) VALUES (2, 'Sub', 1);
        INSERT INTO chat_tags (id, name) VALUES (1, 'fav');
        INSERT INTO messages (id, chat_id, role, content, sort_order) VALUES (1, 1, 'user', 'hi', 0);
        INSERT INTO message_alternatives (message_id, alternative_index, content) VALUES (1, 0, 'hi');
        INSERT INTO chat_summaries (chat_id) VALUES (1);
        INSERT INTO chat_tag_assignments (chat_id, tag_id) VALUES (1, 1);
        INSERT INTO lorebooks (id, name, character_id) VALUES (1, 'Tied', 1);
        INSERT INTO lorebooks (id, name) VALUES (2, 'Global');
        INSERT INTO lorebook_entries (id, lorebook_id, keys, content) VALUES (1, 1, '["a"]', 'x');
        INSERT INTO lorebook_entries (id, lorebook_id, keys, content) VALUES (2, 2, '["b"]', 'y');
        INSERT INTO chat_lorebook_links (chat_id, lorebook_id) VALUES (1, 2);
        INSERT INTO active_lorebook_entries (chat_id, lorebook_entry_id, activated_at_message_index, remaining_ttl) VALUES (1, 2, 0, 3);
    )"));
    // This chat belongs to the other character. It survives the first delete and is then used to
    // watch what happens to its persona and folder.
    m_db->execute(QStringLiteral("UPDATE chats SET persona_id = 7, folder_id = 2 WHERE id = ?"),
        { otherChat });

    m_db->execute(QStringLiteral("DELETE FROM characters WHERE id = ?"), { character });
    // Some strings carry a WHERE clause behind the table name, because other rows of that table
    // must survive. The plain names stand for tables that must be empty. The rows lie up to three
    // steps from the character: character, chat, message, alternative.
    for (const char* table : { "chats WHERE id = 1", "messages", "message_alternatives",
             "chat_summaries", "chat_tag_assignments", "chat_lorebook_links",
             "active_lorebook_entries", "lorebooks WHERE id = 1", "lorebook_entries WHERE id = 1" })
        QVERIFY2(count(*m_db, QString::fromLatin1(table)) == 0, table);
    QCOMPARE(count(*m_db, QStringLiteral("lorebooks")), 1); // the global one stays
    QCOMPARE(count(*m_db, QStringLiteral("chats")), 1);

    // A persona or folder is only referred to, not an owner, so deleting it clears the reference
    // and keeps the chat.
    m_db->execute(QStringLiteral("DELETE FROM personas"));
    m_db->execute(QStringLiteral("DELETE FROM chat_folders WHERE id = 1"));
    // Deleting folder 1 moves its subfolder to the top level instead of deleting it, so the chat
    // is still in folder 2. Only when that folder goes as well does the chat's own reference
    // become NULL.
    QCOMPARE(count(*m_db, QStringLiteral("chats"), QStringLiteral("persona_id IS NULL")), 1);
    QCOMPARE(count(*m_db, QStringLiteral("chats"), QStringLiteral("folder_id = 2")), 1);
    QCOMPARE(
        count(*m_db, QStringLiteral("chat_folders"), QStringLiteral("parent_folder_id IS NULL")),
        1);
    m_db->execute(QStringLiteral("DELETE FROM chat_folders"));
    QCOMPARE(count(*m_db, QStringLiteral("chats"), QStringLiteral("folder_id IS NULL")), 1);
}

// Rows sit at the edges of the limits, for example 256 accepted and 257 refused for a character.
// The message is matched in full, so its wording is part of what callers get.
void TestSchema::columnRules_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: accepted

    const QString tooShort = QStringLiteral("Must at least be 1 characters long.");
    QTest::newRow("character, empty") << "characters"
                                      << "" << tooShort;
    QTest::newRow("character, 256") << "characters" << QString(256, QLatin1Char('a')) << "";
    QTest::newRow("character, 257")
        << "characters" << QString(257, QLatin1Char('a')) << "Must at most be 256 characters long.";
    QTest::newRow("persona, empty") << "personas"
                                    << "" << tooShort;
    QTest::newRow("persona, 129") << "personas" << QString(129, QLatin1Char('a'))
                                  << "Must at most be 128 characters long.";
    QTest::newRow("tag, empty") << "chat_tags"
                                << "" << tooShort;
    QTest::newRow("tag, 32") << "chat_tags" << QString(32, QLatin1Char('a')) << "";
    QTest::newRow("tag, 33") << "chat_tags" << QString(33, QLatin1Char('a'))
                             << "Must at most be 32 characters long.";
    // Lengths count UTF-16 code units: 16 emoji are 32 units.
    QTest::newRow("tag, 16 emoji")
        << "chat_tags" << QString::fromUtf8("\U0001F600").repeated(16) << "";
    // Each emoji is a surrogate pair, so 17 of them make 34 units and pass the limit of 32,
    // although a reader sees 17 characters.
    QTest::newRow("tag, 17 emoji") << "chat_tags" << QString::fromUtf8("\U0001F600").repeated(17)
                                   << "Must at most be 32 characters long.";
    QTest::newRow("folder, 65") << "chat_folders" << QString(65, QLatin1Char('a'))
                                << "Must at most be 64 characters long.";
    QTest::newRow("lorebook, empty") << "lorebooks"
                                     << "" << tooShort;
    QTest::newRow("system prompt, empty") << "system_prompts"
                                          << "" << tooShort;
}

void TestSchema::columnRules()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(QString, message);

    ColumnValues values { { QStringLiteral("name"), name } };
    // System prompts get a content as well, so that the name is the one value on trial.
    if (table == QLatin1String("system_prompts"))
        values.append({ QStringLiteral("content"), QStringLiteral("text") });
    try {
        TableWriter::insert(*m_db, Schema::table(table), values);
        QVERIFY2(message.isEmpty(), "an invalid name was accepted");
        QCOMPARE(count(*m_db, table), 1);
    } catch (const InvalidDataException& error) {
        // An exception for a name that should be accepted also ends up here. The expected message
        // is then empty, so this comparison fails and shows the real one.
        QCOMPARE(error.message(), message);
        QCOMPARE(error.column(), QStringLiteral("name"));
        QCOMPARE(count(*m_db, table), 0);
    }

    // The same rule guards updates: the stored name stays as it was.
    if (!message.isEmpty()) {
        // Two characters satisfy the limits of all tables used here, so this insert succeeds and
        // gives the update a row to work on.
        ColumnValues valid { { QStringLiteral("name"), QStringLiteral("ok") } };
        if (table == QLatin1String("system_prompts"))
            valid.append({ QStringLiteral("content"), QStringLiteral("text") });
        const qint64 id = TableWriter::insert(*m_db, Schema::table(table), valid);
        QVERIFY_THROWS_EXCEPTION(InvalidDataException,
            TableWriter::update(
                *m_db, Schema::table(table), values, QStringLiteral("id = ?"), { id }));
        QCOMPARE(count(*m_db, table, QStringLiteral("name = 'ok'")), 1);
    }
}

void TestSchema::requiredColumnsOnInsert()
{
    const qint64 chat = insertChat(insertCharacter());
    // A default companion has no field set. Everything but the sort order is filled in, so that is
    // the one column to complain about.
    db::MessagesCompanion message;
    message.chatId = chat;
    message.role = QStringLiteral("user");
    message.content = QStringLiteral("hello");
    QVERIFY_THROWS_EXCEPTION(
        InvalidDataException, TableWriter::insert(*m_db, QStringLiteral("messages"), message));
    // The macro above proves that the insert throws but does not hand out the exception, so the
    // insert is repeated to read the column. It is named in the companion's spelling, sortOrder,
    // not as sort_order in the table.
    try {
        TableWriter::insert(*m_db, QStringLiteral("messages"), message);
    } catch (const InvalidDataException& error) {
        QCOMPARE(error.column(), QStringLiteral("sortOrder"));
    }
    QCOMPARE(count(*m_db, QStringLiteral("messages")), 0);

    // A chat title has no length rule; an empty one is stored.
    m_db->execute(QStringLiteral("UPDATE chats SET title = '' WHERE id = ?"), { chat });
    QCOMPARE(count(*m_db, QStringLiteral("chats"), QStringLiteral("title = ''")), 1);
}

void TestSchema::recordsRoundTrip()
{
    db::CharactersCompanion insert = db::CharactersCompanion::insert(QStringLiteral("Aqua"));
    insert.avatarPath = std::optional<QString>(QStringLiteral("avatars/aqua.png"));
    // 18:04:05.123 at one hour ahead of UTC is 17:04:05.123 in UTC. QDateTime compares instants,
    // so the check below passes only if both the offset and the milliseconds survive storage.
    const QDateTime imported = QDateTime(QDate(2025, 3, 1), QTime(18, 4, 5, 123), QTimeZone(3600));
    insert.importedAt = imported;
    const qint64 id = TableWriter::insert(*m_db, QStringLiteral("characters"), insert);

    Statement read = m_db->prepare(QStringLiteral("SELECT * FROM characters WHERE id = ?"));
    read.bind(1, id);
    QVERIFY(read.step());
    const db::Character row = db::Character::fromStatement(read);
    QCOMPARE(row.name, QStringLiteral("Aqua"));
    // Tags were never set, so this is the value a new row gets: an empty JSON array, not NULL.
    QCOMPARE(row.tags, QStringLiteral("[]"));
    QCOMPARE(row.avatarPath, std::optional<QString>(QStringLiteral("avatars/aqua.png")));
    QCOMPARE(row.sourceJson, std::nullopt);
    QCOMPARE(row.importedAt, imported); // the same instant, read back in UTC
    QCOMPARE(row.createdAt.timeSpec(), Qt::UTC); // filled by the writer with now
    // Allows a minute of difference, since the writer read the clock earlier than this line does.
    QVERIFY(qAbs(row.createdAt.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
    // Reads the raw text, because the converted record would hide the storage format. Stamps must
    // be ISO text with a T and a closing Z.
    const QString storedCreated
        = m_db->selectValue(
                  QStringLiteral("SELECT created_at FROM characters WHERE id = ?"), { id })
              .toString();
    QVERIFY2(storedCreated.endsWith(QLatin1Char('Z')) && storedCreated.contains(QLatin1Char('T')),
        qPrintable(storedCreated));

    // An update touches only the fields it carries; a present null clears a nullable column.
    db::CharactersCompanion update;
    update.avatarPath = std::optional<QString>();
    // The result is the number of rows changed. The name was not set in this companion, so it must
    // come through untouched.
    QCOMPARE(TableWriter::update(
                 *m_db, QStringLiteral("characters"), update, QStringLiteral("id = ?"), { id }),
        1);
    QCOMPARE(count(*m_db, QStringLiteral("characters"),
                 QStringLiteral("avatar_path IS NULL AND name = 'Aqua'")),
        1);
}

void TestSchema::singleDefaultPersona()
{
    // Raw SQL is used so that the refusal must come from the database and not from TableWriter.
    m_db->execute(QStringLiteral("INSERT INTO personas (name, is_default) VALUES ('A', 1)"));
    QVERIFY_THROWS_EXCEPTION(DatabaseException,
        m_db->execute(QStringLiteral("INSERT INTO personas (name, is_default) VALUES ('B', 1)")));
    // The value 2 must be refused as well, so a second default cannot slip in under another
    // non-zero number.
    QVERIFY_THROWS_EXCEPTION(DatabaseException,
        m_db->execute(QStringLiteral("INSERT INTO personas (name, is_default) VALUES ('C', 2)")));
    QCOMPARE(count(*m_db, QStringLiteral("personas")), 1);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
