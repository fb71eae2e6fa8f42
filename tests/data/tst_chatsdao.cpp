/*
 * Tests the data access objects for chats and chat summaries against real database files. Each
 * test has two ways into its file: a direct connection that plants rows and reads raw columns, and
 * an AppDatabase behind the DAOs, whose calls are waited for. Static DAO overloads that take a
 * connection run straight on the direct one. Live queries deliver later, so the tests retry until
 * a value or signal arrives. Table-driven tests pass whole calls as std::function columns, so one
 * body checks several methods.
 */
#include "chatstorefixture.h"
#include "core/errors/databaseexception.h"
#include "core/errors/stateerror.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/transaction.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using BlockingWait::wait;
using namespace ChatStoreFixture;

namespace {

using SummaryWrite = std::function<int(Connection&, qint64 chatId)>;
using BulkCall = std::function<int(ChatsDao&)>;

// Placeholders in the filter table, resolved to the real ids once the rows exist.
constexpr qint64 allChats = 0;
// Real ids start at 1 in these tables, so neither 0 nor -1 can be taken for a folder.
constexpr qint64 unfiled = -1;

// Keeps the order of the list, so comparing titles checks the sorting as well as the selection.
QStringList titles(const QList<db::Chat>& chats)
{
    QStringList result;
    for (const db::Chat& chat : chats)
        result << chat.title;
    return result;
}

// The table must have a chat_id column. message_alternatives has none and is counted through its
// messages instead.
qint64 rowsOf(Connection& c, const char* table, qint64 chatId)
{
    return TestDatabase::count(
        c, QString::fromLatin1(table), QStringLiteral("chat_id = %1").arg(chatId));
}

} // namespace

// Lets these types travel through QTest's data columns. The macro has to stand outside any
// namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(SummaryWrite)
Q_DECLARE_METATYPE(BulkCall)
Q_DECLARE_METATYPE(ChatSortMode)

class TestChatsDao : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingChat();
    void insertTakesDefaults();
    void updateKeepsAbsentColumns();
    void deleteCascades_data();
    void deleteCascades();

    void bulkMove();
    void emptyBulkRunsNothing_data();
    void emptyBulkRunsNothing();
    void bulkOverManyChats();

    void filter_data();
    void filter();
    void sortModes_data();
    void sortModes();

    void watchedQueries_data();
    void watchedQueries();

    void upsertSummary();
    void ensureSummaryRowKeepsAnExistingRow();
    void summaryWrites_data();
    void summaryWrites();
    void watchSummaryStartsWithNone();

private:
    Connection& c() { return *m_side; }
    // A chat with a row in every table that hangs off a chat.
    qint64 chatWithEverything(const QString& title);

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<Connection> m_side;
    // The DAOs below are built on this object, so it is created before them and destroyed after
    // them.
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<ChatsDao> m_chats;
    std::unique_ptr<ChatSummariesDao> m_summaries;
    qint64 m_character = 0;
    qint64 m_chat = 0; // "Chat", with a summary row
};

// Every test starts with one character, one chat and that chat's summary. In a new file the chat
// gets id 1, and deleteCascades() counts on the next one being 2.
void TestChatsDao::init()
{
    const QString path = m_dir.filePath(QStringLiteral("chats-%1.db").arg(++m_files));
    // Opened before the AppDatabase, so the schema is already in place when the rows are planted
    // and when the worker first opens the file.
    m_side = TestDatabase::open(path);
    inTransaction(c(), [this] { // one sync, not one per row
        m_character = addCharacter(c());
        m_chat = addChat(c(), m_character);
        c().execute(QStringLiteral("INSERT INTO chat_summaries (chat_id, content, enabled, "
                                   "created_at, updated_at) VALUES (?, 'summary', 1, ?, ?)"),
            { m_chat, stamp(0), stamp(0) });
    });
    m_db = std::make_unique<AppDatabase>(path);
    m_chats = std::make_unique<ChatsDao>(*m_db);
    m_summaries = std::make_unique<ChatSummariesDao>(*m_db);
}

