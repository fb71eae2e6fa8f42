/*
 * Tests the messages DAO with two connections to one database file. The side connection writes the
 * fixtures, runs the DAO methods that take a Connection, and reads results back; the methods
 * called on m_dao go through AppDatabase and are awaited with wait(). Two rules recur in the
 * tests: a message row holds a copy of its active alternative, checked by outOfStep(), and a write
 * that changes a chat's messages also refreshes the count and times on the chat row. seed() makes
 * those chat columns wrong on purpose, so both a missing and a needless refresh can be seen.
 */
#include "chatstorefixture.h"
#include "core/errors/stateerror.h"
#include "core/utils/blockingwait.h"
#include "core/utils/tokenestimate.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/transaction.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;
using namespace ChatStoreFixture;

namespace {

// The chat every test starts from: an assistant greeting with three alternatives (the second
// one shown), a user message, and an assistant reply with two alternatives.
struct Seeded {
    qint64 character = 0;
    qint64 chat = 0;
    qint64 greeting = 0; // sort 0, created stamp(10)
    qint64 question = 0; // sort 1, created stamp(20), user
    qint64 reply = 0; // sort 2, created stamp(30)
};

// The active alternative and its message row have to be written alike: the greeting shows index 1
// with "Hey there", no thinking and 3 tokens, which is what alternative 1 holds. Otherwise
// outOfStep() would report the seed itself.
Seeded seed(Connection& c)
{
    Seeded s;
    s.character = addCharacter(c);
    s.chat = addChat(c, s.character);
    s.greeting = addMessage(c, s.chat, QStringLiteral("assistant"), QStringLiteral("Hey there"), 0,
        stamp(10), {}, 1, 3);
    addAlternative(c, s.greeting, 0, QStringLiteral("Hello"), QStringLiteral("t0"), 2, stamp(10));
    addAlternative(c, s.greeting, 1, QStringLiteral("Hey there"), {}, 3, stamp(11));
    addAlternative(c, s.greeting, 2, QStringLiteral("Hi"), QStringLiteral("t2"), 1, stamp(12));
    // The question gets no alternatives, which counts() uses to ask for the next index of a
    // message without any.
    s.question = addMessage(
        c, s.chat, QStringLiteral("user"), QStringLiteral("How are you?"), 1, stamp(20), {}, 0, 3);
    s.reply = addMessage(
        c, s.chat, QStringLiteral("assistant"), QStringLiteral("Fine."), 2, stamp(30), {}, 0, 2);
    addAlternative(c, s.reply, 0, QStringLiteral("Fine."), {}, 2, stamp(30));
    addAlternative(c, s.reply, 1, QStringLiteral("Great."), QStringLiteral("glad"), 2, stamp(31));
    // Leaves 99 messages, a last message at stamp(59) and an update time of stamp(1) on the chat
    // row. The count and the last message time do not fit the three messages above, so a test can
    // tell a refreshed row from an untouched one.
    staleMetadata(c, s.chat);
    return s;
}

// Sets the creation time explicitly, which lets a test place a message earlier or later than its
// sort order suggests.
db::MessagesCompanion newMessage(qint64 chatId, const QString& role, const QString& content,
    qint64 sortOrder, const QString& createdAt)
{
    auto message = db::MessagesCompanion::insert(chatId, role, content, sortOrder);
    message.createdAt = Timestamp::decode(createdAt);
    return message;
}

// An invalid variant stands for NULL and becomes nullopt, while a valid empty string stays an
// empty string.
std::optional<QString> optional(const QVariant& value)
{
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Inverse of optional(), so a stored thinking text can be compared with a QVariant column of a
// test table.
QVariant variant(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Empty when the message row carries a copy of its active alternative, else what differs.
QString outOfStep(Connection& c, qint64 messageId)
{
    const db::Message message = MessagesDao::getMessageById(c, messageId);
    for (const db::MessageAlternative& alternative :
        MessagesDao::getAlternativesForMessage(c, messageId)) {
        if (alternative.alternativeIndex != message.activeAlternativeIndex)
            continue;
        // All three copied fields have to agree; a stale thinking text or token count is reported
        // just like stale content.
        if (alternative.content != message.content
            || alternative.thinkingContent != message.thinkingContent
            || alternative.tokenCount != message.tokenCount)
            return QStringLiteral("message \"%1\" / alternative \"%2\"")
                .arg(message.content, alternative.content);
        return {};
    }
    // A message without alternatives ends here too, so callers leave user messages out.
    return QStringLiteral("no alternative at index %1").arg(message.activeAlternativeIndex);
}

// Every row of the tables a chat's writes touch, as text, for all-or-nothing checks.
QStringList snapshot(Connection& c)
{
    QStringList rows;
    // A table name cannot be bound as a parameter, so it is put into the SQL text from this fixed
    // list.
    for (const char* table :
        { "chats", "messages", "message_alternatives", "chat_lorebook_links", "chat_summaries" }) {
        Statement statement = c.prepare(QStringLiteral("SELECT * FROM %1").arg(table));
        while (statement.step()) {
            QStringList values;
            for (int i = 0; i < statement.columnCount(); ++i)
                values << statement.value(i).toString();
            // The table name in front keeps rows of different tables apart in the flat list.
            rows << QString::fromLatin1(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Returns the values in the order the query gives them, so callers that compare two results need
// an ORDER BY.
QList<QVariantList> rows(Connection& c, const QString& sql, const QVariantList& arguments)
{
    Statement statement = c.prepare(sql);
    statement.bindAll(arguments);
    QList<QVariantList> result;
    while (statement.step()) {
        QVariantList row;
        for (int i = 0; i < statement.columnCount(); ++i)
            row << statement.value(i);
        result << row;
    }
    return result;
}

using Call = std::function<void(Connection&)>;
using Write = std::function<QVariant(Connection&, const Seeded&)>;
using Query = std::function<qint64(Connection&, const Seeded&)>;
using Failing = std::function<void(MessagesDao&, const Seeded&)>;

} // namespace

// Test table columns store their values through Qt's meta type system, which has to know these
// function types. The macro specializes a Qt template and therefore stands at global scope, after
// the unnamed namespace has closed.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Query)
Q_DECLARE_METATYPE(Failing)

class TestMessagesDao : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tokenEstimate_data();
    void tokenEstimate();

    void counts_data();
    void counts();
    void pages_data();
    void pages();
    void missingRowsFail_data();
    void missingRowsFail();

    void everyWriteRefreshesTheChat_data();
    void everyWriteRefreshesTheChat();
    void firstMessageOfEmptyChat();

    void regenerateAndSwitchBack();
    void concurrentRegenerationsGetConsecutiveIndexes();
    void edit_data();
    void edit();
    void append_data();
    void append();

    void fork_data();
    void fork();
    void batchImport();
    void allOrNothing_data();
    void allOrNothing();

    void watchedQueries_data();
    void watchedQueries();

private:
    // Usable between init() and cleanup() only, while m_side is set.
    Connection& c() { return *m_side; }

    QTemporaryDir m_dir;
    int m_files = 0;
    // Second connection to the file that m_db opens. It writes fixtures and reads back what was
    // stored without going through the DAO's own database object.
    std::unique_ptr<Connection> m_side;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<MessagesDao> m_dao;
    // Row ids of the current seed, replaced by each init().
    Seeded m_seeded;
};

void TestMessagesDao::init()
{
    const QString path = m_dir.filePath(QStringLiteral("messages-%1.db").arg(++m_files));
    // The side connection seeds the file and commits before AppDatabase opens it, so the DAO
    // starts with the finished seed.
    m_side = TestDatabase::open(path);
    m_seeded = inTransaction(c(), [this] { return seed(c()); }); // one sync, not one per row
    m_db = std::make_unique<AppDatabase>(path);
    m_dao = std::make_unique<MessagesDao>(*m_db);
}

void TestMessagesDao::cleanup()
{
    // m_dao was built on *m_db and is released before it.
    m_dao.reset();
    m_db.reset();
    m_side.reset();
}

// The expected numbers fit this sum: UTF-16 units divided by 4 and rounded up, times 1.05, rounded
// up again. One unit gives 1 quarter, then 1.05, and so 2.
void TestMessagesDao::tokenEstimate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("tokens");
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("one unit") << QStringLiteral("a") << qint64(2);
    QTest::newRow("four units") << QStringLiteral("abcd") << qint64(2);
    // 5 units make 2 quarters; 2.1 rounds up to 3.
    QTest::newRow("five units") << QStringLiteral("abcde") << qint64(3);
    // 80 units = 20 quarters: 21 exactly, where a sloppy float product would give 22.
    QTest::newRow("exact product") << QString(80, QLatin1Char('x')) << qint64(21);
    // 21 quarters times 1.05 is 22.05, which rounds up to 23.
    QTest::newRow("84 units") << QString(84, QLatin1Char('x')) << qint64(23);
    // Three emoji are 6 UTF-16 units, so 2 quarters and 3 tokens. Counted as 3 characters they
    // would give 2.
    QTest::newRow("surrogate pair counts twice")
        << QStringLiteral("\U0001F600\U0001F600\U0001F600") << qint64(3);
}

void TestMessagesDao::tokenEstimate()
{
    QFETCH(QString, text);
    QFETCH(qint64, tokens);
    QCOMPARE(TokenEstimate::count(text), tokens);
}

// The table is built before init() has seeded the row's database, so each query is a function that
// receives the connection and the seeded ids when it runs.
void TestMessagesDao::counts_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("messages in chat") << Query([](Connection& c, const Seeded& s) {
        return MessagesDao::getMessageCountForChat(c, s.chat);
    }) << qint64(3);
    // The bound is included: sort orders 0 and 1 make 2.
    QTest::newRow("up to sort order 1") << Query([](Connection& c, const Seeded& s) {
        return MessagesDao::getMessageCountUpTo(c, s.chat, 1);
    }) << qint64(2);
    // The bound is left out: after 0 come sort orders 1 and 2.
    QTest::newRow("unsummarized after 0") << Query([](Connection& c, const Seeded& s) {
        return MessagesDao::getUnsummarizedCount(c, s.chat, 0);
    }) << qint64(2);
    QTest::newRow("next sort order") << Query([](Connection& c, const Seeded& s) {
        return MessagesDao::getNextSortOrder(c, s.chat);
    }) << qint64(3);
    // The empty chat is created when the query runs; numbering in it starts at 0.
    QTest::newRow("next sort order of an empty chat") << Query([](Connection& c, const Seeded& s) {
        return MessagesDao::getNextSortOrder(c, addChat(c, s.character));
    }) << qint64(0);
    // The greeting has indexes 0 to 2, so the next one is 3.
    QTest::newRow("next alternative index") << Query([](Connection& c, const Seeded& s) {
        return MessagesDao::getNextAlternativeIndex(c, s.greeting);
    }) << qint64(3);
    QTest::newRow("next alternative index without alternatives") << Query(
        [](Connection& c, const Seeded& s) {
            return MessagesDao::getNextAlternativeIndex(c, s.question);
        }) << qint64(0);
}

void TestMessagesDao::counts()
{
    QFETCH(Query, query);
    QFETCH(qint64, expected);
    QCOMPARE(query(c(), m_seeded), expected);
}

void TestMessagesDao::pages_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<qint64>>("sortOrders");
    // The limit picks the newest messages, but the page still reads in ascending order: 3 before
    // 4.
    QTest::newRow("newest two") << 2 << QList<qint64> { 3, 4 };
    QTest::newRow("exactly all") << 5 << QList<qint64> { 0, 1, 2, 3, 4 };
    QTest::newRow("more than all") << 100 << QList<qint64> { 0, 1, 2, 3, 4 };
    QTest::newRow("none") << 0 << QList<qint64> {};
}

void TestMessagesDao::pages()
{
    QFETCH(int, limit);
    QFETCH(QList<qint64>, sortOrders);
    // Written out of order, so row ids and sort orders disagree.
    const qint64 chat = addChat(c(), m_seeded.character);
    // By row id the last two would be sort orders 1 and 2, so a query that ordered by id would
    // fail the "newest two" row.
    for (const qint64 sortOrder : { 3, 0, 4, 1, 2 })
        addMessage(c(), chat, QStringLiteral("user"), QString::number(sortOrder), sortOrder,
            stamp(int(sortOrder)));

    QList<qint64> page;
    for (const db::Message& message : wait(m_dao->getLatestMessagesForChat(chat, limit)))
        page << message.sortOrder;
    QCOMPARE(page, sortOrders);

    // The query without a limit must follow the sort order as well.
    QList<qint64> all;
    for (const db::Message& message : MessagesDao::getMessagesForChat(c(), chat))
        all << message.sortOrder;
    QCOMPARE(all, (QList<qint64> { 0, 1, 2, 3, 4 }));
}

// Id 999 is not in the seed, neither as a message nor as a chat.
void TestMessagesDao::missingRowsFail_data()
{
    QTest::addColumn<Call>("call");
    QTest::newRow("getMessageById")
        << Call([](Connection& c) { MessagesDao::getMessageById(c, 999); });
    QTest::newRow("getChatById") << Call([](Connection& c) { MessagesDao::getChatById(c, 999); });
    QTest::newRow("updateMessageAndActiveAlternative") << Call([](Connection& c) {
        MessagesDao::updateMessageAndActiveAlternative(c, 999, QStringLiteral("x"), {}, 1);
    });
    QTest::newRow("appendToMessageAndActiveAlternative") << Call([](Connection& c) {
        MessagesDao::appendToMessageAndActiveAlternative(c, 999, QStringLiteral("x"), {});
    });
    QTest::newRow("saveAlternativeAndActivate") << Call([](Connection& c) {
        MessagesDao::saveAlternativeAndActivate(c, 999, QStringLiteral("x"), {}, 1);
    });
    // Switching on a missing message throws, while a missing alternative of an existing message
    // just gives false; everyWriteRefreshesTheChat() covers that second case.
    QTest::newRow("switchAlternative")
        << Call([](Connection& c) { MessagesDao::switchAlternative(c, 999, 1); });
}

void TestMessagesDao::missingRowsFail()
{
    QFETCH(Call, call);
    // Taken on the connection the call will use, to show that a call that throws has not left a
    // partial write from before it noticed the missing row.
    const QStringList before = snapshot(c());
    QVERIFY_THROWS_EXCEPTION(StateError, call(c()));
    QCOMPARE(snapshot(c()), before);
}

void TestMessagesDao::everyWriteRefreshesTheChat_data()
{
    // A write returns a QVariant, so that ids, counts and flags from different DAO methods fit one
    // result column; an invalid one stands for a method without a result.
    QTest::addColumn<Write>("write");
    QTest::addColumn<QVariant>("result");
    // 99 and stamp(59) are the stale values of the seed: a row expecting them expects no write.
    QTest::addColumn<qint64>("messageCount");
    QTest::addColumn<QVariant>("lastMessageAt");
    QTest::addColumn<bool>("refreshed");

    // 3 seeded messages and the new one make 4, and stamp(40) is later than the reply's stamp(30).
    QTest::newRow("insert newest message") << Write([](Connection& c, const Seeded& s) {
        return QVariant(
            MessagesDao::insertMessage(
                c, newMessage(s.chat, QStringLiteral("user"), QStringLiteral("x"), 3, stamp(40)))
            > 0);
    }) << QVariant(true) << qint64(4) << QVariant(stamp(40))
                                           << true;
    // The latest message is the newest by created_at, not the last written or the last in order.
    QTest::newRow("insert message created earlier") << Write([](Connection& c, const Seeded& s) {
        // Sort order 3 but stamp(5): the reply of stamp(30) remains the latest.
        return QVariant(
            MessagesDao::insertMessage(
                c, newMessage(s.chat, QStringLiteral("user"), QStringLiteral("x"), 3, stamp(5)))
            > 0);
    }) << QVariant(true) << qint64(4) << QVariant(stamp(30))
                                                    << true;
    QTest::newRow("insert assistant message with alternative") << Write(
        [](Connection& c, const Seeded& s) {
            // The result counts the alternatives of the new message: one call has to write both
            // rows.
            const qint64 id = MessagesDao::insertAssistantMessageWithInitialAlternative(c,
                newMessage(s.chat, QStringLiteral("assistant"), QStringLiteral("x"), 3, stamp(40)),
                QStringLiteral("x"), 1, std::nullopt);
            return QVariant(int(MessagesDao::getAlternativesForMessage(c, id).size()));
        }) << QVariant(1) << qint64(4) << QVariant(stamp(40)) << true;
    QTest::newRow("edit") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::updateMessageAndActiveAlternative(
            c, s.reply, QStringLiteral("Changed."), std::nullopt, 3));
    }) << QVariant(true) << qint64(3)
                          << QVariant(stamp(30)) << true;
    // Content, thinking and token count all equal what the reply holds, so the edit reports false
    // and the stale chat values stay.
    QTest::newRow("edit to the same values") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::updateMessageAndActiveAlternative(
            c, s.reply, QStringLiteral("Fine."), std::nullopt, 2));
    }) << QVariant(false) << qint64(99) << QVariant(stamp(59))
                                             << false;
    QTest::newRow("append") << Write([](Connection& c, const Seeded& s) {
        MessagesDao::appendToMessageAndActiveAlternative(
            c, s.reply, QStringLiteral(" Thanks."), std::nullopt);
        return QVariant();
    }) << QVariant() << qint64(3)
                            << QVariant(stamp(30)) << true;
    // An empty text and a reasoning of white space only leave nothing to add, so the chat is not
    // refreshed either.
    QTest::newRow("append nothing") << Write([](Connection& c, const Seeded& s) {
        MessagesDao::appendToMessageAndActiveAlternative(
            c, s.reply, QString(), QStringLiteral(" \n "));
        return QVariant();
    }) << QVariant() << qint64(99) << QVariant(stamp(59))
                                    << false;
    // The reply has alternatives 0 and 1, so the new one gets index 2, which is also the result.
    // The message count is 3, because a new alternative is no new message.
    QTest::newRow("regenerate") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::saveAlternativeAndActivate(
            c, s.reply, QStringLiteral("Good."), std::nullopt, 2));
    }) << QVariant(qint64(2)) << qint64(3)
                                << QVariant(stamp(30)) << true;
    QTest::newRow("switch alternative") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::switchAlternative(c, s.reply, 1));
    }) << QVariant(true) << qint64(3) << QVariant(stamp(30))
                                        << true;
    QTest::newRow("switch to the active alternative") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::switchAlternative(c, s.reply, 0));
    }) << QVariant(false) << qint64(99) << QVariant(stamp(59))
                                                      << false;
    // The reply has no alternative 7: the switch is refused with false and the message keeps what
    // it shows.
    QTest::newRow("switch to a missing alternative") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::switchAlternative(c, s.reply, 7));
    }) << QVariant(false) << qint64(99) << QVariant(stamp(59))
                                                     << false;
    // Sort order 0 itself stays, so 2 messages go and the greeting's stamp(10) becomes the last
    // message time.
    QTest::newRow("truncate after the first message") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::deleteMessagesAfter(c, s.chat, 0));
    }) << QVariant(2) << qint64(1) << QVariant(stamp(10))
                                                      << true;
    QTest::newRow("truncate after the last message") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::deleteMessagesAfter(c, s.chat, 2));
    }) << QVariant(0) << qint64(99) << QVariant(stamp(59))
                                                     << false;
    // -1 lies below the first sort order, so all 3 go. With no message left the last message time
    // is NULL, read back as an invalid variant.
    QTest::newRow("truncate everything") << Write([](Connection& c, const Seeded& s) {
        return QVariant(MessagesDao::deleteMessagesAfter(c, s.chat, -1));
    }) << QVariant(3) << qint64(0) << QVariant()
                                         << true;
    // The result: the message went, and none of its alternatives stayed behind.
    QTest::newRow("delete the newest message") << Write([](Connection& c, const Seeded& s) {
        const bool deleted = MessagesDao::deleteMessage(c, s.reply);
        return QVariant(deleted
            && rows(c,
                QStringLiteral("SELECT * FROM message_alternatives "
                               "WHERE message_id = ?"),
                { s.reply })
                   .isEmpty());
    }) << QVariant(true) << qint64(2) << QVariant(stamp(20))
                                               << true;
    // Removing the greeting changes the count but not the last message time, which still comes
    // from the reply.
    QTest::newRow("delete the oldest message") << Write([](Connection& c, const Seeded& s) {
        const bool deleted = MessagesDao::deleteMessage(c, s.greeting);
        return QVariant(deleted
            && rows(c,
                QStringLiteral("SELECT * FROM message_alternatives "
                               "WHERE message_id = ?"),
                { s.greeting })
                   .isEmpty());
    }) << QVariant(true) << qint64(2) << QVariant(stamp(30))
                                               << true;
    // A missing id gives false here, instead of the StateError that an edit or a switch throws for
    // a missing message.
    QTest::newRow("delete a missing message") << Write([](Connection& c, const Seeded&) {
        return QVariant(MessagesDao::deleteMessage(c, 9999));
    }) << QVariant(false) << qint64(99) << QVariant(stamp(59))
                                              << false;
}

