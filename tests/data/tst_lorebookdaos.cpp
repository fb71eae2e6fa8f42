/*
 * Exercises the lorebook DAO and the active entry DAO against a real database file. Before each
 * test row init() opens a new file and seed() fills it, so a row may delete or change anything
 * without touching the next one. The tests call the DAO methods, block on the result with wait(),
 * and then read the tables back through count(), activePairs() or the DAO itself. Expected values
 * are literal ids such as lorebook 4 or chat 3, which hold only as long as seed() inserts its rows
 * in the present order.
 */
#include "core/errors/databaseexception.h"
#include "core/errors/stateerror.h"
#include "core/utils/blockingwait.h"
#include "daotesthelpers.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "data/database/tables/activelorebookentriestable.h"
#include "data/database/tables/chatlorebooklinkstable.h"
#include "data/database/tables/lorebookentriestable.h"
#include "data/database/tables/lorebookstable.h"
#include "data/database/tables/tablewriter.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using BlockingWait::wait;

namespace {

// A (chat, lorebook entry) pair of an active row.
using Pair = std::pair<qint64, qint64>;

// Sorts the ids, so a comparison checks which rows came back and says nothing about the order the
// query returned them in.
template <typename Row> QList<qint64> idsOf(const QList<Row>& rows)
{
    QList<qint64> ids;
    for (const Row& row : rows)
        ids << row.id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

qint64 insertLorebook(Connection& c, const QString& name, bool isGlobal = false,
    std::optional<qint64> characterId = std::nullopt)
{
    auto book = db::LorebooksCompanion::insert(name);
    book.isGlobal = isGlobal;
    book.characterId = characterId;
    return TableWriter::insert(c, QStringLiteral("lorebooks"), book);
}

qint64 insertEntry(Connection& c, qint64 lorebookId, const QString& content)
{
    return TableWriter::insert(c, QStringLiteral("lorebook_entries"),
        db::LorebookEntriesCompanion::insert(lorebookId, QStringLiteral("[\"key\"]"), content));
}

// Returns the id of the new active row. The 0 is the message index of the activation. ttlTurn()
// counts on the default of 4 when it checks that the rows of chats 1 and 2 have not aged.
qint64 activate(Connection& c, qint64 chatId, qint64 entryId, qint64 ttl = 4)
{
    return TableWriter::insert(c, QStringLiteral("active_lorebook_entries"),
        db::ActiveLorebookEntriesCompanion::insert(chatId, entryId, 0, ttl));
}

} // namespace

class TestLorebookDaos : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lookups_data();
    void lookups();
    void linkingTwiceKeepsOneLink();
    void deleteCascades_data();
    void deleteCascades();
    void updateKeepsColumnsItLeavesOut();
    void ttlTurn_data();
    void ttlTurn();
    void clearing_data();
    void clearing();
    void activeEntryLookupAndRefresh();
    void watchedQueriesFollowTheirTables_data();
    void watchedQueriesFollowTheirTables();

private:
    // Characters Aria (1) and Bram (2); chats 1 and 2 of Aria, chat 3 of Bram.
    // Lorebooks: 1 "Linked", 2 "Global" (global), 3 "Aria's" (Aria's), 4 "Shared".
    // Entries: 1 and 2 in lorebook 1, 3 in lorebook 4, 4 in lorebook 2.
    // Links: chat 1 to lorebooks 1 and 4, chat 2 to lorebook 4.
    // Active rows: entries 1 and 3 in chats 1 and 2.
    void seed();
    qint64 count(const QString& table, const QString& where = {});
    QList<Pair> activePairs();

    QTemporaryDir m_dir;
    // Numbers the database files, so that every init() gets a path not used before in m_dir.
    int m_files = 0;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<LorebooksDao> m_lorebooks;
    std::unique_ptr<ActiveLorebookEntriesDao> m_active;
};

void TestLorebookDaos::init()
{
    m_db = std::make_unique<AppDatabase>(
        m_dir.filePath(QStringLiteral("lorebooks-%1.db").arg(++m_files)));
    m_lorebooks = std::make_unique<LorebooksDao>(*m_db);
    m_active = std::make_unique<ActiveLorebookEntriesDao>(*m_db);
    seed();
}

void TestLorebookDaos::cleanup()
{
    // Reverse order of init(): both DAOs were constructed from *m_db and must be gone before it.
    m_active.reset();
    m_lorebooks.reset();
    m_db.reset();
}

