/*
 * Tests the folder and tag data-access objects against a real database file that is new for each
 * test function and data row. A test usually writes its starting rows directly, calls one
 * data-access method and blocks on it with wait, then reads the tables back with plain SQL or
 * watches a live query through a signal spy. Because the file is new, ids start at 1 in insertion
 * order, and many tests and data rows use such ids as literals, so the order of the inserts
 * matters. Folder and tag names go through the same cases, with a "folder" or "tag" string
 * choosing the table, the method and the expected message.
 */
#include "core/errors/duplicatefoldernameexception.h"
#include "core/errors/duplicatetagnameexception.h"
#include "core/utils/blockingwait.h"
#include "daotesthelpers.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/chatfoldersdao.h"
#include "data/database/daos/chattagsdao.h"
#include "data/database/tables/chatfolderstable.h"
#include "data/database/tables/chattagassignmentstable.h"
#include "data/database/tables/chattagstable.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/timestamp.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using BlockingWait::wait;

namespace {

// A (chat, tag) pair of an assignment.
using Pair = std::pair<qint64, qint64>;

// Far enough in the past that a timestamp taken during the test is later, so a refreshed
// `updated_at` shows without waiting for the clock to tick. Given in UTC so the comparison does
// not depend on the machine's time zone.
const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);

// Anything other than "folder" counts as a tag here and in the other helpers, so a misspelt kind
// would quietly test tags.
QString tableOf(const QString& kind)
{
    return kind == u"folder" ? QStringLiteral("chat_folders") : QStringLiteral("chat_tags");
}

// The full text expected from what(). The name in it is the trimmed one with its case kept:
// creating "Drama " next to "drama" must report "Drama".
QString duplicateText(const QString& kind, const QString& name)
{
    return kind == u"folder"
        ? QStringLiteral("DuplicateFolderNameException: a folder named \"%1\" already exists "
                         "(case-insensitive)")
              .arg(name)
        : QStringLiteral("DuplicateTagNameException: a tag named \"%1\" already exists "
                         "(case-insensitive)")
              .arg(name);
}

// Works for folders and tags alike, as both rows have a `name`. The order of the rows is kept,
// because the callers use the result to check sorting.
template <typename Row> QStringList namesOf(const QList<Row>& rows)
{
    QStringList names;
    for (const Row& row : rows)
        names << row.name;
    return names;
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a slot from the `_data`
// slot of the same name. Each row is a separate run with its own init and cleanup, so no row sees
// what another one wrote.
class TestFolderTagDaos : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameRulesOnCreate_data();
    void nameRulesOnCreate();
    void nameRulesOnRename_data();
    void nameRulesOnRename();
    void tagColour_data();
    void tagColour();
    void deletingAFolderUnfilesItsChats();
    void foldersAreListedInOrder();
    void tagAssignmentsOfOneChat_data();
    void tagAssignmentsOfOneChat();
    void bulkTagDiff_data();
    void bulkTagDiff();
    void tagsForChats();
    void tagsForNoChats();
    void deletingATagRemovesItsAssignments();

private:
    // Folders and tags are written past the data-access objects, so the name rules under test
    // do not judge their own set-up. Both get `updated_at` long ago.
    qint64 insertNamed(const QString& kind, const QString& name, qint64 sortIndex = 0);
    // Chats 1 to 4 of one character.
    void insertChats();
    void assign(const QList<Pair>& pairs);
    QList<Pair> assignments();
    QStringList dump(const QString& table);
    QString storedName(const QString& kind, qint64 id);

    // Shared by all runs and declared before the database, so it is destroyed after it and the
    // directory is removed only once nothing here still uses a file in it.
    QTemporaryDir m_dir;
    // Counts the databases opened so far and is never reset, which keeps the file names distinct
    // within the shared directory.
    int m_files = 0;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<ChatFoldersDao> m_folders;
    std::unique_ptr<ChatTagsDao> m_tags;
};

// Runs before every data row, not just once per test function. A fresh file makes the literal ids
// in the tests valid and leaves no names behind that could clash.
void TestFolderTagDaos::init()
{
    // The counter goes up before it is used, so the first file is organise-1.db.
    m_db = std::make_unique<AppDatabase>(
        m_dir.filePath(QStringLiteral("organise-%1.db").arg(++m_files)));
    m_folders = std::make_unique<ChatFoldersDao>(*m_db);
    m_tags = std::make_unique<ChatTagsDao>(*m_db);
}