void TestMessagesDao::everyWriteRefreshesTheChat()
{
    QFETCH(Write, write);
    QFETCH(QVariant, result);
    QFETCH(qint64, messageCount);
    QFETCH(QVariant, lastMessageAt);
    QFETCH(bool, refreshed);

    // The update time is the current time and cannot be given as an expected value, so the write
    // is enclosed by two readings and the stored text has to lie between them.
    const QString before = Timestamp::now();
    QCOMPARE(write(c(), m_seeded), result);
    const QString after = Timestamp::now();

    const qint64 chat = m_seeded.chat;
    QCOMPARE(
        column(c(), QStringLiteral("chats"), QStringLiteral("message_count"), chat).toLongLong(),
        messageCount);
    QCOMPARE(column(c(), QStringLiteral("chats"), QStringLiteral("last_message_at"), chat),
        lastMessageAt);
    const QString updatedAt
        = column(c(), QStringLiteral("chats"), QStringLiteral("updated_at"), chat).toString();
    // stamp(1) is the update time the seed left, so finding it again means the chat row was not
    // refreshed.
    if (refreshed)
        QVERIFY2(updatedAt >= before && updatedAt <= after, qPrintable(updatedAt));
    else
        QCOMPARE(updatedAt, stamp(1));

    // The question is left out, because it has no alternatives and outOfStep() would report that.
    for (const qint64 message : { m_seeded.greeting, m_seeded.reply }) {
        // The delete and truncate rows may have removed the message; an invalid id means there is
        // nothing left to compare.
        if (column(c(), QStringLiteral("messages"), QStringLiteral("id"), message).isValid()) {
            const QString problem = outOfStep(c(), message);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }
}

void TestMessagesDao::firstMessageOfEmptyChat()
{
    const qint64 chat = addChat(c(), m_seeded.character);
    const QString before = Timestamp::now();
    // No creation time is given, so the insert supplies it and the chat must take over exactly
    // that value.
    const qint64 id = wait(m_dao->insertMessage(
        db::MessagesCompanion::insert(chat, QStringLiteral("user"), QStringLiteral("Hi"), 0)));
    const db::Chat stored = MessagesDao::getChatById(c(), chat);
    QCOMPARE(stored.messageCount, 1);
    QCOMPARE(stored.lastMessageAt, MessagesDao::getMessageById(c(), id).createdAt);
    QVERIFY(Timestamp::encode(stored.updatedAt) >= before);
    // insertMessage() adds no alternative; that is left to
    // insertAssistantMessageWithInitialAlternative().
    QVERIFY(MessagesDao::getAlternativesForMessage(c(), id).isEmpty());
}

void TestMessagesDao::regenerateAndSwitchBack()
{
    // The content, thinking text and token count are given twice, in the message and as arguments
    // for alternative 0, and the two have to match for the row to be in step with its alternative.
    auto message = db::MessagesCompanion::insert(
        m_seeded.chat, QStringLiteral("assistant"), QStringLiteral("first"), 3);
    message.thinkingContent = std::optional<QString>(QStringLiteral("think 1"));
    message.tokenCount = 5;
    const qint64 id = wait(m_dao->insertAssistantMessageWithInitialAlternative(
        message, QStringLiteral("first"), 5, QStringLiteral("think 1")));

    // The result is the index of the new alternative: 0 came with the message, so 1 and then 2
    // follow.
    QCOMPARE(wait(m_dao->saveAlternativeAndActivate(id, QStringLiteral("second"), {}, 7)), 1);
    QCOMPARE(wait(m_dao->saveAlternativeAndActivate(
                 id, QStringLiteral("third"), QStringLiteral("think 3"), 9)),
        2);
    QList<qint64> indexes;
    for (const auto& alternative : wait(m_dao->getAlternativesForMessage(id)))
        indexes << alternative.alternativeIndex;
    // The indexes are not sorted here first: the DAO has to return the alternatives in index
    // order.
    QCOMPARE(indexes, (QList<qint64> { 0, 1, 2 }));
    db::Message stored = wait(m_dao->getMessageById(id));
    QCOMPARE(stored.activeAlternativeIndex, 2);
    QCOMPARE(stored.content, QStringLiteral("third"));
    QVERIFY(outOfStep(c(), id).isEmpty());

    // Switching back restores content, thinking and token count together from the stored
    // alternative.
    QVERIFY(wait(m_dao->switchAlternative(id, 0)));
    stored = wait(m_dao->getMessageById(id));
    QCOMPARE(stored.activeAlternativeIndex, 0);
    QCOMPARE(stored.content, QStringLiteral("first"));
    QCOMPARE(stored.thinkingContent, QStringLiteral("think 1"));
    QCOMPARE(stored.tokenCount, 5);

    QVERIFY(wait(m_dao->switchAlternative(id, 1)));
    stored = wait(m_dao->getMessageById(id));
    QCOMPARE(stored.content, QStringLiteral("second"));
    // Alternative 1 has no thinking, so the switch has to clear the "think 1" taken from
    // alternative 0 and not keep it.
    QCOMPARE(stored.thinkingContent, std::nullopt);
    QCOMPARE(stored.tokenCount, 7);
}

void TestMessagesDao::concurrentRegenerationsGetConsecutiveIndexes()
{
    // Both jobs are handed to the worker before either is awaited.
    auto first = m_dao->saveAlternativeAndActivate(m_seeded.reply, QStringLiteral("a"), {}, 1);
    // The first call may still be pending here. If the next index were read outside the job that
    // uses it, both calls could get 2.
    auto second = m_dao->saveAlternativeAndActivate(m_seeded.reply, QStringLiteral("b"), {}, 1);
    // The reply has alternatives 0 and 1, so the jobs get 2 and 3 in the order they were handed
    // over, and the message shows the text of the later one.
    QCOMPARE(wait(std::move(first)), 2);
    QCOMPARE(wait(std::move(second)), 3);
    QCOMPARE(MessagesDao::getMessageById(c(), m_seeded.reply).content, QStringLiteral("b"));
}

void TestMessagesDao::edit_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QList<qint64>>("existing"); // alternative indexes before the edit
    QTest::addColumn<qint64>("activeIndex");
    QTest::addColumn<QList<qint64>>("after");
    QTest::newRow("assistant") << QStringLiteral("assistant") << QList<qint64> { 0, 1 } << qint64(1)
                               << QList<qint64> { 0, 1 };
    // The row points at index 1 but only 0 exists. The edit creates the missing alternative and
    // leaves 0 as it was, which brings the message back in step.
    QTest::newRow("assistant whose active alternative is missing") << QStringLiteral(
        "assistant") << QList<qint64> { 0 } << qint64(1) << QList<qint64> { 0, 1 };
    // Editing a user message must not create an alternative.
    QTest::newRow("user") << QStringLiteral("user") << QList<qint64> {} << qint64(0)
                          << QList<qint64> {};
}