// Takes things down in the reverse order of init(): DAOs first, then the database they use, then
// the direct connection.
void TestChatsDao::cleanup()
{
    m_summaries.reset();
    m_chats.reset();
    m_db.reset();
    m_side.reset();
}

// Puts exactly one row for the chat in each dependent table, which is what lets deleteCascades()
// expect 1 or 0 everywhere. The alternative hangs off the message rather than the chat, so it goes
// only through a second cascade step.
qint64 TestChatsDao::chatWithEverything(const QString& title)
{
    const qint64 chat = addChat(c(), m_character, title);
    const qint64 message = addMessage(c(), chat, QStringLiteral("assistant"), title, 0, stamp(1));
    addAlternative(c(), message, 0, title);
    tagChat(c(), chat, addTag(c(), title));
    const qint64 book = addLorebook(c(), title);
    linkLorebook(c(), chat, book);
    addActiveEntry(c(), chat, book);
    c().execute(QStringLiteral("INSERT INTO chat_summaries (chat_id, created_at, updated_at) "
                               "VALUES (?, ?, ?)"),
        { chat, stamp(0), stamp(0) });
    return chat;
}

// A chat that does not exist is an error, not an empty result. A single read throws, while a live
// query reports through its failed signal when its chat disappears.
void TestChatsDao::missingChat()
{
    QVERIFY_THROWS_EXCEPTION(StateError, wait(m_chats->getChatById(999)));

    const auto watched = m_chats->watchChatById(m_chat);
    QSignalSpy changed(watched.get(), &LiveQueryBase::changed);
    QSignalSpy failed(watched.get(), &LiveQueryBase::failed);
    // Waits for the first value before deleting; otherwise the query might run for the first time
    // when the chat is already gone.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(watched->value().id, m_chat);

    QCOMPARE(wait(m_chats->deleteChat(m_chat)), 1);
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().startsWith(QLatin1String("Bad state: ")));
}

void TestChatsDao::insertTakesDefaults()
{
    // Timestamps are compared as text here and below, which gives the order in time only because
    // they share one format.
    const QString before = Timestamp::now();
    const qint64 id = wait(m_chats->insertChat(db::ChatsCompanion::insert(m_character)));
    const db::Chat chat = wait(m_chats->getChatById(id));
    QCOMPARE(chat.title, QStringLiteral("New Chat"));
    QCOMPARE(chat.messageCount, qint64(0));
    QCOMPARE(chat.lastMessageAt, std::nullopt);
    QCOMPARE(chat.folderId, std::nullopt);
    // Read as raw text because the ending matters. SQLite's CURRENT_TIMESTAMP gives "YYYY-MM-DD
    // HH:MM:SS" without a Z, so the Z shows that the DAO writes the stamp itself and does not
    // leave it to such a default.
    const QString createdAt
        = column(c(), QStringLiteral("chats"), QStringLiteral("created_at"), id).toString();
    QVERIFY2(createdAt >= before && createdAt.endsWith(QLatin1Char('Z')), qPrintable(createdAt));
}

void TestChatsDao::updateKeepsAbsentColumns()
{
    const qint64 folder = addFolder(c(), QStringLiteral("Folder"));
    // Planted values that differ from the defaults: if the update rewrote the whole row, these
    // columns would fall back and the checks below would fail.
    c().execute(QStringLiteral("UPDATE chats SET created_at = ?, last_message_at = ?, "
                               "message_count = 5 WHERE id = ?"),
        { stamp(2), stamp(30), m_chat });

    // created_at, last_message_at and message_count are never assigned on this object, so the
    // update must leave them alone.
    auto edit = db::ChatsCompanion::insert(m_character);
    edit.id = m_chat;
    edit.title = QStringLiteral("Renamed");
    edit.folderId = std::optional<qint64>(folder);
    edit.personaId = std::optional<qint64>();
    QVERIFY(wait(m_chats->updateChat(edit)));

    const db::Chat chat = wait(m_chats->getChatById(m_chat));
    QCOMPARE(chat.title, QStringLiteral("Renamed"));
    QCOMPARE(chat.folderId, folder);
    QCOMPARE(Timestamp::encode(chat.createdAt), stamp(2));
    QCOMPARE(Timestamp::encode(*chat.lastMessageAt), stamp(30));
    QCOMPARE(chat.messageCount, qint64(5));

    // An unknown id and no id are different cases: the first changes no row and returns false, the
    // second throws because there is nothing to look for.
    edit.id = 999;
    QVERIFY(!wait(m_chats->updateChat(edit)));
    QVERIFY_THROWS_EXCEPTION(
        StateError, wait(m_chats->updateChat(db::ChatsCompanion::insert(m_character))));
}