// The data-access objects were built on *m_db, so they go first and the database last.
void TestFolderTagDaos::cleanup()
{
    m_tags.reset();
    m_folders.reset();
    m_db.reset();
}

// Returns the new row's id. Two rows with the default sort index of 0 tie, which leaves their
// order in a list to the name.
qint64 TestFolderTagDaos::insertNamed(const QString& kind, const QString& name, qint64 sortIndex)
{
    // Two branches are needed because the companions are different types, though the fields set on
    // them are the same.
    return TestDatabase::runNow(*m_db, [kind, name, sortIndex](Connection& c) {
        if (kind == u"folder") {
            auto folder = db::ChatFoldersCompanion::insert(name);
            folder.sortIndex = sortIndex;
            folder.updatedAt = longAgo;
            return TableWriter::insert(c, tableOf(kind), folder);
        }
        auto tag = db::ChatTagsCompanion::insert(name);
        tag.sortIndex = sortIndex;
        tag.updatedAt = longAgo;
        return TableWriter::insert(c, tableOf(kind), tag);
    });
}

// The ids are dropped here; tests refer to the chats as 1 to 4, which holds only when this is
// called once on the new file.
void TestFolderTagDaos::insertChats()
{
    TestDatabase::runNow(*m_db, [](Connection& c) {
        const qint64 character = DaoTest::insertCharacter(c);
        for (int i = 0; i < 4; ++i)
            DaoTest::insertChat(c, character);
    });
}

// Each pair is (chat id, tag id) and both are plain integers, so swapping them would compile. The
// tests insert the chats and tags first.
void TestFolderTagDaos::assign(const QList<Pair>& pairs)
{
    TestDatabase::runNow(*m_db, [pairs](Connection& c) {
        for (const auto& [chat, tag] : pairs) {
            TableWriter::insert(c, QStringLiteral("chat_tag_assignments"),
                db::ChatTagAssignmentsCompanion::insert(chat, tag));
        }
    });
}

QList<Pair> TestFolderTagDaos::assignments()
{
    return TestDatabase::runNow(*m_db, [](Connection& c) {
        QList<Pair> pairs;
        // ORDER BY 1, 2 sorts by the first and then the second selected column, so expected lists
        // must be written by chat and then by tag: { 1, 3 } comes before { 2, 2 }.
        Statement statement = c.prepare(
            QStringLiteral("SELECT chat_id, tag_id FROM chat_tag_assignments ORDER BY 1, 2"));
        while (statement.step())
            pairs << Pair { statement.int64(0), statement.int64(1) };
        return pairs;
    });
}

// A textual snapshot of a table. Tests take one before and one after a rejected write and compare
// the two to show that nothing was changed.
QStringList TestFolderTagDaos::dump(const QString& table)
{
    return TestDatabase::runNow(*m_db, [table](Connection& c) { return DaoTest::dump(c, table); });
}

QString TestFolderTagDaos::storedName(const QString& kind, qint64 id)
{
    // Reads the column directly rather than through the data-access objects, so the check sees
    // what was really stored. The table name is put in with arg because SQL cannot bind a table
    // name as a parameter; the id is bound.
    return TestDatabase::runNow(*m_db, [kind, id](Connection& c) {
        return c
            .selectValue(
                QStringLiteral("SELECT name FROM %1 WHERE id = ?").arg(tableOf(kind)), { id })
            .toString();
    });
}