void TestMessagesDao::edit()
{
    QFETCH(QString, role);
    QFETCH(QList<qint64>, existing);
    QFETCH(qint64, activeIndex);
    QFETCH(QList<qint64>, after);

    // Sort order 5 keeps the message clear of the seeded 0 to 2.
    const qint64 id = addMessage(
        c(), m_seeded.chat, role, QStringLiteral("old"), 5, stamp(40), {}, activeIndex, 1);
    // Each alternative gets a text of its own, so the loop below can tell that the edit left the
    // inactive ones alone.
    for (const qint64 index : existing)
        addAlternative(c(), id, index, QStringLiteral("old %1").arg(index));

    QVERIFY(wait(m_dao->updateMessageAndActiveAlternative(
        id, QStringLiteral("new"), QStringLiteral("why"), 4)));
    const db::Message message = MessagesDao::getMessageById(c(), id);
    QCOMPARE(message.content, QStringLiteral("new"));
    QCOMPARE(message.thinkingContent, QStringLiteral("why"));
    QCOMPARE(message.tokenCount, 4);

    QList<qint64> indexes;
    for (const auto& alternative : MessagesDao::getAlternativesForMessage(c(), id)) {
        indexes << alternative.alternativeIndex;
        if (alternative.alternativeIndex != activeIndex)
            QCOMPARE(
                alternative.content, QStringLiteral("old %1").arg(alternative.alternativeIndex));
    }
    QCOMPARE(indexes, after);
    if (!after.isEmpty())
        QVERIFY(outOfStep(c(), id).isEmpty());
}