// The ids are literals because the table is built before the test body adds its chats. Chat 1
// comes from init(), so the first one added in the body is 2.
void TestChatsDao::deleteCascades_data()
{
    QTest::addColumn<BulkCall>("remove");
    QTest::addColumn<int>("firstChat"); // the id the call deletes; the second chat survives
    QTest::newRow("deleteChat") << BulkCall([](ChatsDao& dao) { return wait(dao.deleteChat(2)); })
                                << 2;
    // 999 does not exist: it must neither fail the call nor be counted, so the result is still 1.
    QTest::newRow("bulkDelete") << BulkCall([](ChatsDao& dao) {
        return wait(dao.bulkDelete({ 2, 999 }));
    }) << 2;
}

void TestChatsDao::deleteCascades()
{
    QFETCH(BulkCall, remove);
    QFETCH(int, firstChat);
    // Guards the literal id in the data table; if the numbering shifted, the call would delete the
    // wrong chat.
    QCOMPARE(chatWithEverything(QStringLiteral("gone")), firstChat);
    const qint64 kept = chatWithEverything(QStringLiteral("kept"));

    // The count covers chats only, not the rows removed along with them.
    QCOMPARE(remove(*m_chats), 1);

    for (const qint64 chat : { qint64(firstChat), kept }) {
        const qint64 expected = chat == kept ? 1 : 0;
        QCOMPARE(
            TestDatabase::count(c(), QStringLiteral("chats"), QStringLiteral("id = %1").arg(chat)),
            expected);
        for (const char* table : { "messages", "chat_tag_assignments", "chat_lorebook_links",
                 "active_lorebook_entries", "chat_summaries" })
            QCOMPARE(rowsOf(c(), table, chat), expected);
        QCOMPARE(TestDatabase::count(c(), QStringLiteral("message_alternatives"),
                     QStringLiteral("message_id IN (SELECT id FROM messages WHERE chat_id = %1)")
                         .arg(chat)),
            expected);
    }
    // The subquery above finds nothing once the messages are gone, so it would give 0 even if an
    // alternative had been left behind. Counting the whole table catches that: only the kept
    // chat's one may remain.
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("message_alternatives")), qint64(1));
}

// Moves two of three chats into a folder, then one of them out again. The third shows that chats
// not named in the call keep their updated_at.
void TestChatsDao::bulkMove()
{
    const qint64 folder = addFolder(c(), QStringLiteral("Folder"));
    const qint64 second = addChat(c(), m_character);
    const qint64 untouched = addChat(c(), m_character);

    // The times taken before and after the call bracket the stamp it writes.
    const QString before = Timestamp::now();
    QCOMPARE(wait(m_chats->bulkMoveToFolder({ m_chat, second }, folder)), 2);
    const QString after = Timestamp::now();
    for (const qint64 chat : { m_chat, second }) {
        QCOMPARE(wait(m_chats->getChatById(chat)).folderId, folder);
        const QString updatedAt
            = column(c(), QStringLiteral("chats"), QStringLiteral("updated_at"), chat).toString();
        QVERIFY2(updatedAt >= before && updatedAt <= after, qPrintable(updatedAt));
    }
    QCOMPARE(column(c(), QStringLiteral("chats"), QStringLiteral("updated_at"), untouched),
        QVariant(stamp(0)));

    // No folder is a valid target and clears folder_id, for the named chat only.
    QCOMPARE(wait(m_chats->bulkMoveToFolder({ second }, std::nullopt)), 1);
    QCOMPARE(wait(m_chats->getChatById(second)).folderId, std::nullopt);
    QCOMPARE(wait(m_chats->getChatById(m_chat)).folderId, folder);
}