// Parents are inserted before the rows that refer to them, because the database enforces foreign
// keys, and in a new file the ids of each table count up from 1 in insertion order. Moving or
// adding an insert here shifts the literal ids used by the tests.
void TestLorebookDaos::seed()
{
    TestDatabase::runNow(*m_db, [](Connection& c) {
        const qint64 aria = DaoTest::insertCharacter(c, QStringLiteral("Aria"));
        const qint64 bram = DaoTest::insertCharacter(c, QStringLiteral("Bram"));
        const qint64 chat1 = DaoTest::insertChat(c, aria);
        const qint64 chat2 = DaoTest::insertChat(c, aria);
        // Chat 3 gets no links and no active rows, so ttlTurn() and activeEntryLookupAndRefresh()
        // can use it as an empty chat.
        DaoTest::insertChat(c, bram);
        const qint64 linked = insertLorebook(c, QStringLiteral("Linked"));
        const qint64 global = insertLorebook(c, QStringLiteral("Global"), true);
        insertLorebook(c, QStringLiteral("Aria's"), false, aria);
        const qint64 shared = insertLorebook(c, QStringLiteral("Shared"));
        const qint64 entry1 = insertEntry(c, linked, QStringLiteral("one"));
        insertEntry(c, linked, QStringLiteral("two"));
        const qint64 entry3 = insertEntry(c, shared, QStringLiteral("three"));
        insertEntry(c, global, QStringLiteral("four"));
        LorebooksDao::linkLorebookToChat(c, chat1, linked);
        LorebooksDao::linkLorebookToChat(c, chat1, shared);
        LorebooksDao::linkLorebookToChat(c, chat2, shared);
        // Entry 1 becomes active in chat 2 although its lorebook 1 is linked to chat 1 only. That
        // gives clearing() a row of the same lorebook in another chat that has to survive.
        for (const qint64 chat : { chat1, chat2 }) {
            activate(c, chat, entry1);
            activate(c, chat, entry3);
        }
    });
}

qint64 TestLorebookDaos::count(const QString& table, const QString& where)
{
    return TestDatabase::runNow(
        *m_db, [table, where](Connection& c) { return TestDatabase::count(c, table, where); });
}

// Sorted by chat, then entry, so the result can be compared directly with a literal list; expected
// lists have to be written in that order.
QList<Pair> TestLorebookDaos::activePairs()
{
    return TestDatabase::runNow(*m_db, [](Connection& c) {
        QList<Pair> pairs;
        Statement statement = c.prepare(QStringLiteral(
            "SELECT chat_id, lorebook_entry_id FROM active_lorebook_entries ORDER BY 1, 2"));
        while (statement.step())
            pairs << Pair { statement.int64(0), statement.int64(1) };
        return pairs;
    });
}

void TestLorebookDaos::lookups_data()
{
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QList<qint64>>("lorebooks");
    QTest::newRow("global") << "global" << 0LL << QList<qint64> { 2 };
    QTest::newRow("Aria's") << "character" << 1LL << QList<qint64> { 3 };
    QTest::newRow("Bram's") << "character" << 2LL << QList<qint64> {};
    // Only links count: not the global lorebook, not the character's own.
    QTest::newRow("chat 1") << "chat" << 1LL << QList<qint64> { 1, 4 };
    QTest::newRow("chat 2") << "chat" << 2LL << QList<qint64> { 4 };
    QTest::newRow("chat 3") << "chat" << 3LL << QList<qint64> {};
    QTest::newRow("all") << "all" << 0LL << QList<qint64> { 1, 2, 3, 4 };
}

void TestLorebookDaos::lookups()
{
    QFETCH(QString, lookup);
    QFETCH(qint64, id);
    QFETCH(QList<qint64>, lorebooks);

    QList<db::Lorebook> found;
    // A lookup name not matched here falls through to getAllLorebooks(), so a misspelt name in the
    // table would run that query.
    if (lookup == u"global")
        found = wait(m_lorebooks->getGlobalLorebooks());
    else if (lookup == u"character")
        found = wait(m_lorebooks->getLorebooksForCharacter(id));
    else if (lookup == u"chat")
        found = wait(m_lorebooks->getLorebooksForChat(id));
    else
        found = wait(m_lorebooks->getAllLorebooks());
    QCOMPARE(idsOf(found), lorebooks);
}