// Thinking is what the message holds before the call and reasoning is what the call adds; an
// invalid variant means none. Where something is added, the token count is that of the new
// content, by the sum described for tokenEstimate().
void TestMessagesDao::append_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QVariant>("thinking");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("reasoning");
    QTest::addColumn<QString>("newContent");
    QTest::addColumn<QVariant>("newThinking");
    QTest::addColumn<qint64>("tokens");

    const QString assistant = QStringLiteral("assistant");
    QTest::newRow("text onto an empty message")
        << assistant << QString() << QVariant() << QStringLiteral("abcd") << QVariant()
        << QStringLiteral("abcd") << QVariant() << qint64(2);
    // No separator is put in: the text brings its own space. 9 units make 3 quarters, then 3.15,
    // and so 4 tokens.
    QTest::newRow("text is appended directly")
        << assistant << QStringLiteral("Once") << QVariant(QStringLiteral("a"))
        << QStringLiteral(" upon") << QVariant() << QStringLiteral("Once upon")
        << QVariant(QStringLiteral("a")) << qint64(4);
    // 2 is the estimate for "x" alone. Together with the 4 units of thinking it would be 5 units
    // and 3 tokens, so thinking is left out of the count.
    QTest::newRow("reasoning joins with a blank line")
        << assistant << QStringLiteral("x") << QVariant(QStringLiteral("a")) << QString()
        << QVariant(QStringLiteral("b")) << QStringLiteral("x")
        << QVariant(QStringLiteral("a\n\nb")) << qint64(2);
    QTest::newRow("reasoning is trimmed")
        << assistant << QStringLiteral("x") << QVariant(QStringLiteral("a")) << QStringLiteral("y")
        << QVariant(QStringLiteral("  b \n")) << QStringLiteral("xy")
        << QVariant(QStringLiteral("a\n\nb")) << qint64(2);
    // The blank line separates two texts and is not put before a first one.
    QTest::newRow("reasoning onto no thinking")
        << assistant << QStringLiteral("x") << QVariant() << QString()
        << QVariant(QStringLiteral("b")) << QStringLiteral("x") << QVariant(QStringLiteral("b"))
        << qint64(2);
    // The row above has no thinking at all, this one an empty text; neither gets a blank line in
    // front of the new reasoning.
    QTest::newRow("reasoning onto empty thinking")
        << assistant << QStringLiteral("x") << QVariant(QString(QLatin1String(""))) << QString()
        << QVariant(QStringLiteral("b")) << QStringLiteral("x") << QVariant(QStringLiteral("b"))
        << qint64(2);
    // Trimming leaves nothing of this reasoning, so no blank line is added either, while the text
    // still is.
    QTest::newRow("blank reasoning keeps the thinking")
        << assistant << QStringLiteral("x") << QVariant(QStringLiteral("a")) << QStringLiteral("y")
        << QVariant(QStringLiteral(" \t")) << QStringLiteral("xy") << QVariant(QStringLiteral("a"))
        << qint64(2);
    QTest::newRow("nothing to append")
        << assistant << QStringLiteral("x") << QVariant(QStringLiteral("a")) << QString()
        << QVariant(QStringLiteral("   ")) << QStringLiteral("x") << QVariant(QStringLiteral("a"))
        << qint64(7); // the stored, deliberately wrong count stays
    QTest::newRow("user message") << QStringLiteral("user") << QStringLiteral("Hello") << QVariant()
                                  << QStringLiteral("!") << QVariant() << QStringLiteral("Hello!")
                                  << QVariant() << qint64(3);
}