void TestChatsDao::emptyBulkRunsNothing_data()
{
    QTest::addColumn<BulkCall>("call");
    QTest::newRow("bulkMoveToFolder")
        << BulkCall([](ChatsDao& dao) { return wait(dao.bulkMoveToFolder({}, 1)); });
    QTest::newRow("bulkDelete") << BulkCall([](ChatsDao& dao) { return wait(dao.bulkDelete({})); });
}

void TestChatsDao::emptyBulkRunsNothing()
{
    QFETCH(BulkCall, call);
    // A closed database fails every job it is handed, so 0 here means none was handed over.
    m_db->close();
    QCOMPARE(call(*m_chats), 0);
}

void TestChatsDao::bulkOverManyChats()
{
    // More ids than one statement takes.
    QList<qint64> ids { m_chat };
    // One transaction for all inserts, since committing 1200 rows one by one would be slow. It is
    // also finished before the DAO writes through its own connection.
    inTransaction(c(), [&] {
        for (int i = 0; i < 1200; ++i)
            ids << addChat(c(), m_character);
    });
    const qint64 folder = addFolder(c(), QStringLiteral("Folder"));
    // 1 chat from init() plus 1200 added here. The result must be the total over all statements,
    // not the count of the last one.
    QCOMPARE(wait(m_chats->bulkMoveToFolder(ids, folder)), 1201);
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chats"), QStringLiteral("folder_id IS NULL")),
        qint64(0));
    QCOMPARE(wait(m_chats->bulkDelete(ids)), 1201);
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chats")), qint64(0));
}

// Folder and tag numbers stand for the rows that filter() creates. Several tags mean that a chat
// must carry them all, and a folder covers only the chats directly in it.
void TestChatsDao::filter_data()
{
    QTest::addColumn<qint64>("folder"); // allChats, unfiled, or 1 / 2 for the folders below
    QTest::addColumn<QList<qint64>>("tags"); // 1 to 4: the tags below
    QTest::addColumn<QStringList>("expected");

    // A: folder 1, tags 3 4 - B: folder 1, tag 3 - C: folder 2 (inside 1), tags 3 4
    // D: no folder, tag 4 - E: no folder, no tags - "Chat": no folder, no tags
    QTest::newRow("all") << allChats << QList<qint64> {}
                         << QStringList { "A", "B", "C", "Chat", "D", "E" };
    QTest::newRow("unfiled") << unfiled << QList<qint64> {} << QStringList { "Chat", "D", "E" };
    QTest::newRow("folder without its sub-folder")
        << qint64(1) << QList<qint64> {} << QStringList { "A", "B" };
    QTest::newRow("sub-folder") << qint64(2) << QList<qint64> {} << QStringList { "C" };
    QTest::newRow("one tag") << allChats << QList<qint64> { 3 } << QStringList { "A", "B", "C" };
    // A repeated tag counts once. A query that compared the number of matching tags with the
    // length of the list would want 2, find 1 for each chat and return nothing.
    QTest::newRow("repeated tag") << allChats << QList<qint64> { 3, 3 }
                                  << QStringList { "A", "B", "C" };
    // B lacks tag 4 and D lacks tag 3, so only A and C pass.
    QTest::newRow("every tag required")
        << allChats << QList<qint64> { 3, 4 } << QStringList { "A", "C" };
    QTest::newRow("every tag required, repeated")
        << allChats << QList<qint64> { 4, 3, 4 } << QStringList { "A", "C" };
    QTest::newRow("folder and tags") << qint64(1) << QList<qint64> { 3, 4 } << QStringList { "A" };
    QTest::newRow("unfiled and tag") << unfiled << QList<qint64> { 4 } << QStringList { "D" };
    // The tag exists but no chat carries it, so the result is an empty list.
    QTest::newRow("unused tag") << allChats << QList<qint64> { 2 } << QStringList {};
}

