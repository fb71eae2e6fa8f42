#include "core/errors/databaseopenexception.h"
#include "expectedschema.h"
#include "oldschema.h"
#include "testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using TestDatabase::count;

// Lets the enum travel through QTest::addColumn and QFETCH, which store values as Qt metatypes.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DatabaseOpenException::Kind)

namespace {

// Column facts of every table, ignoring column order (upgrades append columns at the end).
QStringList columnFacts(Connection& connection)
{
    QStringList facts;
    for (const auto& [table, sql] : ExpectedSchema::tables()) {
        Statement info = connection.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.step()) {
            facts << QStringLiteral("%1.%2 %3 notnull=%4 default=%5 pk=%6")
                         .arg(table, info.text(1), info.text(2), info.text(3), info.text(4),
                             info.text(5));
        }
        // Result columns 3, 2 and 6 are the child column, the parent table and the delete action,
        // giving for example "chats.folder_id -> chat_folders on delete SET NULL".
        Statement keys
            = connection.prepare(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table));
        while (keys.step())
            facts << QStringLiteral("%1.%2 -> %3 on delete %4")
                         .arg(table, keys.text(3), keys.text(2), keys.text(6));
    }
    // Sorting is what removes column order from the comparison, since an upgraded file and a fresh
    // one may list the same columns differently.
    facts.sort();
    return facts;
}

// Returns index names only, so two files with equally named indexes over different columns compare
// as equal. Indexes that SQLite creates itself for UNIQUE or PRIMARY KEY have a NULL sql and are
// left out.
QStringList indexStatements(Connection& connection)
{
    QStringList statements;
    Statement statement = connection.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    while (statement.step())
        statements << statement.text(0);
    statements.sort();
    return statements;
}

// Builds an old file and fills it with a little of everything that version could hold.
void buildOldFile(const QString& path, int version)
{
    Connection connection(path);
    connection.ensureOpen();
    OldSchema::create(connection, version);
    // Parents are inserted before the rows that refer to them, so the order holds with foreign
    // keys enforced. The tests rely on these fixed ids and on one row per table: later inserts
    // start at id 2, and the counts after an upgrade expect 1.
    connection.execute(QStringLiteral(R"(
        INSERT INTO characters (id, name) VALUES (1, 'Seraphina');
        INSERT INTO personas (id, name, is_default) VALUES (1, 'Me', 1);
        INSERT INTO system_prompts (id, name, content, is_default) VALUES (1, 'Prompt', 'Be kind.', 1);
        INSERT INTO chats (id, character_id, persona_id, system_prompt_id) VALUES (1, 1, 1, 1);
        INSERT INTO messages (id, chat_id, role, content, sort_order) VALUES (1, 1, 'user', 'hi', 0);
        INSERT INTO message_alternatives (message_id, alternative_index, content) VALUES (1, 0, 'hi');
        INSERT INTO settings (key, value) VALUES ('theme_id', '"hanami"');
    )"));
}

} // namespace