void TestMessagesDao::append()
{
    QFETCH(QString, role);
    QFETCH(QString, content);
    QFETCH(QVariant, thinking);
    QFETCH(QString, text);
    QFETCH(QVariant, reasoning);
    QFETCH(QString, newContent);
    QFETCH(QVariant, newThinking);
    QFETCH(qint64, tokens);

    // Stored with a token count of 7, which fits none of the texts in the table, so a recount
    // shows.
    const qint64 id = addMessage(c(), m_seeded.chat, role, content, 5, stamp(40), thinking, 0, 7);
    // The initial alternative mirrors the message row, or the later outOfStep() check would start
    // from a mismatch.
    if (role == QLatin1String("assistant"))
        addAlternative(c(), id, 0, content, thinking, 7);

    wait(m_dao->appendToMessageAndActiveAlternative(id, text, optional(reasoning)));

    const db::Message message = MessagesDao::getMessageById(c(), id);
    QCOMPARE(message.content, newContent);
    QCOMPARE(variant(message.thinkingContent), newThinking);
    QCOMPARE(message.tokenCount, tokens);
    // For a user message the opposite holds: the append must not have created an alternative.
    if (role == QLatin1String("assistant"))
        QVERIFY(outOfStep(c(), id).isEmpty());
    else
        QVERIFY(MessagesDao::getAlternativesForMessage(c(), id).isEmpty());
}