void TestLorebookDaos::linkingTwiceKeepsOneLink()
{
    // seed() has already linked chat 1 to lorebook 1, so this is the second link. The count stays
    // 2, for lorebooks 1 and 4.
    wait(m_lorebooks->linkLorebookToChat(1, 1));
    QCOMPARE(count(QStringLiteral("chat_lorebook_links"), QStringLiteral("chat_id = 1")), 2LL);

    // The result is the number of links removed: 1 the first time, 0 once the link is gone.
    QCOMPARE(wait(m_lorebooks->unlinkLorebookFromChat(1, 1)), 1);
    QCOMPARE(wait(m_lorebooks->unlinkLorebookFromChat(1, 1)), 0);
    QCOMPARE(idsOf(wait(m_lorebooks->getLorebooksForChat(1))), QList<qint64> { 4 });
    // Unlinking leaves the active rows to the caller.
    QCOMPARE(count(QStringLiteral("active_lorebook_entries"), QStringLiteral("chat_id = 1")), 2LL);

    // Repeating a link is accepted, but a link to a missing chat or lorebook has to fail and not
    // be dropped silently.
    QVERIFY_THROWS_EXCEPTION(DatabaseException, wait(m_lorebooks->linkLorebookToChat(99, 1)));
    QVERIFY_THROWS_EXCEPTION(DatabaseException, wait(m_lorebooks->linkLorebookToChat(1, 99)));
}

void TestLorebookDaos::deleteCascades_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<qint64>("lorebooksLeft");
    QTest::addColumn<qint64>("entriesLeft");
    QTest::addColumn<qint64>("linksLeft");
    QTest::addColumn<QList<Pair>>("activeLeft");

    // Lorebook 1 takes its entries 1 and 2 along, so 4 entries become 2, and its one link, so 3
    // links become 2. Entry 1 was active in both chats, which leaves the two rows of entry 3.
    QTest::newRow("lorebook 1") << "lorebook 1" << 3LL << 2LL << 2LL
                                << QList<Pair> { { 1, 3 }, { 2, 3 } };
    // Lorebook 4 owns one entry but two links: 4 - 1 = 3 entries and 3 - 2 = 1 link remain.
    QTest::newRow("lorebook 4") << "lorebook 4" << 3LL << 3LL << 1LL
                                << QList<Pair> { { 1, 1 }, { 2, 1 } };
    QTest::newRow("entry 1") << "entry 1" << 4LL << 3LL << 3LL
                             << QList<Pair> { { 1, 3 }, { 2, 3 } };
    QTest::newRow("entry 2, not active")
        << "entry 2" << 4LL << 3LL << 3LL << QList<Pair> { { 1, 1 }, { 1, 3 }, { 2, 1 }, { 2, 3 } };
}

void TestLorebookDaos::deleteCascades()
{
    QFETCH(QString, deleted);
    QFETCH(qint64, lorebooksLeft);
    QFETCH(qint64, entriesLeft);
    QFETCH(qint64, linksLeft);
    QFETCH(QList<Pair>, activeLeft);

    const qint64 id = deleted.section(QLatin1Char(' '), 1).toLongLong();
    const int removed = deleted.startsWith(u"lorebook") ? wait(m_lorebooks->deleteLorebook(id))
                                                        : wait(m_lorebooks->deleteEntry(id));
    // Only the row named by the id is counted, not the rows that go with it: lorebook 1 also loses
    // two entries, yet the result is 1.
    QCOMPARE(removed, 1);

    QCOMPARE(count(QStringLiteral("lorebooks")), lorebooksLeft);
    QCOMPARE(count(QStringLiteral("lorebook_entries")), entriesLeft);
    QCOMPARE(count(QStringLiteral("chat_lorebook_links")), linksLeft);
    QCOMPARE(activePairs(), activeLeft);
}