void TestChatsDao::filter()
{
    QFETCH(qint64, folder);
    QFETCH(QList<qint64>, tags);
    QFETCH(QStringList, expected);

    const qint64 folders[] = { 0, addFolder(c(), QStringLiteral("One")), 0 };
    const qint64 subFolder = addFolder(c(), QStringLiteral("Two"), folders[1]);
    // Slot 0 is left at zero so that the tag numbers from the data table can serve as indexes.
    qint64 tagIds[5] = {};
    for (int i = 1; i <= 4; ++i)
        tagIds[i] = addTag(c(), QStringLiteral("tag %1").arg(i));
    const auto chat = [&](const char* title, std::optional<qint64> in, QList<int> withTags) {
        const qint64 id = addChat(c(), m_character, QString::fromLatin1(title), in);
        for (const int tag : withTags)
            tagChat(c(), id, tagIds[tag]);
    };
    chat("A", folders[1], { 3, 4 });
    chat("B", folders[1], { 3 });
    chat("C", subFolder, { 3, 4 });
    chat("D", std::nullopt, { 4 });
    chat("E", std::nullopt, {});

    // Turns the placeholder into a real filter. Apart from the two constants the table uses only 1
    // and 2, so anything that is not 1 means the sub-folder.
    ChatFolderFilter folderFilter = ChatFolderFilter::all();
    if (folder == unfiled)
        folderFilter = ChatFolderFilter::unfiled();
    else if (folder != allChats)
        folderFilter = ChatFolderFilter::folder(folder == 1 ? folders[1] : subFolder);
    QList<qint64> tagList;
    for (const qint64 tag : tags)
        tagList << tagIds[tag];

    const auto watched = m_chats->watchWithFilter(folderFilter, ChatSortMode::titleAsc, tagList);
    // An empty list counts as a value too, so this also ends for the row that expects no chats.
    QTRY_VERIFY(watched->hasValue());
    QCOMPARE(titles(watched->value()), expected);
}

// The expected lists follow from the numbers in sortModes(). By last message, cherry has 4, banana
// and Durian 3, apple and Apple none. banana, updated at 5, comes before Durian, updated at 1. On
// creation and title ties the row inserted later comes first: Durian before apple, apple before
// Apple. titleDesc does not turn that last pair round.
void TestChatsDao::sortModes_data()
{
    QTest::addColumn<ChatSortMode>("mode");
    QTest::addColumn<QStringList>("expected");
    // Ties: banana/Durian on last message, apple/Durian on creation, apple/Apple on title.
    QTest::newRow("lastMessage, no messages last")
        << ChatSortMode::lastMessage
        << QStringList { "cherry", "banana", "Durian", "apple", "Apple" };
    QTest::newRow("updated") << ChatSortMode::updated
                             << QStringList { "apple", "banana", "cherry", "Apple", "Durian" };
    QTest::newRow("created") << ChatSortMode::created
                             << QStringList { "Durian", "apple", "cherry", "Apple", "banana" };
    QTest::newRow("titleAsc ignores case")
        << ChatSortMode::titleAsc << QStringList { "apple", "Apple", "banana", "cherry", "Durian" };
    QTest::newRow("titleDesc ignores case")
        << ChatSortMode::titleDesc
        << QStringList { "Durian", "cherry", "banana", "apple", "Apple" };
}

void TestChatsDao::sortModes()
{
    QFETCH(ChatSortMode, mode);
    QFETCH(QStringList, expected);

    // Removes the chat from init(), which would otherwise show up in every list.
    wait(m_chats->deleteChat(m_chat));
    // A lastMessage of 0 means the chat has no messages and is stored as NULL.
    const auto chat = [&](const char* title, int created, int updated, int lastMessage) {
        c().execute(QStringLiteral("INSERT INTO chats (character_id, title, created_at, "
                                   "updated_at, last_message_at) VALUES (?, ?, ?, ?, ?)"),
            { m_character, QString::fromLatin1(title), stamp(created), stamp(updated),
                lastMessage ? QVariant(stamp(lastMessage)) : QVariant() });
    };
    chat("banana", 1, 5, 3);
    chat("Apple", 2, 2, 0);
    chat("cherry", 3, 4, 4);
    chat("apple", 4, 6, 0);
    chat("Durian", 4, 1, 3);

    // Sorting needs no live query, so the static overload reads straight from the direct
    // connection.
    QCOMPARE(titles(ChatsDao::getWithFilter(c(), ChatFolderFilter::all(), mode, {})), expected);
}