void TestMessagesDao::fork_data()
{
    // Messages up to and including this sort order are copied.
    QTest::addColumn<qint64>("lastSortOrder");
    QTest::addColumn<bool>("summaryEnabled");
    QTest::addColumn<qint64>("messageCount");
    QTest::addColumn<QVariant>("lastMessageAt");
    QTest::newRow("at the first message") << qint64(0) << true << qint64(1) << QVariant(stamp(10));
    QTest::newRow("at the last message") << qint64(2) << false << qint64(3) << QVariant(stamp(30));
    // -1 copies no message, yet the chat is still created, with 0 messages and no last message
    // time.
    QTest::newRow("before every message") << qint64(-1) << true << qint64(0) << QVariant();
}

void TestMessagesDao::fork()
{
    QFETCH(qint64, lastSortOrder);
    QFETCH(bool, summaryEnabled);
    QFETCH(qint64, messageCount);
    QFETCH(QVariant, lastMessageAt);

    // Everything a chat can own; only messages, alternatives and links travel to the fork.
    const qint64 source = m_seeded.chat;
    const qint64 folder = addFolder(c(), QStringLiteral("Folder"));
    c().execute(QStringLiteral("UPDATE chats SET folder_id = ? WHERE id = ?"), { folder, source });
    tagChat(c(), source, addTag(c(), QStringLiteral("tag")));
    const qint64 book = addLorebook(c(), QStringLiteral("Book"));
    linkLorebook(c(), source, book);
    // A second link, so that the count of 2 on the fork shows both were copied.
    linkLorebook(c(), source, addLorebook(c(), QStringLiteral("Other")));
    addActiveEntry(c(), source, book);
    // The source's summary is enabled and has content. The row with summaryEnabled false therefore
    // shows that the flag comes from the argument and not from the source.
    c().execute(QStringLiteral("INSERT INTO chat_summaries (chat_id, content, enabled, "
                               "last_summarized_sort_order, summarized_message_count, created_at, "
                               "updated_at) VALUES (?, 'old', 1, 1, 2, ?, ?)"),
        { source, stamp(0), stamp(0) });

    auto chat = db::ChatsCompanion::insert(m_seeded.character);
    chat.title = QStringLiteral("Fork");
    const qint64 fork
        = wait(m_dao->forkChatWithMessages(chat, source, summaryEnabled, lastSortOrder));

    const db::Chat forked = MessagesDao::getChatById(c(), fork);
    QCOMPARE(forked.title, QStringLiteral("Fork"));
    // The source sits in a folder, but the companion names none, so the fork has none.
    QCOMPARE(forked.folderId, std::nullopt);
    QCOMPARE(forked.messageCount, messageCount);
    QCOMPARE(column(c(), QStringLiteral("chats"), QStringLiteral("last_message_at"), fork),
        lastMessageAt);

    // The copies hold the same stored texts, time stamps included, in the same order.
    const QString messageSql = QStringLiteral(
        "SELECT role, content, thinking_content, active_alternative_index, token_count, "
        "sort_order, created_at FROM messages WHERE chat_id = ? AND sort_order <= ? "
        "ORDER BY sort_order");
    // Row ids are left out of the select, because the copies have new ones. The sort order
    // identifies a message on both sides.
    QCOMPARE(rows(c(), messageSql, { fork, lastSortOrder }),
        rows(c(), messageSql, { source, lastSortOrder }));
    // Two empty results would be equal as well, so the number of rows is checked on its own.
    QCOMPARE(rows(c(), messageSql, { fork, lastSortOrder }).size(), messageCount);
    // Alternatives are matched through the sort order of their message, since the message ids
    // differ between the chats.
    const QString alternativeSql = QStringLiteral(
        "SELECT m.sort_order, a.alternative_index, a.content, a.thinking_content, a.token_count, "
        "a.created_at FROM message_alternatives a JOIN messages m ON m.id = a.message_id "
        "WHERE m.chat_id = ? AND m.sort_order <= ? ORDER BY m.sort_order, a.alternative_index");
    QCOMPARE(rows(c(), alternativeSql, { fork, lastSortOrder }),
        rows(c(), alternativeSql, { source, lastSortOrder }));

    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chat_lorebook_links"),
                 QStringLiteral("chat_id = %1").arg(fork)),
        2);
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("chat_tag_assignments"),
                 QStringLiteral("chat_id = %1").arg(fork)),
        0);
    QCOMPARE(TestDatabase::count(c(), QStringLiteral("active_lorebook_entries"),
                 QStringLiteral("chat_id = %1").arg(fork)),
        0);

    // The fork gets a summary row of its own, with nothing summarized yet, instead of a copy of
    // 'old'.
    const auto summary = ChatSummariesDao::getSummaryForChat(c(), fork);
    QVERIFY(summary);
    QCOMPARE(summary->content, QString());
    QCOMPARE(summary->enabled, summaryEnabled);
    QCOMPARE(summary->lastSummarizedSortOrder, std::nullopt);
    QCOMPARE(summary->summarizedMessageCount, 0);

    // The source is read, never written.
    QCOMPARE(MessagesDao::getMessageCountForChat(c(), source), 3);
    // The stale 99 is still there, so forking did not refresh the source chat.
    QCOMPARE(MessagesDao::getChatById(c(), source).messageCount, 99);
}