// An accepted row has a `stored` name and an empty `error`; a rejected one has it the other way
// round. Names clash when they differ only in case, also for accented letters, or only in how an
// accent is encoded: "e" followed by U+0301 equals "é". A missing accent is a real difference, so
// "été" may stand next to "ete".
void TestFolderTagDaos::nameRulesOnCreate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // empty: rejected
    QTest::addColumn<QString>("error");

    for (const auto& [kind, maxLength] :
        { std::pair { QStringLiteral("folder"), 64 }, std::pair { QStringLiteral("tag"), 32 } }) {
        // Starts a row with the kind already filled in, so each use supplies only the remaining
        // four columns. The label gets the kind as a prefix to keep the row names of the two
        // passes apart.
        const auto row = [&kind](const char* label) {
            // Returns a pointer because a plain `auto` return type would try to copy the
            // QTestData, which cannot be copied. The object belongs to Qt Test.
            return &(QTest::newRow(qPrintable(kind + QStringLiteral(": ") + QLatin1String(label)))
                << kind);
        };
        // The limit applies to the trimmed name. For a folder this is 64 letters: with a space on
        // either side the input has 66 characters and is still accepted, while 65 letters are
        // rejected.
        const QString longest(maxLength, QLatin1Char('n'));
        *row("new name") << QStringList { "work" } << "Home"
                         << "Home" << QString();
        *row("name trimmed") << QStringList {} << " \tHome  "
                             << "Home" << QString();
        *row("other case") << QStringList { "work" } << "Work" << QString()
                           << duplicateText(kind, "Work");
        *row("other case, trailing space")
            << QStringList { "drama" } << "Drama " << QString() << duplicateText(kind, "Drama");
        *row("stored name has spaces inside")
            << QStringList { "to do" } << "To Do" << QString() << duplicateText(kind, "To Do");
        *row("accented capital") << QStringList { "été" } << "Été" << QString()
                                 << duplicateText(kind, "Été");
        *row("accented, stored in capitals")
            << QStringList { "ÉTÉ" } << "été" << QString() << duplicateText(kind, "été");
        *row("decomposed accent") << QStringList { "été" } << QStringLiteral("e\u0301te\u0301")
                                  << QString() << duplicateText(kind, "e\u0301te\u0301");
        *row("accents differ") << QStringList { "ete" } << "été"
                               << "été" << QString();
        *row("empty") << QStringList {} << "" << QString()
                      << QStringLiteral("Must at least be 1 characters long.");
        *row("only spaces") << QStringList {} << "   " << QString()
                            << QStringLiteral("Must at least be 1 characters long.");
        *row("longest") << QStringList {} << longest << longest << QString();
        *row("longest once trimmed")
            << QStringList {} << " " + longest + " " << longest << QString();
        *row("too long") << QStringList {} << longest + "n" << QString()
                         << QStringLiteral("Must at most be %1 characters long.").arg(maxLength);
    }
}

// The success path returns from inside the try block, so the lines after the handlers run only for
// a rejected name.
void TestFolderTagDaos::nameRulesOnCreate()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    for (const QString& other : existing)
        insertNamed(kind, other);
    // Taken after the existing names are in and before the call under test, so any difference
    // later comes from that call.
    const QStringList before = dump(tableOf(kind));

    try {
        // Tags take a colour as well, which plays no part in the name rules and is left unset.
        const qint64 id = kind == u"folder" ? wait(m_folders->createFolder(name))
                                            : wait(m_tags->createTag(std::nullopt, name));
        // Reaching this line means no exception came, so a row that expects an error has to fail
        // here.
        QVERIFY2(error.isEmpty(), "The name was accepted");
        QCOMPARE(storedName(kind, id), stored);
        return;
    } catch (const DuplicateFolderNameException& e) {
        // Checking the kind makes a folder exception thrown for a tag fail, and the reverse in the
        // next handler. The two specific handlers stand before the general one because the first
        // match wins.
        QCOMPARE(kind, QStringLiteral("folder"));
        QCOMPARE(e.name(), name.trimmed());
        QCOMPARE(QString::fromUtf8(e.what()), error);
    } catch (const DuplicateTagNameException& e) {
        QCOMPARE(kind, QStringLiteral("tag"));
        QCOMPARE(e.name(), name.trimmed());
        QCOMPARE(QString::fromUtf8(e.what()), error);
    } catch (const std::exception& e) {
        // Takes the length errors, which are told apart only by their text.
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }
    QVERIFY2(!error.isEmpty(), "The name was rejected");
    // A rejected create must leave the table as it was, with no row half added.
    QCOMPARE(dump(tableOf(kind)), before);
}