// Each row holds a way to start a live query and three writes. The first changes what the query
// returns, the second touches only tables the query does not read, and the third writes to a table
// it does read. A new row needs its writes in that order.
void TestChatsDao::watchedQueries_data()
{
    QTest::addColumn<WatchCase>("watchCase");

    // The lambdas read the members when they run; init() fills them before each row.
    const auto renameChat = [this](Connection& c) {
        c.execute(QStringLiteral("UPDATE chats SET title = 'sneaked' WHERE id = ?"), { m_chat });
    };
    const auto touchOtherChat = [this](Connection& c) {
        ChatsDao::insertChat(c, db::ChatsCompanion::insert(m_character));
    };
    // Writes chat_tags and chat_tag_assignments, not chats.
    const auto tagChatAgain
        = [this](Connection& c) { tagChat(c, m_chat, addTag(c, QStringLiteral("other"))); };
    const auto writeSummary
        = [this](Connection& c) { ChatSummariesDao::setEnabled(c, m_chat, false); };

    // The return type is spelled out because the watch methods return different types, and each
    // lambda has to hand back the common base.
    QTest::newRow("watchChatById") << WatchCase { [this]() -> std::unique_ptr<LiveQueryBase> {
                                                     return m_chats->watchChatById(m_chat);
                                                 },
        renameChat, writeSummary, touchOtherChat };
    QTest::newRow("watchChatCount") << WatchCase { [this]() -> std::unique_ptr<LiveQueryBase> {
                                                      return m_chats->watchChatCount();
                                                  },
        [this](Connection& c) { addChat(c, m_character); }, writeSummary,
        [this](Connection& c) {
            // Sets nothing beyond the id and the character, so the chats table is written while
            // the number of chats stays the same.
            ChatsDao::updateChat(c, [this] {
                auto edit = db::ChatsCompanion::insert(m_character);
                edit.id = m_chat;
                return edit;
            }());
        } };
    QTest::newRow("watchWithFilter without tags")
        << WatchCase { [this]() -> std::unique_ptr<LiveQueryBase> {
                          return m_chats->watchWithFilter(
                              ChatFolderFilter::all(), ChatSortMode::updated, {});
                      },
               renameChat, tagChatAgain, touchOtherChat };
    // Filters on tag 1 before any tag exists, so the list starts empty. The tag 'first' gets id 1
    // only if it is the first one added, and then the chat appears. tagChatAgain writes to the tag
    // tables, which this query reads, unlike the one without tags.
    QTest::newRow("watchWithFilter with tags")
        << WatchCase { [this]() -> std::unique_ptr<LiveQueryBase> {
                          return m_chats->watchWithFilter(
                              ChatFolderFilter::all(), ChatSortMode::updated, { 1 });
                      },
               [this](Connection& c) { tagChat(c, m_chat, addTag(c, QStringLiteral("first"))); },
               writeSummary, tagChatAgain };
    QTest::newRow("watchSummaryForChat") << WatchCase { [this]() -> std::unique_ptr<LiveQueryBase> {
                                                           return m_summaries->watchSummaryForChat(
                                                               m_chat);
                                                       },
        [this](Connection& c) {
            c.execute(
                QStringLiteral("UPDATE chat_summaries SET content = 'sneaked' WHERE chat_id = ?"),
                { m_chat });
        },
        touchOtherChat,
        [this](Connection& c) {
            // Writes to the watched table, but in the row of another chat.
            const qint64 other = addChat(c, m_character);
            ChatSummariesDao::upsertSummary(c, db::ChatSummariesCompanion::insert(other));
        } };
}