void TestMessagesDao::batchImport()
{
    // The ids in the records are placeholders; the import puts in the new ones.
    QList<db::MessagesCompanion> messages {
        newMessage(0, QStringLiteral("assistant"), QStringLiteral("Hi"), 0, stamp(3)),
        newMessage(0, QStringLiteral("user"), QStringLiteral("Yo"), 1, stamp(4)),
        newMessage(0, QStringLiteral("assistant"), QStringLiteral("B"), 2, stamp(2)),
    };
    // The content "B" of the third message belongs to alternative 1, so the index has to say so
    // for the imported row to be in step.
    messages[2].activeAlternativeIndex = 1;
    auto alternative = [](qint64 index, const QString& content, int second) {
        auto record = db::MessageAlternativesCompanion::insert(0, index, content);
        record.createdAt = Timestamp::decode(stamp(second));
        return record;
    };
    // The key is the position of the message in the list above, not an id. Position 1, the user
    // message, has no key and gets no alternatives.
    const QMap<int, QList<db::MessageAlternativesCompanion>> alternatives {
        { 0, { alternative(0, QStringLiteral("Hi"), 3) } },
        { 2, { alternative(0, QStringLiteral("A"), 1), alternative(1, QStringLiteral("B"), 2) } },
    };
    auto chat = db::ChatsCompanion::insert(m_seeded.character);
    chat.title = QStringLiteral("Imported");

    const qint64 id = wait(m_dao->batchInsertChatWithMessages(chat, messages, alternatives));

    const QList<db::Message> stored = MessagesDao::getMessagesForChat(c(), id);
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(1).content, QStringLiteral("Yo"));
    // Imported messages keep their own creation times and do not get the time of the import.
    QCOMPARE(Timestamp::encode(stored.at(1).createdAt), stamp(4));
    QCOMPARE(MessagesDao::getAlternativesForMessage(c(), stored.at(0).id).size(), 1);
    QVERIFY(MessagesDao::getAlternativesForMessage(c(), stored.at(1).id).isEmpty());
    const auto last = MessagesDao::getAlternativesForMessage(c(), stored.at(2).id);
    QCOMPARE(last.size(), 2);
    QCOMPARE(last.at(0).content, QStringLiteral("A"));
    QCOMPARE(Timestamp::encode(last.at(0).createdAt), stamp(1));
    QVERIFY(outOfStep(c(), stored.at(2).id).isEmpty());

    const db::Chat imported = MessagesDao::getChatById(c(), id);
    QCOMPARE(imported.title, QStringLiteral("Imported"));
    QCOMPARE(imported.messageCount, 3);
    // The latest time is the second message's stamp(4), not that of the last message in order,
    // which is stamp(2).
    QCOMPARE(Timestamp::encode(*imported.lastMessageAt), stamp(4));
}