// Writes marker values straight into the columns, updates through companions that leave those
// columns unset, and checks that the markers are still there. An update that filled the gaps with
// defaults would overwrite them.
void TestLorebookDaos::updateKeepsColumnsItLeavesOut()
{
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);
    TestDatabase::runNow(*m_db, [longAgo](Connection& c) {
        c.execute(
            QStringLiteral("UPDATE lorebooks SET created_at = ?, scan_depth = 7"), { longAgo });
        c.execute(QStringLiteral("UPDATE lorebook_entries SET created_at = ?, priority = 3"),
            { longAgo });
    });

    auto book = db::LorebooksCompanion::insert(QStringLiteral("Renamed"));
    book.id = 1;
    book.ttl = 9;
    QVERIFY(wait(m_lorebooks->updateLorebook(book)));
    const QList<db::Lorebook> books = wait(m_lorebooks->getAllLorebooks());
    const auto stored = std::find_if(
        books.cbegin(), books.cend(), [](const db::Lorebook& b) { return b.id == 1; });
    QVERIFY(stored != books.cend());
    QCOMPARE(stored->name, QStringLiteral("Renamed"));
    QCOMPARE(stored->ttl, 9);
    QCOMPARE(stored->scanDepth, 7);
    QCOMPARE(stored->createdAt, longAgo);

    auto entry = db::LorebookEntriesCompanion::insert(1, QStringLiteral("[\"new\"]"), "changed");
    entry.id = 1;
    QVERIFY(wait(m_lorebooks->updateEntry(entry)));
    const QList<db::LorebookEntry> entries = wait(m_lorebooks->getEntriesForLorebook(1));
    QCOMPARE(idsOf(entries), (QList<qint64> { 1, 2 }));
    // The ids were just found to be 1 and 2, so entry 1 is either the first or the last.
    const db::LorebookEntry& first = entries.first().id == 1 ? entries.first() : entries.last();
    QCOMPARE(first.content, QStringLiteral("changed"));
    QCOMPARE(first.keys, QStringLiteral("[\"new\"]"));
    QCOMPARE(first.priority, 3);
    QCOMPARE(first.createdAt, longAgo);

    entry.id = 99;
    QVERIFY(!wait(m_lorebooks->updateEntry(entry)));
}

void TestLorebookDaos::ttlTurn_data()
{
    // Survivors are the remaining values after the turn, in ascending order, not row ids.
    QTest::addColumn<QList<qint64>>("ttls");
    QTest::addColumn<QList<qint64>>("survivors");
    // The row at 1 drops to 0 and is removed, the row at 2 drops to 1 and stays.
    QTest::newRow("1 runs out, 2 goes on") << QList<qint64> { 1, 2 } << QList<qint64> { 1 };
    QTest::newRow("already at 0") << QList<qint64> { 0 } << QList<qint64> {};
    QTest::newRow("below 0") << QList<qint64> { -3 } << QList<qint64> {};
    QTest::newRow("all go on") << QList<qint64> { 5, 3 } << QList<qint64> { 2, 4 };
    QTest::newRow("nothing active") << QList<qint64> {} << QList<qint64> {};
}

void TestLorebookDaos::ttlTurn()
{
    QFETCH(QList<qint64>, ttls);
    QFETCH(QList<qint64>, survivors);
    // Chat 3 holds the rows under test; chats 1 and 2 (ttl 4 each) must not age.
    TestDatabase::runNow(*m_db, [ttls](Connection& c) {
        for (const qint64 ttl : ttls)
            activate(c, 3, 4, ttl);
    });

    // The order matters: removing first would miss the row at 1, which would then stay behind at
    // 0.
    wait(m_active->decrementAllTtl(3));
    const int removed = wait(m_active->removeExpired(3));

    QCOMPARE(removed, ttls.size() - survivors.size());
    QList<qint64> left;
    for (const db::ActiveLorebookEntry& row : wait(m_active->getActiveEntriesForChat(3)))
        left << row.remainingTtl;
    std::sort(left.begin(), left.end());
    QCOMPARE(left, survivors);
    // Two entries active in two chats make 4 rows, all still at 4 if the turn kept to chat 3.
    QCOMPARE(count(QStringLiteral("active_lorebook_entries"),
                 QStringLiteral("chat_id <> 3 AND remaining_ttl = 4")),
        4LL);
}

void TestLorebookDaos::clearing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<Pair>>("left");
    // Only the pair (1, 1) goes: entry 3 belongs to lorebook 4, and the row of entry 1 in chat 2
    // lies outside chat 1.
    QTest::newRow("lorebook 1 in chat 1")
        << "lorebook in chat" << QList<Pair> { { 1, 3 }, { 2, 1 }, { 2, 3 } };
    QTest::newRow("chat 1") << "chat" << QList<Pair> { { 2, 1 }, { 2, 3 } };
    QTest::newRow("entry 1") << "entry" << QList<Pair> { { 1, 3 }, { 2, 3 } };
}