// Here the row being renamed must not count as its own duplicate: "Work" may become "WORK" or stay
// "Work", while "home" clashes with the second row.
void TestFolderTagDaos::nameRulesOnRename_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // empty: rejected
    QTest::addColumn<QString>("error");

    // Renames "Work" (1), next to "Home" (2) and "été" (3).
    for (const QString& kind : { QStringLiteral("folder"), QStringLiteral("tag") }) {
        // Same pointer-returning helper as in the create table, here with three columns left to
        // fill.
        const auto row = [&kind](const char* label) {
            return &(QTest::newRow(qPrintable(kind + QStringLiteral(": ") + QLatin1String(label)))
                << kind);
        };
        *row("own name in capitals") << "WORK"
                                     << "WORK" << QString();
        *row("own name unchanged") << "Work"
                                   << "Work" << QString();
        *row("new name, trimmed") << "  Play "
                                  << "Play" << QString();
        *row("another's name in lower case") << "home" << QString() << duplicateText(kind, "home");
        *row("another's name with spaces") << " Home " << QString() << duplicateText(kind, "Home");
        *row("another's accented name in capitals")
            << "ÉTÉ" << QString() << duplicateText(kind, "ÉTÉ");
        *row("only spaces") << "  " << QString()
                            << QStringLiteral("Must at least be 1 characters long.");
    }
}

// Both kinds of rejection end in the one handler, since the message of a duplicate already names
// its exception type. An accepted rename must also refresh `updated_at`.
void TestFolderTagDaos::nameRulesOnRename()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, error);
    const qint64 work = insertNamed(kind, QStringLiteral("Work"));
    insertNamed(kind, QStringLiteral("Home"));
    insertNamed(kind, QStringLiteral("été"));
    const QStringList before = dump(tableOf(kind));

    try {
        if (kind == u"folder")
            wait(m_folders->renameFolder(work, name));
        else
            wait(m_tags->updateTag(work, std::nullopt, name));
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), error);
        // Covers the whole table, so a failed rename may not alter the other two rows either.
        QCOMPARE(dump(tableOf(kind)), before);
        return;
    }
    QVERIFY2(error.isEmpty(), "The name was accepted");
    QCOMPARE(storedName(kind, work), stored);
    const QDateTime updatedAt = TestDatabase::runNow(*m_db, [kind, work](Connection& c) {
        return Timestamp::decode(
            c.selectValue(
                 QStringLiteral("SELECT updated_at FROM %1 WHERE id = ?").arg(tableOf(kind)),
                 { work })
                .toString());
    });
    // The row was inserted with `longAgo`, so a later value proves that the rename wrote it. This
    // also holds for the row that keeps the name "Work" unchanged.
    QVERIFY(updatedAt > longAgo);
}

// Colours are 64-bit because values such as 0xFF00FF00, which is 4278255360, do not fit a signed
// 32-bit integer. An empty optional means no colour.
void TestFolderTagDaos::tagColour_data()
{
    QTest::addColumn<std::optional<qint64>>("before");
    QTest::addColumn<std::optional<qint64>>("after");
    QTest::newRow("set") << std::optional<qint64>() << std::optional<qint64>(0xFF00FF00);
    QTest::newRow("change") << std::optional<qint64>(0xFF112233)
                            << std::optional<qint64>(0x80FFFFFF);
    QTest::newRow("clear") << std::optional<qint64>(0xFF112233) << std::optional<qint64>();
}