class TestMigrations : public QObject {
    Q_OBJECT

private slots:
    void upgradesEveryOlderVersion_data();
    void upgradesEveryOlderVersion();
    void versionOneDropsOrphans();
    void partlyUpgradedVersionThree();
    void versionFiveKeepsOneDefault();
    void failedUpgradeLeavesFileUntouched();
    void refusesFilesItMustNotTouch_data();
    void refusesFilesItMustNotTouch();
    void emptyFileIsNew();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // One directory serves all test functions and data rows, so every file name must be unique, as
    // with v1.db and fresh-1.db. The directory is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestMigrations::upgradesEveryOlderVersion_data()
{
    QTest::addColumn<int>("version");
    // The upper bound is the last version before the current one; it has to grow when the schema
    // version is raised above 6.
    for (int version = 1; version <= 5; ++version)
        QTest::addRow("version %d", version) << version;
}

void TestMigrations::upgradesEveryOlderVersion()
{
    QFETCH(int, version);
    const QString file = path(QStringLiteral("v%1.db").arg(version));
    buildOldFile(file, version);

    // The reference is created by the same open call on a path that does not exist yet, so the
    // upgrade path and the creation path are checked against each other.
    auto fresh = TestDatabase::open(path(QStringLiteral("fresh-%1.db").arg(version)));
    auto upgraded = TestDatabase::open(file);
    QCOMPARE(upgraded->selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    QCOMPARE(columnFacts(*upgraded), columnFacts(*fresh));
    QCOMPARE(indexStatements(*upgraded), indexStatements(*fresh));

    // Nothing of the user's is lost, and old prompts keep their text before the history.
    QCOMPARE(count(*upgraded, QStringLiteral("messages")), 1);
    QCOMPARE(count(*upgraded, QStringLiteral("message_alternatives")), 1);
    QCOMPARE(count(*upgraded, QStringLiteral("settings")), 1);
    QCOMPARE(count(*upgraded, QStringLiteral("chats"),
                 QStringLiteral("persona_id = 1 AND folder_id IS NULL")),
        1);
    const QString preHistory
        = upgraded
              ->selectValue(
                  QStringLiteral("SELECT pre_history_content FROM system_prompts WHERE id = 1"))
              .toString();
    // Files from versions 1 and 2 get the prompt's content copied into pre_history_content. From
    // version 3 on the old value is kept, and buildOldFile leaves it unset; QCOMPARE treats null
    // and empty strings as equal.
    QCOMPARE(preHistory, version < 3 ? QStringLiteral("Be kind.") : QString());
}

// Rows whose required parent is gone must disappear with everything below them, while a dangling
// optional reference is only set to NULL.
void TestMigrations::versionOneDropsOrphans()
{
    const QString file = path(QStringLiteral("orphans.db"));
    buildOldFile(file, 1);
    {
        Connection connection(file);
        connection.ensureOpen();
        // Enforcement is switched off first, as the inserts below would otherwise be rejected.
        // Character 99, persona 42 and prompt 43 do not exist. Chat 2 should go, taking message 2
        // and its alternative along; chat 3 has a real character and should stay.
        connection.execute(QStringLiteral(R"(
            PRAGMA foreign_keys = OFF;
            INSERT INTO chats (id, character_id) VALUES (2, 99);
            INSERT INTO messages (id, chat_id, role, content, sort_order) VALUES (2, 2, 'user', 'lost', 0);
            INSERT INTO message_alternatives (message_id, alternative_index, content) VALUES (2, 0, 'lost');
            INSERT INTO chats (id, character_id, persona_id, system_prompt_id) VALUES (3, 1, 42, 43);
            INSERT INTO lorebooks (id, name, character_id) VALUES (1, 'Tied to nobody', 99);
            INSERT INTO lorebooks (id, name) VALUES (2, 'Global');
            INSERT INTO lorebook_entries (id, lorebook_id, keys, content) VALUES (1, 1, '[]', 'x');
            INSERT INTO lorebook_entries (id, lorebook_id, keys, content) VALUES (2, 2, '[]', 'y');
            INSERT INTO chat_lorebook_links (chat_id, lorebook_id) VALUES (2, 2), (3, 1), (3, 2);
            INSERT INTO active_lorebook_entries (chat_id, lorebook_entry_id, activated_at_message_index, remaining_ttl)
                VALUES (2, 2, 0, 1), (3, 1, 0, 1), (3, 2, 0, 1);
        )"));
    }
    auto db = TestDatabase::open(file);
    QCOMPARE(count(*db, QStringLiteral("chats"), QStringLiteral("id = 2")), 0);
    QCOMPARE(count(*db, QStringLiteral("messages"), QStringLiteral("id = 2")), 0);
    QCOMPARE(
        count(*db, QStringLiteral("message_alternatives"), QStringLiteral("message_id = 2")), 0);
    QCOMPARE(count(*db, QStringLiteral("chats"),
                 QStringLiteral("id = 3 AND persona_id IS NULL AND system_prompt_id IS NULL")),
        1);
    // Lorebook 1 hangs on character 99 and goes, with entry 1. Lorebook 2 has no character and
    // stays, with entry 2. Of the links, (2, 2) falls with the chat and (3, 1) with the lorebook.
    QCOMPARE(count(*db, QStringLiteral("lorebooks")), 1);
    QCOMPARE(count(*db, QStringLiteral("lorebook_entries")), 1);
    QCOMPARE(count(*db, QStringLiteral("chat_lorebook_links")), 1); // (3, 2)
    QCOMPARE(count(*db, QStringLiteral("active_lorebook_entries")), 1); // (3, 2)
    // foreign_key_check returns one row per violation, so an invalid QVariant means that no row
    // came back.
    QCOMPARE(db->selectValue(QStringLiteral("PRAGMA foreign_key_check")), QVariant());
}

void TestMigrations::partlyUpgradedVersionThree()
{
    // An interrupted upgrade of an older build may have added the folder column and an index.
    const QString file = path(QStringLiteral("partly.db"));
    buildOldFile(file, 3);
    {
        Connection connection(file);
        connection.ensureOpen();
        connection.execute(QStringLiteral(
            "ALTER TABLE chats ADD COLUMN folder_id INTEGER NULL REFERENCES chat_folders (id) "
            "ON DELETE SET NULL; CREATE INDEX idx_chats_folder ON chats (folder_id);"));
    }
    auto db = TestDatabase::open(file);
    QCOMPARE(db->selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    QCOMPARE(
        count(*db, QStringLiteral("sqlite_master"), QStringLiteral("name = 'idx_chats_folder'")),
        1);
    // This is the full number of named indexes, so adding one to the schema means changing it here
    // too.
    QCOMPARE(indexStatements(*db).size(), 14);
}

void TestMigrations::versionFiveKeepsOneDefault()
{
    const QString file = path(QStringLiteral("defaults.db"));
    buildOldFile(file, 5);
    {
        Connection connection(file);
        connection.ensureOpen();
        // With the rows from buildOldFile this makes personas 1, 2 and 3 and prompts 1 and 2
        // defaults at once.
        connection.execute(QStringLiteral(
            "INSERT INTO personas (id, name, is_default) VALUES (2, 'Other', 1), (3, 'Third', 1);"
            "INSERT INTO system_prompts (id, name, content, is_default) VALUES (2, 'P2', 'x', "
            "1);"));
    }
    auto db = TestDatabase::open(file);
    // group_concat checks the number and the choice together: "1" means one default is left and it
    // is the lowest id, where an untouched table would give all three ids.
    QCOMPARE(db->selectValue(
                   QStringLiteral("SELECT group_concat(id) FROM personas WHERE is_default = 1"))
                 .toString(),
        QStringLiteral("1"));
    QCOMPARE(
        db->selectValue(
              QStringLiteral("SELECT group_concat(id) FROM system_prompts WHERE is_default = 1"))
            .toString(),
        QStringLiteral("1"));
    // The upgraded schema itself must refuse a second default while persona 1 still holds it.
    QVERIFY_THROWS_EXCEPTION(std::exception,
        db->execute(QStringLiteral("UPDATE personas SET is_default = 1 WHERE id = 2")));
}

void TestMigrations::failedUpgradeLeavesFileUntouched()
{
    // A version-2 file that already has a column the version-3 step adds: that step fails.
    const QString file = path(QStringLiteral("failing.db"));
    buildOldFile(file, 2);
    {
        Connection connection(file);
        connection.ensureOpen();
        connection.execute(
            QStringLiteral("ALTER TABLE system_prompts ADD COLUMN config_json TEXT"));
    }
    // Taken after the setup connection's scope has ended, so that only the failed upgrade could
    // alter the bytes.
    const QByteArray before = TestDatabase::fileHash(file);
    try {
        TestDatabase::open(file);
        QFAIL("the upgrade should have failed");
    } catch (const DatabaseOpenException& error) {
        QCOMPARE(error.kind(), DatabaseOpenException::Kind::UpgradeFailed);
        QCOMPARE(error.filePath(), file);
        // The message must name the clashing column, so the test cannot pass on some unrelated
        // upgrade failure.
        QVERIFY2(
            error.problem().contains(QLatin1String("config_json")), qPrintable(error.problem()));
    }
    QCOMPARE(TestDatabase::fileHash(file), before);

    // Once the cause is gone, opening again upgrades the file.
    {
        Connection connection(file);
        connection.ensureOpen();
        // The version must still be 2, or the next open would skip steps that were never
        // completed.
        QCOMPARE(connection.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 2);
        connection.execute(QStringLiteral("ALTER TABLE system_prompts DROP COLUMN config_json"));
    }
    auto db = TestDatabase::open(file);
    QCOMPARE(db->selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
}

void TestMigrations::refusesFilesItMustNotTouch_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<DatabaseOpenException::Kind>("kind");
    QTest::newRow("text file") << "text" << DatabaseOpenException::Kind::NotADatabase;
    QTest::newRow("damaged schema page") << "corrupt" << DatabaseOpenException::Kind::Corrupt;
    QTest::newRow("newer version") << "newer" << DatabaseOpenException::Kind::TooNew;
    QTest::newRow("read-only") << "readonly" << DatabaseOpenException::Kind::ReadOnly;
}

void TestMigrations::refusesFilesItMustNotTouch()
{
    QFETCH(QString, damage);
    QFETCH(DatabaseOpenException::Kind, kind);
    const QString file = path(damage + QStringLiteral(".db"));

    if (damage == QLatin1String("text")) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        // Gives 7200 bytes of text, well beyond the 100-byte header where SQLite looks for its
        // signature.
        text.write(QByteArray("These are my notes, not a database.\n").repeated(200));
    } else {
        {
            auto db = TestDatabase::open(file);
            db->execute(QStringLiteral("INSERT INTO settings (key, value) VALUES ('a', '1')"));
            // One above the current version 6, which is enough to count as too new.
            if (damage == QLatin1String("newer"))
                db->execute(QStringLiteral("PRAGMA user_version = 7"));
            // Leave rollback-journal mode so the whole file is in one place for the damage.
            db->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        if (damage == QLatin1String("corrupt")) {
            QFile bytes(file);
            QVERIFY(bytes.open(QIODevice::ReadWrite));
            // Bytes 0 to 99 stay intact, so the file still carries a SQLite signature and is
            // reported as Corrupt, not NotADatabase.
            bytes.seek(100); // the schema table's page header, right after the file header
            bytes.write(QByteArray(64, '\xff'));
        }
    }
    if (damage == QLatin1String("readonly")) {
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Root ignores permission bits; the immutable flag stops it as well.
        if (geteuid() == 0
            && QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), file }) != 0)
            QSKIP("cannot make a file read-only for root here");
    }
    const QByteArray before = TestDatabase::fileHash(file);
    try {
        TestDatabase::open(file);
        QFAIL("the file was opened");
    } catch (const DatabaseOpenException& error) {
        QCOMPARE(error.kind(), kind);
        QCOMPARE(error.filePath(), file);
        QVERIFY(!error.problem().isEmpty());
    }
    // The flag is cleared before the hash check, because a failing QCOMPARE leaves the function
    // and the temporary directory could then not be deleted.
    if (damage == QLatin1String("readonly") && geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), file });
    QCOMPARE(TestDatabase::fileHash(file), before);
    if (damage == QLatin1String("newer")) {
        // A plain Connection reads the version without going through TestDatabase::open, which has
        // just refused this file.
        Connection plain(file);
        plain.ensureOpen();
        QCOMPARE(plain.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 7);
    }
}

// SQLite takes a zero-byte file for a database without content, so opening one must build the full
// current schema instead of failing as NotADatabase.
void TestMigrations::emptyFileIsNew()
{
    const QString file = path(QStringLiteral("empty.db"));
    QFile empty(file);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    auto db = TestDatabase::open(file);
    QCOMPARE(db->selectValue(QStringLiteral("PRAGMA user_version")).toInt(), 6);
    // Leaves out SQLite's internal tables, so 15 counts the schema's own and changes whenever a
    // table is added.
    QCOMPARE(count(*db, QStringLiteral("sqlite_master"),
                 QStringLiteral("type = 'table' AND name NOT LIKE 'sqlite_%'")),
        15);
}

// Runs the private slots with a QCoreApplication, so no display is needed. The moc include after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMigrations)
#include "tst_migrations.moc"