void TestLorebookDaos::clearing()
{
    QFETCH(QString, operation);
    QFETCH(QList<Pair>, left);

    if (operation == u"lorebook in chat")
        wait(m_active->clearForLorebookInChat(1, 1));
    else if (operation == u"chat")
        QCOMPARE(wait(m_active->clearForChat(1)), 2);
    else
        QCOMPARE(wait(m_active->clearForEntry(1)), 2);

    QCOMPARE(activePairs(), left);
}

void TestLorebookDaos::activeEntryLookupAndRefresh()
{
    QCOMPARE(wait(m_active->getActiveEntry(3, 1)), std::nullopt);

    const std::optional<db::ActiveLorebookEntry> found = wait(m_active->getActiveEntry(1, 3));
    QVERIFY(found);
    QCOMPARE(found->chatId, 1);
    QCOMPARE(found->lorebookEntryId, 3);

    auto row = db::ActiveLorebookEntriesCompanion::insert(3, 1, 12, 2);
    const qint64 id = wait(m_active->insertActiveEntry(row));
    const db::ActiveLorebookEntry inserted = *wait(m_active->getActiveEntry(3, 1));
    QCOMPARE(inserted.id, id);
    QCOMPARE(inserted.activatedAtMessageIndex, 12);
    // The companion does not set the activation time, so the insert has to supply it.
    QVERIFY(inserted.activatedAt.isValid());

    // Only the time to live changes.
    QCOMPARE(wait(m_active->refreshTtl(id, 6)), 1);
    // Changes one field in a copy of the row as read before and compares whole rows, so a refresh
    // that touched another column would show up.
    db::ActiveLorebookEntry refreshed = inserted;
    refreshed.remainingTtl = 6;
    QCOMPARE(*wait(m_active->getActiveEntry(3, 1)), refreshed);
    QCOMPARE(wait(m_active->refreshTtl(999, 6)), 0);

    // The insert accepts a second row for the same pair; the lookup expects at most one and throws
    // instead of picking one.
    wait(m_active->insertActiveEntry(row));
    QVERIFY_THROWS_EXCEPTION(StateError, wait(m_active->getActiveEntry(3, 1)));
}

void TestLorebookDaos::watchedQueriesFollowTheirTables_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("unrelatedWrite");
    QTest::addColumn<QString>("relatedWrite");
    QTest::newRow("all lorebooks") << "all lorebooks"
                                   << "entry in lorebook 1"
                                   << "new lorebook";
    // The unrelated write hits the watched table but another lorebook's rows, so a signal for each
    // write to the table would fail here.
    QTest::newRow("entries of lorebook 1, other lorebook's entry written")
        << "entries of lorebook 1"
        << "entry in lorebook 4"
        << "entry in lorebook 1";
    QTest::newRow("entries of lorebook 1, lorebook written") << "entries of lorebook 1"
                                                             << "new lorebook"
                                                             << "delete entry 2";
}

void TestLorebookDaos::watchedQueriesFollowTheirTables()
{
    QFETCH(QString, query);
    QFETCH(QString, unrelatedWrite);
    QFETCH(QString, relatedWrite);

    std::unique_ptr<LiveQueryBase> watched;
    if (query == u"all lorebooks")
        watched = m_lorebooks->watchAllLorebooks();
    else
        watched = m_lorebooks->watchEntriesForLorebook(1);
    QSignalSpy changed(watched.get(), &LiveQueryBase::changed);
    // Waits for the signal of the first result, so the later counts start from a known 1.
    QTRY_COMPARE(changed.count(), 1);

    // For an entry the last character of the text picks the lorebook: "entry in lorebook 1" writes
    // to 1, and any other ending to 4.
    const auto write = [this](const QString& what) {
        if (what == u"new lorebook")
            wait(m_lorebooks->insertLorebook(db::LorebooksCompanion::insert("New")));
        else if (what == u"delete entry 2")
            wait(m_lorebooks->deleteEntry(2));
        else
            wait(m_lorebooks->insertEntry(db::LorebookEntriesCompanion::insert(
                what.endsWith(u'1') ? 1 : 4, QStringLiteral("[]"), QStringLiteral("new"))));
    };
    // An unwanted signal could arrive late, so settle() runs before the count is compared; the
    // plain QCOMPARE does not wait.
    write(unrelatedWrite);
    DaoTest::settle(*m_db);
    QCOMPARE(changed.count(), 1);

    write(relatedWrite);
    QTRY_COMPARE(changed.count(), 2);
}

// The guiless main gives a QCoreApplication, whose event loop the signal spy test needs. The moc
// include is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLorebookDaos)
#include "tst_lorebookdaos.moc"