void TestMessagesDao::allOrNothing_data()
{
    // An empty trigger means that the operation's own input causes the failure.
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<Failing>("operation");

    // Makes any insert into message_alternatives fail. A trigger is stored in the database file,
    // so it also applies to the connection behind the DAO, although the side connection creates
    // it.
    const QString poisonAlternatives
        = QStringLiteral("CREATE TRIGGER poison BEFORE INSERT ON message_alternatives "
                         "BEGIN SELECT RAISE(ABORT, 'poisoned'); END");
    // Fails the very last step, after the alternative and the message row have been written.
    const QString poisonRefresh
        = QStringLiteral("CREATE TRIGGER poison BEFORE UPDATE OF message_count ON chats "
                         "BEGIN SELECT RAISE(ABORT, 'poisoned'); END");

    // An alternative needs the id of its new message, so by the time its copy fails the fork
    // already has a chat and a message to undo.
    QTest::newRow("fork whose alternative copy fails")
        << poisonAlternatives << Failing([](MessagesDao& dao, const Seeded& s) {
               wait(dao.forkChatWithMessages(
                   db::ChatsCompanion::insert(s.character), s.chat, true, 2));
           });
    QTest::newRow("import with a duplicate alternative index")
        << QString() << Failing([](MessagesDao& dao, const Seeded& s) {
               // Index 0 is given twice for the one message, which the import has to refuse.
               const auto duplicate = db::MessageAlternativesCompanion::insert(0, 0, QString());
               wait(dao.batchInsertChatWithMessages(db::ChatsCompanion::insert(s.character),
                   { db::MessagesCompanion::insert(0, QStringLiteral("assistant"), {}, 0) },
                   { { 0, { duplicate, duplicate } } }));
           });
    QTest::newRow("import with a message without role")
        << QString() << Failing([](MessagesDao& dao, const Seeded& s) {
               // Content and sort order are set but the role is not. The valid message in front of
               // it must not be left behind.
               db::MessagesCompanion roleless;
               roleless.content = QStringLiteral("x");
               roleless.sortOrder = 1;
               wait(dao.batchInsertChatWithMessages(db::ChatsCompanion::insert(s.character),
                   { db::MessagesCompanion::insert(0, QStringLiteral("user"), {}, 0), roleless },
                   {}));
           });
    QTest::newRow("regenerate whose refresh fails")
        << poisonRefresh << Failing([](MessagesDao& dao, const Seeded& s) {
               wait(dao.saveAlternativeAndActivate(s.reply, QStringLiteral("x"), {}, 1));
           });
    // The deletion itself succeeds; the failing refresh has to bring the removed messages and
    // their alternatives back.
    QTest::newRow("truncate whose refresh fails")
        << poisonRefresh << Failing([](MessagesDao& dao, const Seeded& s) {
               wait(dao.deleteMessagesAfter(s.chat, 0));
           });
}

void TestMessagesDao::allOrNothing()
{
    QFETCH(QString, trigger);
    QFETCH(Failing, operation);
    // Gives the fork a link to copy. chat_lorebook_links is part of the snapshot, so a copy left
    // behind would show.
    linkLorebook(c(), m_seeded.chat, addLorebook(c(), QStringLiteral("Book")));
    if (!trigger.isEmpty())
        c().execute(trigger);
    // Taken after the trigger and the link are in place, as both are preparation and not part of
    // the operation.
    const QStringList before = snapshot(c());

    // The rows fail in different ways, so any std::exception is accepted; what counts is the state
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(std::exception, operation(*m_dao, m_seeded));

    // The side connection reads what the DAO's connection has committed, so half an operation that
    // was kept would appear here.
    QCOMPARE(snapshot(c()), before);
}

void TestMessagesDao::watchedQueries_data()
{
    QTest::addColumn<WatchCase>("watchCase");

    // The lambdas read m_seeded when they run; init() fills it before each row.
    const auto otherChatMessage = [this](Connection& c) {
        const qint64 other = addChat(c, m_seeded.character);
        MessagesDao::insertMessage(c,
            db::MessagesCompanion::insert(other, QStringLiteral("user"), QStringLiteral("x"), 0));
    };

    // The second member changes a message of the watched chat, the third writes other tables only,
    // and the last adds a message to another chat, that is, to the watched table but outside the
    // result.
    QTest::newRow("messages of a chat") << WatchCase {
        [this]() -> std::unique_ptr<LiveQueryBase> {
            return m_dao->watchMessagesForChat(m_seeded.chat);
        },
        [this](Connection& c) {
            c.execute(QStringLiteral("UPDATE messages SET content = 'sneaked' WHERE id = ?"),
                { m_seeded.question });
        },
        [this](Connection& c) {
            c.execute(QStringLiteral("UPDATE chats SET title = 'renamed' WHERE id = ?"),
                { m_seeded.chat });
            c.execute(QStringLiteral("UPDATE message_alternatives SET content = 'y'"));
        },
        otherChatMessage,
    };
    // The same pattern for alternatives: a change to the greeting's own rows, then a message in
    // another chat, which writes no alternative, then a new alternative for the reply, in the
    // watched table but under a different message.
    QTest::newRow("alternatives of a message") << WatchCase {
        [this]() -> std::unique_ptr<LiveQueryBase> {
            return m_dao->watchAlternativesForMessage(m_seeded.greeting);
        },
        [this](Connection& c) {
            c.execute(QStringLiteral("UPDATE message_alternatives SET content = 'sneaked' "
                                     "WHERE message_id = ?"),
                { m_seeded.greeting });
        },
        otherChatMessage,
        [this](Connection& c) {
            MessagesDao::saveAlternativeAndActivate(c, m_seeded.reply, QStringLiteral("z"), {}, 1);
        },
    };
}

void TestMessagesDao::watchedQueries()
{
    QFETCH(WatchCase, watchCase);
    watchCase.check(*m_db, c());
}

QTEST_GUILESS_MAIN(TestMessagesDao)
#include "tst_messagesdao.moc"