// The name stays "Drama" throughout, so only the colour differs between the two results. In the
// "clear" row the empty optional has to erase the stored colour, not leave it alone.
void TestFolderTagDaos::tagColour()
{
    QFETCH(std::optional<qint64>, before);
    QFETCH(std::optional<qint64>, after);
    const qint64 id = wait(m_tags->createTag(before, QStringLiteral("Drama")));
    auto query = m_tags->watchAllTags();
    // Attached straight after the watch call, so that the first result is counted as signal 1 and
    // the update as signal 2.
    QSignalSpy changed(query.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(query->value().first().color, before);

    wait(m_tags->updateTag(id, after, QStringLiteral("Drama")));
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(query->value().first().color, after);
    // Changing the colour must leave the position in the list alone.
    QCOMPARE(query->value().first().sortIndex, 0);
}

// Deleting a folder keeps its contents: its chats move to the unfiled group and its subfolder
// moves to the top level.
void TestFolderTagDaos::deletingAFolderUnfilesItsChats()
{
    insertChats();
    const qint64 work = insertNamed(QStringLiteral("folder"), QStringLiteral("Work"));
    const qint64 other = insertNamed(QStringLiteral("folder"), QStringLiteral("Other"));
    // Sub becomes folder 3, after Work and Other. Chats 1 and 2 go into Work and chat 3 into
    // Other, which leaves chat 4 unfiled.
    TestDatabase::runNow(*m_db, [work, other](Connection& c) {
        auto sub = db::ChatFoldersCompanion::insert(QStringLiteral("Sub"));
        sub.parentFolderId = std::optional<qint64>(work);
        TableWriter::insert(c, QStringLiteral("chat_folders"), sub);
        c.execute(QStringLiteral("UPDATE chats SET folder_id = ? WHERE id IN (1, 2)"), { work });
        c.execute(QStringLiteral("UPDATE chats SET folder_id = ? WHERE id = 3"), { other });
    });

    auto counts = m_folders->watchChatCountsByFolder();
    QSignalSpy changed(counts.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(changed.count(), 1);
    // The empty key counts the unfiled chats. Sub holds no chats and so has no entry, rather than
    // one of zero.
    const ChatFoldersDao::ChatCounts filed { { std::nullopt, 1 }, { work, 2 }, { other, 1 } };
    QVERIFY(counts->value() == filed);

    // Writing folders and tags does not change the counts.
    wait(m_folders->createFolder(QStringLiteral("Empty")));
    wait(m_tags->createTag(std::nullopt, QStringLiteral("Drama")));
    // Proving that no signal came needs the pending work to be finished first; otherwise a late
    // one would go unnoticed.
    DaoTest::settle(*m_db);
    QCOMPARE(changed.count(), 1);

    wait(m_folders->deleteFolder(work));
    QTRY_COMPARE(changed.count(), 2);
    // Work's two chats join the one that was already unfiled, giving 3, and the entry for Work is
    // gone.
    const ChatFoldersDao::ChatCounts unfiled { { std::nullopt, 3 }, { other, 1 } };
    QVERIFY(counts->value() == unfiled);
    QCOMPARE(wait(m_folders->getFolderById(work)), std::nullopt);
    const std::optional<db::ChatFolder> sub = wait(m_folders->getFolderById(3));
    QVERIFY(sub);
    QCOMPARE(sub->parentFolderId, std::nullopt);
}

// The sort index decides first and the name breaks ties: z has -1 and leads, while a and b share
// 0. Inserting b before a shows that the order does not come from the ids.
void TestFolderTagDaos::foldersAreListedInOrder()
{
    insertNamed(QStringLiteral("folder"), QStringLiteral("b"));
    insertNamed(QStringLiteral("folder"), QStringLiteral("a"));
    insertNamed(QStringLiteral("folder"), QStringLiteral("z"), -1);
    auto folders = m_folders->watchAllFolders();
    QSignalSpy changed(folders.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(namesOf(folders->value()), (QStringList { "z", "a", "b" }));

    wait(m_tags->createTag(std::nullopt, QStringLiteral("unrelated")));
    DaoTest::settle(*m_db);
    QCOMPARE(changed.count(), 1);

    // Id 2 is "a", the second folder inserted. As "c" it has to move behind "b" in the refreshed
    // list.
    wait(m_folders->renameFolder(2, QStringLiteral("c")));
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(namesOf(folders->value()), (QStringList { "z", "b", "c" }));
}

// The tag ids are 1 to 3 in the order the test inserts them. `writes` is false only where both
// sets are empty, and the test then demands that no table change is signalled; where it is true,
// the signal count is not checked.
void TestFolderTagDaos::tagAssignmentsOfOneChat_data()
{
    QTest::addColumn<QList<qint64>>("add");
    QTest::addColumn<QList<qint64>>("remove");
    QTest::addColumn<QList<Pair>>("expected");
    QTest::addColumn<bool>("writes");

    // Chat 1 has tag 1, chat 2 has tag 2.
    QTest::newRow("add") << QList<qint64> { 2, 3 } << QList<qint64> {}
                         << QList<Pair> { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 2, 2 } } << true;
    QTest::newRow("add one already there")
        << QList<qint64> { 1 } << QList<qint64> {} << QList<Pair> { { 1, 1 }, { 2, 2 } } << true;
    QTest::newRow("remove") << QList<qint64> {} << QList<qint64> { 1 } << QList<Pair> { { 2, 2 } }
                            << true;
    // Tag 2 belongs to chat 2 only, so removing it from chat 1 must neither fail nor touch the
    // other chat.
    QTest::newRow("remove one the chat does not have")
        << QList<qint64> {} << QList<qint64> { 2 } << QList<Pair> { { 1, 1 }, { 2, 2 } } << true;
    QTest::newRow("add and remove")
        << QList<qint64> { 2 } << QList<qint64> { 1 } << QList<Pair> { { 1, 2 }, { 2, 2 } } << true;
    QTest::newRow("nothing") << QList<qint64> {} << QList<qint64> {}
                             << QList<Pair> { { 1, 1 }, { 2, 2 } } << false;
}

void TestFolderTagDaos::tagAssignmentsOfOneChat()
{
    QFETCH(QList<qint64>, add);
    QFETCH(QList<qint64>, remove);
    QFETCH(QList<Pair>, expected);
    QFETCH(bool, writes);
    insertChats();
    for (const char* name : { "one", "two", "three" })
        insertNamed(QStringLiteral("tag"), QString::fromLatin1(name));
    assign({ { 1, 1 }, { 2, 2 } });
    // Created after the set-up, so that the count is about the update under test.
    QSignalSpy written(m_db.get(), &AppDatabase::tablesChanged);

    wait(m_tags->updateTagsForChat(
        1, QSet<qint64>(add.cbegin(), add.cend()), QSet<qint64>(remove.cbegin(), remove.cend())));

    QCOMPARE(assignments(), expected);
    if (!writes)
        QCOMPARE(written.count(), 0);
}

// The same additions and removals apply to every listed chat, and chats outside the list keep
// their tags. With no chats, or with nothing to add or remove, the call must do nothing.
void TestFolderTagDaos::bulkTagDiff_data()
{
    QTest::addColumn<QList<qint64>>("chats");
    QTest::addColumn<QList<qint64>>("add");
    QTest::addColumn<QList<qint64>>("remove");
    QTest::addColumn<QList<Pair>>("expected");

    // Chats 1 and 3 have tag 1, chat 2 has tag 2.
    const QList<Pair> unchanged { { 1, 1 }, { 2, 2 }, { 3, 1 } };
    QTest::newRow("no chats") << QList<qint64> {} << QList<qint64> { 3 } << QList<qint64> { 1 }
                              << unchanged;
    QTest::newRow("no tags") << QList<qint64> { 1, 2 } << QList<qint64> {} << QList<qint64> {}
                             << unchanged;
    QTest::newRow("add to two chats")
        << QList<qint64> { 1, 2 } << QList<qint64> { 3 } << QList<qint64> {}
        << QList<Pair> { { 1, 1 }, { 1, 3 }, { 2, 2 }, { 2, 3 }, { 3, 1 } };
    QTest::newRow("add where already there")
        << QList<qint64> { 1, 3 } << QList<qint64> { 1 } << QList<qint64> {} << unchanged;
    QTest::newRow("remove from the listed chats only") << QList<qint64> { 1,
        2 } << QList<qint64> {} << QList<qint64> { 1 } << QList<Pair> { { 2, 2 }, { 3, 1 } };
    // Chat 1 swaps tag 1 for tag 2. Chat 2 already has tag 2 and lacks tag 1, so it stays as it
    // is, and chat 3 keeps tag 1 because it is not listed.
    QTest::newRow("add and remove")
        << QList<qint64> { 1, 2 } << QList<qint64> { 2 } << QList<qint64> { 1 }
        << QList<Pair> { { 1, 2 }, { 2, 2 }, { 3, 1 } };
}

void TestFolderTagDaos::bulkTagDiff()
{
    QFETCH(QList<qint64>, chats);
    QFETCH(QList<qint64>, add);
    QFETCH(QList<qint64>, remove);
    QFETCH(QList<Pair>, expected);
    insertChats();
    for (const char* name : { "one", "two", "three" })
        insertNamed(QStringLiteral("tag"), QString::fromLatin1(name));
    assign({ { 1, 1 }, { 2, 2 }, { 3, 1 } });
    QSignalSpy written(m_db.get(), &AppDatabase::tablesChanged);

    wait(m_tags->applyBulkTagDiff(chats, add, remove));

    QCOMPARE(assignments(), expected);
    // Leaving the rows unchanged is not enough in these cases: there must be no write signal at
    // all, as live queries could otherwise be rerun for nothing.
    if (chats.isEmpty() || (add.isEmpty() && remove.isEmpty()))
        QCOMPARE(written.count(), 0);
}

// Watches several chats and one chat side by side, to check that each query signals only when its
// own answer changes.
void TestFolderTagDaos::tagsForChats()
{
    insertChats();
    const qint64 b = insertNamed(QStringLiteral("tag"), QStringLiteral("b"));
    const qint64 a = insertNamed(QStringLiteral("tag"), QStringLiteral("a"));
    const qint64 z = insertNamed(QStringLiteral("tag"), QStringLiteral("z"), -1);
    assign({ { 1, b }, { 1, a }, { 1, z }, { 3, a } });

    auto many = m_tags->watchTagsForChats({ 1, 2 });
    auto one = m_tags->watchTagsForChat(1);
    QSignalSpy manyChanged(many.get(), &LiveQueryBase::changed);
    QSignalSpy oneChanged(one.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(manyChanged.count(), 1);
    QTRY_COMPARE(oneChanged.count(), 1);
    // Chat 2 has no tags yet but still gets a key with an empty list, so a caller finds every chat
    // it asked for.
    QCOMPARE(many->value().keys(), (QList<qint64> { 1, 2 }));
    QCOMPARE(namesOf(many->value().value(1)), (QStringList { "z", "a", "b" }));
    QCOMPARE(many->value().value(2), QList<db::ChatTag> {});
    QCOMPARE(namesOf(one->value()), (QStringList { "z", "a", "b" }));

    // Other chats' tags and folder writes change neither answer.
    wait(m_tags->updateTagsForChat(4, { b }, {}));
    wait(m_folders->createFolder(QStringLiteral("Work")));
    DaoTest::settle(*m_db);
    QCOMPARE(manyChanged.count(), 1);
    QCOMPARE(oneChanged.count(), 1);

    // Chat 2 is only in the wider query, so this counts for `many` alone. That is why the next
    // step expects 3 signals there and 2 from `one`.
    wait(m_tags->updateTagsForChat(2, { b }, {}));
    QTRY_COMPARE(manyChanged.count(), 2);
    QCOMPARE(namesOf(many->value().value(2)), QStringList { "b" });

    // A renamed tag moves within every list.
    wait(m_tags->updateTag(a, std::nullopt, QStringLiteral("c")));
    QTRY_COMPARE(manyChanged.count(), 3);
    QTRY_COMPARE(oneChanged.count(), 2);
    QCOMPARE(namesOf(many->value().value(1)), (QStringList { "z", "b", "c" }));
    QCOMPARE(namesOf(one->value()), (QStringList { "z", "b", "c" }));
}

// An empty request still delivers one empty result, so a listener is not left waiting, and later
// tag writes must not wake it again.
void TestFolderTagDaos::tagsForNoChats()
{
    auto none = m_tags->watchTagsForChats({});
    QSignalSpy changed(none.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(none->value().isEmpty());

    insertChats();
    wait(m_tags->createTag(std::nullopt, QStringLiteral("Drama")));
    // Tag 1 is the one just created, being the first in this file.
    wait(m_tags->updateTagsForChat(1, { 1 }, {}));
    DaoTest::settle(*m_db);
    QCOMPARE(changed.count(), 1);
}

// Deleting a tag takes its assignments with it and leaves the chats' other tags: chat 2 loses
// "one" but keeps "two".
void TestFolderTagDaos::deletingATagRemovesItsAssignments()
{
    insertChats();
    const qint64 one = wait(m_tags->createTag(std::nullopt, QStringLiteral("one")));
    const qint64 two = wait(m_tags->createTag(0xFF000000, QStringLiteral("two")));
    assign({ { 1, one }, { 2, one }, { 2, two } });
    QCOMPARE(wait(m_tags->getAllTagIds()), (QSet<qint64> { one, two }));

    // The result counts deleted tags, not assignments: it is 1 although two assignments disappear
    // as well.
    QCOMPARE(wait(m_tags->deleteTag(one)), 1);
    QCOMPARE(wait(m_tags->getAllTagIds()), QSet<qint64> { two });
    QCOMPARE(assignments(), (QList<Pair> { { 2, two } }));
    // Deleting an id that is already gone is not an error; it reports 0.
    QCOMPARE(wait(m_tags->deleteTag(one)), 0);
}

// Supplies main() with a QCoreApplication, so the test runs without a display while signals and
// timers still work.
QTEST_GUILESS_MAIN(TestFolderTagDaos)
#include "tst_foldertagdaos.moc"