void TestChatsDao::watchedQueries()
{
    QFETCH(WatchCase, watchCase);
    watchCase.check(*m_db, c());
}

// Without an id the call inserts and returns the new id; with the id of a stored row it updates
// that row and returns the same id.
void TestChatsDao::upsertSummary()
{
    const qint64 chat = addChat(c(), m_character);
    auto summary = db::ChatSummariesCompanion::insert(chat);
    summary.content = QStringLiteral("first");
    summary.enabled = true;
    const qint64 id = wait(m_summaries->upsertSummary(summary));
    auto stored = wait(m_summaries->getSummaryForChat(chat));
    QVERIFY(stored);
    QCOMPARE(stored->id, id);
    QCOMPARE(stored->content, QStringLiteral("first"));
    QVERIFY(stored->enabled);
    const QDateTime createdAt = stored->createdAt;

    // Same id: only the given columns change.
    db::ChatSummariesCompanion update;
    update.id = id;
    update.chatId = chat;
    update.content = QStringLiteral("second");
    QCOMPARE(wait(m_summaries->upsertSummary(update)), id);
    stored = wait(m_summaries->getSummaryForChat(chat));
    QCOMPARE(stored->content, QStringLiteral("second"));
    QVERIFY(stored->enabled);
    QCOMPARE(stored->createdAt, createdAt);
    // The row from init() and the one made here: the second call added none.
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chat_summaries")), qint64(2));

    // A second row for the chat breaks the one-summary-per-chat rule.
    QVERIFY_THROWS_EXCEPTION(DatabaseException,
        wait(m_summaries->upsertSummary(db::ChatSummariesCompanion::insert(chat))));
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chat_summaries")), qint64(2));
}

// Makes an empty row only where none exists and tells the caller whether it did, so a second call
// can neither fail on the one-summary rule nor wipe a stored summary.
void TestChatsDao::ensureSummaryRowKeepsAnExistingRow()
{
    const qint64 chat = addChat(c(), m_character);
    const qint64 before = TestDatabase::count(c(), QStringLiteral("chat_summaries"));
    // Two callers that both found no row, as a run on request and an automatic one can.
    auto first = m_summaries->ensureSummaryRow(chat);
    auto second = m_summaries->ensureSummaryRow(chat);
    const bool firstMade = wait(std::move(first));
    const bool secondMade = wait(std::move(second));
    // Exactly one of them made the row; which one does not matter.
    QVERIFY(firstMade != secondMade);
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chat_summaries")), before + 1);

    // A row with a summary in it stays as it is.
    QCOMPARE(wait(m_summaries->updateContent(chat, QStringLiteral("kept"), 4, 5)), 1);
    QVERIFY(!wait(m_summaries->ensureSummaryRow(chat)));
    const auto stored = wait(m_summaries->getSummaryForChat(chat));
    QCOMPARE(stored->content, QStringLiteral("kept"));
    QCOMPARE(stored->summarizedMessageCount, 5);
}

// The expected values are read against the row that summaryWrites() plants first: content 'old',
// enabled, sort order 4, count 5 and both stamps at stamp(5).
void TestChatsDao::summaryWrites_data()
{
    QTest::addColumn<SummaryWrite>("write");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QVariant>("lastSortOrder");
    QTest::addColumn<qint64>("summarized");
    QTest::addColumn<bool>("stampedNow"); // last_summarized_at = now, else as below
    QTest::addColumn<QVariant>("lastSummarizedAt");

    QTest::newRow("updateContent") << SummaryWrite([](Connection& c, qint64 chat) {
        return ChatSummariesDao::updateContent(c, chat, QStringLiteral("new"), 9, 10);
    }) << QStringLiteral("new") << true
                                   << QVariant(qint64(9)) << qint64(10) << true << QVariant();
    // Without a sort order the column becomes NULL; the planted 4 must not survive.
    QTest::newRow("updateContent without sort order")
        << SummaryWrite([](Connection& c, qint64 chat) {
               return ChatSummariesDao::updateContent(c, chat, QStringLiteral("new"), {}, 0);
           })
        << QStringLiteral("new") << true << QVariant() << qint64(0) << true << QVariant();
    // Clearing also resets the sort order, the count and the time of the last summary, but leaves
    // the enabled flag as it was.
    QTest::newRow("clearContent") << SummaryWrite([](Connection& c, qint64 chat) {
        return ChatSummariesDao::clearContent(c, chat);
    }) << QString() << true << QVariant()
                                  << qint64(0) << false << QVariant();
    // Only the flag changes, so the planted content, 4, 5 and stamp(5) must all come back.
    QTest::newRow("setEnabled") << SummaryWrite([](Connection& c, qint64 chat) {
        return ChatSummariesDao::setEnabled(c, chat, false);
    }) << QStringLiteral("old") << false
                                << QVariant(qint64(4)) << qint64(5) << false << QVariant(stamp(5));
}

void TestChatsDao::summaryWrites()
{
    QFETCH(SummaryWrite, write);
    QFETCH(QString, content);
    QFETCH(bool, enabled);
    QFETCH(QVariant, lastSortOrder);
    QFETCH(qint64, summarized);
    QFETCH(bool, stampedNow);
    QFETCH(QVariant, lastSummarizedAt);

    c().execute(QStringLiteral("UPDATE chat_summaries SET content = 'old', enabled = 1, "
                               "last_summarized_sort_order = 4, summarized_message_count = 5, "
                               "last_summarized_at = ?, updated_at = ? WHERE chat_id = ?"),
        { stamp(5), stamp(5), m_chat });
    // A chat without a summary row: the write must return 0 for it and not fail.
    const qint64 withoutSummary = addChat(c(), m_character);

    const QString before = Timestamp::now();
    QCOMPARE(write(c(), m_chat), 1);
    QCOMPARE(write(c(), withoutSummary), 0);
    const QString after = Timestamp::now();

    const auto summary = ChatSummariesDao::getSummaryForChat(c(), m_chat);
    QCOMPARE(summary->content, content);
    QCOMPARE(summary->enabled, enabled);
    // Turns the optional into a QVariant so that a missing value can be compared with the invalid
    // QVariant used in the data table.
    QCOMPARE(
        summary->lastSummarizedSortOrder ? QVariant(*summary->lastSummarizedSortOrder) : QVariant(),
        lastSortOrder);
    QCOMPARE(summary->summarizedMessageCount, summarized);
    const QVariant storedAt = c().selectValue(
        QStringLiteral("SELECT last_summarized_at FROM chat_summaries WHERE chat_id = ?"),
        { m_chat });
    if (stampedNow)
        QVERIFY(storedAt.toString() >= before && storedAt.toString() <= after);
    else
        QCOMPARE(storedAt, lastSummarizedAt);
    // updated_at must move with every write, including those that leave last_summarized_at alone.
    const QString updatedAt = c().selectValue(QStringLiteral("SELECT updated_at FROM "
                                                             "chat_summaries WHERE chat_id = ?"),
                                     { m_chat })
                                  .toString();
    QVERIFY2(updatedAt >= before && updatedAt <= after, qPrintable(updatedAt));
}

// For a summary, no row is a normal state and arrives as a value of nullopt, whereas
// watchChatById() reports a missing chat as a failure.
void TestChatsDao::watchSummaryStartsWithNone()
{
    const qint64 chat = addChat(c(), m_character);
    const auto watched = m_summaries->watchSummaryForChat(chat);
    QSignalSpy changed(watched.get(), &LiveQueryBase::changed);
    // The first result is announced even though it is empty, so the insert below brings the count
    // to 2.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(watched->value(), std::nullopt);

    wait(m_summaries->upsertSummary(db::ChatSummariesCompanion::insert(chat)));
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(watched->value());
    QCOMPARE(watched->value()->chatId, chat);
}

QTEST_GUILESS_MAIN(TestChatsDao)
#include "tst_chatsdao.moc"
