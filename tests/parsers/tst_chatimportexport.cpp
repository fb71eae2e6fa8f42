/*
 * Imports chat files into a database, reads the stored rows back through the DAOs or plain SQL,
 * and exports them again, comparing the results with exact values. A run starts in init() with a
 * new database and one character; importFile() then takes the path chosen by the global data row
 * and turns a refusal into an Outcome holding the message. Several tests alter the database in
 * between, by triggers that refuse an insert or by updates that plant odd values, so init() must
 * come first and the database must not be shared between runs. The file tests also change folder
 * permissions and a process limit, which scope guards put back.
 */
#include "../data/daotesthelpers.h"
#include "app/appcontext.h"
#include "core/errors/chatexportexception.h"
#include "core/errors/chatimportexception.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/statement.h"
#include "data/parsers/chatexportservice.h"
#include "data/parsers/chatimportservice.h"
#include "data/parsers/chatjsonlparser.h"
#include "importtestsupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using BlockingWait::wait;
using ImportTest::fixture;

namespace {

// Builds the header line of a chat file. `extra` goes unescaped between the braces of
// chat_metadata, so it must be JSON members without outer braces, such as "title":"T"; left empty,
// it gives an empty object. The line ends without a newline, which callers add in front of every
// message.
QString metaLine(const QString& extra = {})
{
    return QStringLiteral(R"({"character_name":"Knight","chat_metadata":{%1}})").arg(extra);
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the table for the test of
// the same name without that ending, so the two must be renamed together.
class TestChatImportExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void importsRealFiles_data();
    void importsRealFiles();
    void refusesFiles_data();
    void refusesFiles();
    void readsAByteOrderMark();
    void storesMessagesAndSwipes();
    void storesALongChatInOrder();
    void keepsAtMostAHundredSwipes();
    void cleansImportedText();
    void importsTheSummary();
    void failedImportStoresNothing_data();
    void failedImportStoresNothing();
    void messageLimitIsCheckedBeforeStoring();
    void checkpointsAfterTheImport_data();
    void checkpointsAfterTheImport();
    void importsInARowKeepTheLogShort();
    void exportsWhatIsStored();
    void exportsStoredBytes_data();
    void exportsStoredBytes();
    void refusesToExport();
    void roundTripsAFile();
    void exportReplacesTheFileALinkNames();
    void failedExportKeepsWhatWasThere_data();
    void failedExportKeepsWhatWasThere();
    void namesTheFile();

private:
    // Result of one import. On success chatId is set and error is empty; on a ChatImportException
    // chatId is empty and error holds its message. Other exceptions are not caught and fail the
    // test.
    struct Outcome {
        std::optional<qint64> chatId;
        QString error;
    };
    QString writeFile(const QString& name, const QByteArray& bytes);
    Outcome importFile(const QString& path);
    QList<QVariantList> select(const QString& sql, qint64 id);
    qint64 rows(const QString& table);

    // Holds the databases and written files of all runs. It is declared before m_app, so that on
    // destruction the application goes first and the directory is removed after it.
    QTemporaryDir m_dir;
    // Number of the current run, raised by every init(). It goes into the names of databases and
    // files, which keeps runs in the shared directory apart.
    int m_run = 0;
    std::unique_ptr<AppContext> m_app;
    // Id of the character "Aria" that init() inserts. Imports attach their chat to it, whatever
    // character name the file gives.
    qint64 m_character = 0;
};

// Runs before every test function and every data row, so row counts of whole tables can be
// compared with what a single import should have stored.
void TestChatImportExport::init()
{
    // The counter is raised before the name is built: the first run uses chats-1.db, and its files
    // start with 1 as well.
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("chats-%1.db").arg(++m_run))));
    auto body = [](Connection& c) { return DaoTest::insertCharacter(c, QStringLiteral("Aria")); };
    m_character = TestDatabase::runNow(m_app->database(), body);
}

// Qt Test calls this after a failed or skipped run too, so the old application is gone before the
// next init() builds another.
void TestChatImportExport::cleanup()
{
    m_app.reset();
}

// Puts the run number in front of the name and returns the full path: in run 7, "chat.txt" becomes
// "7chat.txt". The end of the name is untouched, because the tests of refused extensions depend on
// it.
QString TestChatImportExport::writeFile(const QString& name, const QByteArray& bytes)
{
    return ImportTest::writeFile(m_dir.filePath(QString::number(m_run) + name), bytes);
}

// Every case runs through both ways in: the two steps of the import dialog, and the file
// read and stored in one go (its messages stored while later lines are read), which must
// behave the same.
void TestChatImportExport::initTestCase_data()
{
    QTest::addColumn<bool>("inOneGo");
    QTest::newRow("parsed, then stored") << false;
    QTest::newRow("read and stored in one go") << true;
}

TestChatImportExport::Outcome TestChatImportExport::importFile(const QString& path)
{
    // The row comes from initTestCase_data(), not from the data table of the test that is running,
    // hence the global form of the macro.
    QFETCH_GLOBAL(bool, inOneGo);
    try {
        if (inOneGo)
            return { wait(m_app->chatImportService().importFile(path, m_character)), {} };
        // Parsing can throw as well, so it stands inside the try block: a file refused while
        // parsing and one refused while storing end in the same kind of Outcome.
        ChatParseResult parsed = ChatImportService::parseFile(path);
        return { wait(m_app->chatImportService().persistImport(std::move(parsed), m_character)),
            {} };
    } catch (const ChatImportException& error) {
        return { std::nullopt, error.message() };
    }
}

// Runs a query and returns its rows as lists of column values, in the order the query gives. The
// SQL must have one placeholder, which takes `id`. Placeholders count from 1, columns from 0. A
// query without rows gives an empty list.
QList<QVariantList> TestChatImportExport::select(const QString& sql, qint64 id)
{
    auto body = [sql, id](Connection& c) {
        Statement statement = c.prepare(sql);
        statement.bind(1, id);
        QList<QVariantList> result;
        while (statement.step()) {
            QVariantList row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row.append(statement.value(i));
            result.append(row);
        }
        return result;
    };
    return TestDatabase::runNow(m_app->database(), body);
}

qint64 TestChatImportExport::rows(const QString& table)
{
    return ImportTest::rows(m_app->database(), table);
}

// Real chat files of other programs: `title`, `messages`, and the creation times of the chat
// and of its first and last message, as the file gives them; or the error.
void TestChatImportExport::importsRealFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QDateTime>("created");
    QTest::addColumn<QDateTime>("firstSent");
    QTest::addColumn<QDateTime>("lastSent");

    // The dates of these rows carry no time zone and are expected as local time, so the rows hold
    // in whatever zone the test runs.
    const auto local = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
    };
    const auto epoch = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); };
    // An invalid time. As `created` it switches off the comparison of the chat's creation time; in
    // the rows that expect an error no time is looked at.
    const QDateTime none;
    QTest::newRow("Coding Sensei")
        << "chats/codex_Coding_Sensei_2025-5-16.jsonl"
        << "Imported: Coding Sensei" << 1 << QString() << local(2025, 5, 29, 1, 24)
        << local(2025, 5, 29, 1, 24) << local(2025, 5, 29, 1, 24);
    QTest::newRow("three swipes") << "chats/codex_Melissa_3swipes.jsonl"
                                  << "Imported: Melissa" << 2 << QString()
                                  << local(2025, 4, 28, 18, 20) << local(2025, 4, 28, 18, 20)
                                  << local(2025, 4, 28, 18, 26);
    QTest::newRow("CJK") << "chats/oyyouri_Seraphina_cjk_2024-09-19.jsonl"
                         << "Imported: Seraphina" << 13 << QString() << local(2024, 9, 19, 20, 3)
                         << local(2024, 9, 19, 20, 3) << local(2024, 12, 27, 20, 6);
    // Without a header, the first message is read as one that names no character.
    QTest::newRow("group chat without header")
        << "chats/codex_group_chat_no-header.jsonl"
        << "Imported: Unknown" << 1 << QString() << none << local(2025, 5, 19, 4, 41)
        << local(2025, 5, 19, 4, 41);
    QTest::newRow("0 bytes") << "chats/codex_group_chat_empty-0-bytes.jsonl" << QString() << 0
                             << "The file is empty" << none << none << none;
    // Early files wrote their dates as milliseconds since the epoch.
    QTest::newRow("epoch dates Aqua") << "chats/st_Aqua_1673181146000.jsonl"
                                      << "Imported: Aqua" << 1 << QString() << epoch(1674559896839)
                                      << epoch(1674563371558) << epoch(1674563371558);
    // The chat's time and the message's differ here by 5015481 ms, about 84 minutes, so a mix-up
    // of header date and message date cannot pass.
    QTest::newRow("epoch dates Darkness")
        << "chats/st_Darkness_1673225255706.jsonl"
        << "Imported: Darkness" << 1 << QString() << epoch(1674559899431) << epoch(1674564914912)
        << epoch(1674564914912);
    QTest::newRow("epoch dates Megumin")
        << "chats/st_Megumin_1673323621108.jsonl"
        << "Imported: Megumin" << 1 << QString() << epoch(1674559900991) << epoch(1674563153854)
        << epoch(1674563153854);
    QTest::newRow("pre-JSONL chat")
        << "chats/st_legacy_pre-jsonl_Aqua_1673181146000.json" << QString() << 0
        << "Unsupported file type: .json (expected .jsonl)" << none << none << none;
}

void TestChatImportExport::importsRealFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(int, messages);
    QFETCH(QString, error);
    QFETCH(QDateTime, created);
    QFETCH(QDateTime, firstSent);
    QFETCH(QDateTime, lastSent);
    // The fixtures may be absent, in which case the row is skipped instead of failing.
    if (!QFileInfo::exists(fixture(file)))
        QSKIP("the shared fixtures are not here");
    const Outcome outcome = importFile(fixture(file));
    QCOMPARE(outcome.error, error);
    // The error has already been compared, so this point without a chat means the expected
    // refusal. What remains to check is that no chat was left in the database.
    if (!outcome.chatId) {
        QCOMPARE(rows(QStringLiteral("chats")), 0);
        return;
    }
    const db::Chat chat = wait(m_app->chatsDao().getChatById(*outcome.chatId));
    QCOMPARE(chat.title, title);
    QCOMPARE(chat.characterId, m_character);
    QCOMPARE(chat.messageCount, messages);
    // Counts the whole table, which works because the database holds just this chat. The number
    // kept with the chat must agree with the rows that exist.
    QCOMPARE(rows(QStringLiteral("messages")), messages);
    if (created.isValid())
        QCOMPARE(chat.createdAt.toMSecsSinceEpoch(), created.toMSecsSinceEpoch());
    const QList<db::Message> stored = wait(m_app->messagesDao().getMessagesForChat(chat.id));
    // Taking the first and last element needs a non-empty list. The rows that expect a chat have
    // at least one message, and a wrong count has already ended the test above.
    QCOMPARE(stored.first().createdAt.toMSecsSinceEpoch(), firstSent.toMSecsSinceEpoch());
    QCOMPARE(stored.last().createdAt.toMSecsSinceEpoch(), lastSent.toMSecsSinceEpoch());
}

void TestChatImportExport::refusesFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Content that would import under a proper name, so the first two rows can be refused for
    // their extension alone.
    const QByteArray good = (metaLine() + "\n{\"mes\":\"x\"}").toUtf8();
    QTest::newRow("other extension")
        << "chat.txt" << good << "Unsupported file type: .txt (expected .jsonl)";
    QTest::newRow("no extension") << "chat" << good << "Unsupported file type: . (expected .jsonl)";
    // The byte 0xFF cannot occur in UTF-8. The line would otherwise be valid JSON, so the encoding
    // is what gets the file refused.
    QTest::newRow("not UTF-8") << "chat.jsonl" << QByteArray("{\"mes\":\"\xff\"}")
                               << "Could not read the selected file";
    // The upper-case extension is accepted: the error is about the content, not the file type. The
    // header is fine, but neither "{" nor a lone quote is a complete JSON value, which leaves no
    // message.
    QTest::newRow("broken lines only")
        << "chat.JSONL" << (metaLine() + "\n{\n\"\n").toUtf8() << "No valid messages found in file";
}

void TestChatImportExport::refusesFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QCOMPARE(importFile(writeFile(name, bytes)).error, error);
    QCOMPARE(rows(QStringLiteral("chats")), 0);
}

// The mark stands in front of the header's opening brace. One stored message means that the header
// was not counted as a message and that the line after it was not lost.
void TestChatImportExport::readsAByteOrderMark()
{
    const QByteArray text = "\xEF\xBB\xBF" + (metaLine() + "\n{\"mes\":\"x\"}").toUtf8();
    const Outcome outcome = importFile(writeFile(QStringLiteral("bom.jsonl"), text));
    QCOMPARE(outcome.error, QString());
    QCOMPARE(rows(QStringLiteral("messages")), 1);
}

void TestChatImportExport::storesMessagesAndSwipes()
{
    // The replacement puts create_date in front of character_name, at the top level of the header
    // and outside chat_metadata. Header and message use different date notations on purpose of
    // comparison: 17h04m in the one, an ISO time in the other.
    const QString text
        = metaLine(QStringLiteral(R"("title":"Kept title")"))
              .replace(QStringLiteral("\"character_name\""),
                  QStringLiteral(R"("create_date":"2025-03-01@17h04m","character_name")"))
        + "\n"
          R"({"is_user":true,"mes":"Hello","send_date":"2025-03-01T17:05:00.000","swipes":["Hello","ignored"]})"
        + "\n"
          R"({"mes":"x","swipe_id":1,"swipes":["one","two","three"],"extra":{"loomwell_thinking":"why"}})"
        + "\n"
          R"({"mes":"single","extra":{"loomwell_thinking":"t"}})";
    // Taken before the import and moved back one second, so that a stored time of coarser
    // precision does not count as earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Outcome outcome = importFile(writeFile(QStringLiteral("c.jsonl"), text.toUtf8()));
    QVERIFY(outcome.chatId);
    const db::Chat chat = wait(m_app->chatsDao().getChatById(*outcome.chatId));
    QCOMPARE(chat.title, QStringLiteral("Kept title"));
    QCOMPARE(chat.createdAt, QDateTime(QDate(2025, 3, 1), QTime(17, 4), Qt::LocalTime));
    QCOMPARE(chat.messageCount, 3);
    QVERIFY(!chat.personaId && !chat.systemPromptId && !chat.folderId);

    const auto messages = wait(m_app->messagesDao().getMessagesForChat(*outcome.chatId));
    QCOMPARE(messages.size(), 3);
    // The user message has two swipes in the file, but its content comes from "mes" and, as the
    // query below shows, no alternatives are stored for it.
    QCOMPARE(messages[0].role, QStringLiteral("user"));
    QCOMPARE(messages[0].content, QStringLiteral("Hello"));
    QCOMPARE(messages[0].createdAt, QDateTime(QDate(2025, 3, 1), QTime(17, 5), Qt::LocalTime));
    QCOMPARE(messages[1].role, QStringLiteral("assistant"));
    // The shown swipe wins over "mes": swipe_id 1 picks "two" from the list, and the "x" of the
    // line is not used.
    QCOMPARE(messages[1].content, QStringLiteral("two"));
    QCOMPARE(messages[1].activeAlternativeIndex, 1);
    QCOMPARE(messages[1].thinkingContent, QStringLiteral("why"));
    QCOMPARE(messages[1].tokenCount, 2);
    QCOMPARE(messages[1].sortOrder, 1);
    // Without a date the import's own time is used.
    QVERIFY(messages[2].createdAt >= before);

    const QString alternatives = QStringLiteral(
        "SELECT alternative_index, content, thinking_content FROM message_alternatives "
        "WHERE message_id = ? ORDER BY alternative_index");
    // Alternatives belong to assistant messages. The thinking text goes to the active one, here
    // index 1, and the others hold NULL. A message without swipes still gets one alternative,
    // index 0, made from its content.
    QCOMPARE(select(alternatives, messages[0].id), QList<QVariantList>());
    QCOMPARE(select(alternatives, messages[1].id),
        (QList<QVariantList> { { qint64(0), "one", QVariant() }, { qint64(1), "two", "why" },
            { qint64(2), "three", QVariant() } }));
    QCOMPARE(select(alternatives, messages[2].id),
        (QList<QVariantList> { { qint64(0), "single", "t" } }));
}

// Hundreds of messages go into the store several rows per statement and in several batches:
// every swipe must land on its own message, in order, across those seams.
void TestChatImportExport::storesALongChatInOrder()
{
    QString text = metaLine();
    QList<QVariantList> expected;
    // For i = 13 the remainder by 7 is 6, so it is an assistant message with 13 % 5 + 1 = 4
    // swipes, m13s0 to m13s3, and swipe_id 3. For i = 14 the remainder is 0 and the user message
    // "u14" is written.
    for (int i = 0; i < 600; ++i) {
        const int swipes = (i % 7 == 0) ? 0 : i % 5 + 1; // no swipes: stored as a user message
        if (swipes == 0) {
            text += QStringLiteral("\n{\"is_user\":true,\"mes\":\"u%1\"}").arg(i);
            continue;
        }
        QStringList list;
        for (int j = 0; j < swipes; ++j) {
            list << QStringLiteral("\"m%1s%2\"").arg(i).arg(j);
            expected.append({ qint64(i), qint64(j), QStringLiteral("m%1s%2").arg(i).arg(j) });
        }
        // Chained arg() calls fill the lowest placeholder left, in all its places: first the
        // message number, then the index of the last swipe, which occurs twice, then the list.
        // None of the inserted texts contains a percent sign that a later call could replace.
        text += QStringLiteral("\n{\"mes\":\"m%1s%2\",\"swipe_id\":%2,\"swipes\":[%3]}")
                    .arg(i)
                    .arg(swipes - 1)
                    .arg(list.join(QLatin1Char(',')));
    }
    const Outcome outcome = importFile(writeFile(QStringLiteral("long.jsonl"), text.toUtf8()));
    QVERIFY(outcome.chatId);
    // The join drops messages without alternatives, which are the user messages, just as
    // `expected` leaves them out. The ordering repeats the order in which `expected` was filled;
    // without it the lists could not be compared.
    QCOMPARE(select(QStringLiteral("SELECT m.sort_order, a.alternative_index, a.content "
                                   "FROM messages m JOIN message_alternatives a "
                                   "ON a.message_id = m.id WHERE m.chat_id = ? "
                                   "ORDER BY m.sort_order, a.alternative_index"),
                 *outcome.chatId),
        expected);
    const auto messages = wait(m_app->messagesDao().getMessagesForChat(*outcome.chatId));
    QCOMPARE(messages.size(), 600);
    for (int i = 0; i < 600; ++i) {
        QCOMPARE(messages[i].sortOrder, i);
        // The last swipe is the shown one and its index is i % 5, so message 13 must read "m13s3".
        QCOMPARE(messages[i].content,
            i % 7 == 0 ? QStringLiteral("u%1").arg(i) : QStringLiteral("m%1s%2").arg(i).arg(i % 5));
    }
}

void TestChatImportExport::keepsAtMostAHundredSwipes()
{
    QStringList swipes;
    for (int i = 0; i < 150; ++i)
        swipes.append(QStringLiteral("\"s%1\"").arg(i));
    const QString list = swipes.join(QLatin1Char(','));
    // Both messages have the same 150 swipes and no "mes". They differ in the shown swipe: 3 lies
    // among the first hundred, 120 beyond them.
    const QString text = metaLine() + "\n"
        + QStringLiteral(R"({"swipe_id":3,"swipes":[%1]})").arg(list) + "\n"
        + QStringLiteral(R"({"swipe_id":120,"swipes":[%1]})").arg(list);
    const Outcome outcome = importFile(writeFile(QStringLiteral("many.jsonl"), text.toUtf8()));
    QVERIFY(outcome.chatId);
    const auto messages = wait(m_app->messagesDao().getMessagesForChat(*outcome.chatId));
    const QString sql = QStringLiteral(
        "SELECT min(alternative_index), max(alternative_index), count(*) FROM message_alternatives "
        "WHERE message_id = ?");
    // Lowest index 0, highest 99 and a count of 100: the first hundred places are kept and the
    // numbering starts at 0.
    QCOMPARE(select(sql, messages[0].id),
        (QList<QVariantList> { { qint64(0), qint64(99), qint64(100) } }));
    QCOMPARE(messages[0].activeAlternativeIndex, 3);
    // The shown swipe lies past the hundred kept: it takes the last place and stays shown.
    QCOMPARE(messages[1].content, QStringLiteral("s120"));
    QCOMPARE(messages[1].activeAlternativeIndex, 99);
    const auto kept = wait(m_app->messagesDao().getAlternativesForMessage(messages[1].id));
    QCOMPARE(kept.size(), 100);
    // The swipe before the last place is still the one from the file, so s120 has displaced s99
    // and nothing else.
    QCOMPARE(kept[98].content, QStringLiteral("s98"));
    QCOMPARE(kept[99].content, QStringLiteral("s120"));
}

// HTML in the file is turned into Markdown in the content, in the swipes and in the thinking text,
// which is why all three carry tags here.
void TestChatImportExport::cleansImportedText()
{
    const QString text = metaLine() + "\n"
        + R"({"is_user":true,"mes":"<p>Hi <b>there</b></p><script>x</script>"})" + "\n"
        + R"({"swipes":["<i>a</i>&#99999999;","&#xD800;<br>b"],"extra":{"loomwell_thinking":"<em>t</em>"}})";
    const Outcome outcome = importFile(writeFile(QStringLiteral("html.jsonl"), text.toUtf8()));
    QVERIFY2(outcome.chatId, qPrintable(outcome.error));
    const auto messages = wait(m_app->messagesDao().getMessagesForChat(*outcome.chatId));
    // Bold tags become asterisks and the end of the paragraph a blank line. The script tags go,
    // while the text between them stays as "x".
    QCOMPARE(messages[0].content, QStringLiteral("Hi **there**\n\nx"));
    QCOMPARE(messages[0].tokenCount, 5);
    // Character references that name no character stay as they were written: 99999999 is above the
    // highest code point, 0x10FFFF, and 0xD800 in the second swipe is half of a surrogate pair.
    QCOMPARE(messages[1].content, QStringLiteral("*a*&#99999999;"));
    QCOMPARE(messages[1].thinkingContent, QStringLiteral("*t*"));
    const auto swipes = wait(m_app->messagesDao().getAlternativesForMessage(messages[1].id));
    QCOMPARE(swipes[1].content, QStringLiteral("&#xD800;\nb"));
}

// The summary travels inside chat_metadata. Its numbers are stored as given: the last summarized
// sort order is 4 although this chat has a single message, with sort order 0. The milliseconds of
// its time must survive too.
void TestChatImportExport::importsTheSummary()
{
    const QString text
        = metaLine(QStringLiteral(
              R"("loomwell_summary":{"version":1,"content":"Story","enabled":false,"last_summarized_sort_order":4,"summarized_message_count":5,"last_summarized_at":"2025-03-02T08:00:00.250"})"))
        + "\n{\"mes\":\"x\"}";
    const Outcome outcome = importFile(writeFile(QStringLiteral("s.jsonl"), text.toUtf8()));
    QVERIFY(outcome.chatId);
    const auto summary = wait(m_app->chatSummariesDao().getSummaryForChat(*outcome.chatId));
    QVERIFY(summary);
    QCOMPARE(summary->content, QStringLiteral("Story"));
    QCOMPARE(summary->enabled, false);
    QCOMPARE(summary->lastSummarizedSortOrder, 4);
    QCOMPARE(summary->summarizedMessageCount, 5);
    QCOMPARE(summary->lastSummarizedAt,
        QDateTime(QDate(2025, 3, 2), QTime(8, 0, 0, 250), Qt::LocalTime));
}

// The messages reach the database in batches while later ones are still prepared; a refusal
// anywhere, also after several batches went in, leaves nothing of the chat.
void TestChatImportExport::failedImportStoresNothing_data()
{
    // `before` and `after` are the numbers of acceptable messages around the refused one. With 700
    // and 300 the file has 1001 messages, well below the limit on messages, so the database is
    // what refuses it.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("second message") << 1 << 0;
    QTest::newRow("in a later batch") << 700 << 300;
    QTest::newRow("last message") << 1000 << 0;
}

void TestChatImportExport::failedImportStoresNothing()
{
    QFETCH(int, before);
    QFETCH(int, after);
    // The trigger makes the insert of the text "bad" fail and lets the others through, so earlier
    // messages do reach the database before the import breaks off.
    auto trap = [](Connection& c) {
        c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON message_alternatives "
                                 "WHEN NEW.content = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    };
    TestDatabase::runNow(m_app->database(), trap);
    QString text = metaLine();
    for (int i = 0; i < before; ++i)
        text += QStringLiteral("\n{\"mes\":\"ok\"}");
    // The refused text is the second swipe: the first swipe of the same message is accepted, and
    // the failure falls in the middle of a message.
    text += QStringLiteral("\n{\"swipes\":[\"fine\",\"bad\"]}");
    for (int i = 0; i < after; ++i)
        text += QStringLiteral("\n{\"swipes\":[\"fine\"]}");
    QCOMPARE(importFile(writeFile(QStringLiteral("f.jsonl"), text.toUtf8())).error,
        QStringLiteral("Failed to save the imported chat"));
    // All three tables are counted, since rows left in one of them would not show in the others.
    QCOMPARE(rows(QStringLiteral("chats")), 0);
    QCOMPARE(rows(QStringLiteral("messages")), 0);
    QCOMPARE(rows(QStringLiteral("message_alternatives")), 0);
}

void TestChatImportExport::messageLimitIsCheckedBeforeStoring()
{
    // Writes a file with the given number of messages and returns its path. The number is part of
    // the name, so both files can exist in one run.
    const auto file = [this](int count) {
        QString text = metaLine();
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("\n{\"mes\":\"m%1\"}").arg(i);
        return writeFile(QStringLiteral("n%1.jsonl").arg(count), text.toUtf8());
    };
    QCOMPARE(importFile(file(10001)).error,
        QStringLiteral("Too many messages (10001). Maximum is 10000."));
    QCOMPARE(rows(QStringLiteral("chats")), 0);
    // The limit itself is still allowed: 10000 messages are stored, one more is refused.
    const Outcome full = importFile(file(10000));
    QVERIFY(full.chatId);
    QCOMPARE(wait(m_app->chatsDao().getChatById(*full.chatId)).messageCount, 10000);

    const QString big = writeFile(QStringLiteral("big.jsonl"), {});
    QFile resized(big);
    // One byte more than 50 * 1024 * 1024 = 52428800. The file is stretched without writing any
    // chat lines, and the error names the size, so the size is checked before the content matters.
    // Rounded to one decimal, both sizes in the message read 50.0.
    QVERIFY(resized.resize(52428801));
    QCOMPARE(importFile(big).error,
        QStringLiteral("chat import is too large (50.0 MB). Maximum chat import size is 50.0 MB."));
}

// The import's commit leaves the log to a job of its own; whatever the outcome, the automatic
// checkpoint and the sync at every commit are in force again afterwards, or the log would grow
// with every later write and later commits would not wait for the disk.
void TestChatImportExport::checkpointsAfterTheImport_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("stored") << false;
    QTest::newRow("refused by the database") << true;
}

void TestChatImportExport::checkpointsAfterTheImport()
{
    QFETCH(bool, refused);
    auto autoCheckpoint = [](Connection& c) { return c.autoCheckpointPages(); };
    const int pages = TestDatabase::runNow(m_app->database(), autoCheckpoint);
    // SQLite takes zero or less as "no automatic checkpoint". Starting from such a value, the
    // comparison after the import would prove nothing.
    QVERIFY(pages > 0);
    // This trigger has no condition, so the first alternative to be stored ends the import.
    if (refused) {
        auto trap = [](Connection& c) {
            c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON message_alternatives "
                                     "BEGIN SELECT RAISE(ABORT, 'no'); END"));
        };
        TestDatabase::runNow(m_app->database(), trap);
    }
    // Copies the log into the database file and cuts the log to zero length. It must run after the
    // trigger is created and before the size is taken, or earlier writes could account for the
    // growth measured later.
    auto checkpoint
        = [](Connection& c) { c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); };
    TestDatabase::runNow(m_app->database(), checkpoint);
    const QString databaseFile = m_app->database().path();
    const qint64 sizeBefore = QFileInfo(databaseFile).size();

    // Forty swipes of 400 letters, at least 16000 bytes of new text, so that the database file has
    // to grow once they are copied into it.
    QString text = metaLine();
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("\n{\"swipes\":[\"%1\"]}")
                    .arg(QString(400, QLatin1Char('a' + i % 26)));
    // Reads the setting on the connection in use. It is taken before the import as well, so the
    // test does not depend on a particular level.
    auto synchronous
        = [](Connection& c) { return c.selectValue(QStringLiteral("PRAGMA synchronous")).toInt(); };
    const int syncBefore = TestDatabase::runNow(m_app->database(), synchronous);
    const Outcome outcome = importFile(writeFile(QStringLiteral("c.jsonl"), text.toUtf8()));
    QCOMPARE(outcome.chatId.has_value(), !refused);
    QCOMPARE(TestDatabase::runNow(m_app->database(), autoCheckpoint), pages);
    // The import's commit alone skips the sync of the log; later ones sync it again.
    QCOMPARE(TestDatabase::runNow(m_app->database(), synchronous), syncBefore);
    // Far below the automatic threshold, so only the import's own checkpoint can have brought
    // the chat's pages into the database file.
    wait(m_app->database().checkpointSettled());
    // A refused import commits nothing, so no growth can be demanded of it.
    if (!refused)
        QVERIFY(QFileInfo(databaseFile).size() > sizeBefore);
}

// The log is copied into the file beside the worker. An import that started while that copy
// was still running could not start the log over, and a series of imports would grow it by
// each one's size.
void TestChatImportExport::importsInARowKeepTheLogShort()
{
    QString text = metaLine();
    for (int i = 0; i < 1500; ++i)
        text += QStringLiteral("\n{\"swipes\":[\"%1\"]}")
                    .arg(QString(1000, QLatin1Char('a' + i % 26)));
    // The same file of 1500 messages is imported five times, so every import adds about the same
    // amount to the log.
    const QString path = writeFile(QStringLiteral("series.jsonl"), text.toUtf8());
    // SQLite keeps the write-ahead log beside the database, under its name with "-wal" added.
    const QString log = m_app->database().path() + QStringLiteral("-wal");
    QVERIFY(importFile(path).chatId);
    // Waits for the first copy to end, so that the measured size is that of one import alone. The
    // later imports follow one another without this wait, which is the case under test.
    wait(m_app->database().checkpointSettled());
    const qint64 oneImport = QFileInfo(log).size();
    // 1500 messages of 1000 letters are 1500000 bytes. A smaller log would mean that the import
    // did not pass through it or that it was cut, and the comparison below would lack its measure.
    QVERIFY(oneImport > 1500 * 1000);
    for (int i = 0; i < 4; ++i)
        QVERIFY(importFile(path).chatId);
    // A log that is started over stays near the size of one import. One that is only appended to
    // would reach about five times that size, far past the limit of one and a half.
    QVERIFY2(QFileInfo(log).size() < oneImport * 3 / 2,
        qPrintable(QStringLiteral("%1 after one import, %2 after five")
                       .arg(oneImport)
                       .arg(QFileInfo(log).size())));
}

void TestChatImportExport::exportsWhatIsStored()
{
    const QString text = metaLine(QStringLiteral(R"("title":"T")")) + "\n"
        + R"({"is_user":true,"mes":"u","send_date":"2025-03-01T17:05:00.120"})" + "\n"
        + R"({"swipe_id":1,"swipes":["a","b","c"],"extra":{"loomwell_thinking":"th"}})";
    const Outcome outcome = importFile(writeFile(QStringLiteral("e.jsonl"), text.toUtf8()));
    QVERIFY(outcome.chatId);
    const auto messages = wait(m_app->messagesDao().getMessagesForChat(*outcome.chatId));
    // An active index past the alternatives is written as the last one.
    auto body = [id = messages[1].id](Connection& c) {
        c.execute(QStringLiteral("UPDATE messages SET active_alternative_index = 9 WHERE id = ?"),
            { id });
    };
    TestDatabase::runNow(m_app->database(), body);

    const QStringList lines
        = wait(m_app->chatExportService().exportToText(*outcome.chatId)).split(QLatin1Char('\n'));
    // One header and two messages give three parts. A newline at the end of the text would add an
    // empty fourth.
    QCOMPARE(lines.size(), 3);
    // The name is that of the stored character, Aria, and not the "Knight" from the imported
    // header. Start and end of the line are compared; the part between them is left open.
    QVERIFY2(lines[0].startsWith(QStringLiteral(R"({"user_name":"User","character_name":"Aria",)")),
        qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(
        QStringLiteral(R"("chat_metadata":{"title":"T","source":"Loomwell v0.3.0"}})")));
    // A user message has no stored alternatives, so its content is written as its single swipe
    // with swipe_id 0.
    QCOMPARE(lines[1],
        QStringLiteral(
            R"({"name":"User","is_user":true,"mes":"u","send_date":"2025-03-01T17:05:00.120","swipe_id":0,"swipes":["u"]})"));
    // The index 9 falls back to 2, the last of three swipes, and "mes" follows it: "c" is written
    // although "b" was the shown swipe after the import. The message had no date, so the text on
    // both sides of the date is compared.
    QVERIFY2(lines[2].startsWith(
                 QStringLiteral(R"({"name":"Aria","is_user":false,"mes":"c","send_date":")")),
        qPrintable(lines[2]));
    QVERIFY(lines[2].endsWith(QStringLiteral(
        R"(","swipe_id":2,"swipes":["a","b","c"],"extra":{"loomwell_thinking":"th"}})")));
}

// Stored text is written from the bytes SQLite holds; what QString would have changed on the way
// (bytes that are not UTF-8, a leading byte order mark) is written as it was before.
void TestChatImportExport::exportsStoredBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("escapes") << QByteArray("a\"b\\c\nd\re\tf\x01g\x1f")
                             << QByteArray(R"("a\"b\\c\nd\re\tf\u0001g\u001f")");
    // The length is given because the constructor would otherwise stop at the zero byte and store
    // just "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QByteArray(R"("a\u0000b")");
    // Sequences of two, three and four bytes are written unchanged instead of being escaped.
    QTest::newRow("multibyte") << QByteArray("S\xc3\xa9 \xe7\x99\xbd \xf0\x9f\x98\x80")
                               << QByteArray("\"S\xc3\xa9 \xe7\x99\xbd \xf0\x9f\x98\x80\"");
    // The stray byte becomes U+FFFD, whose UTF-8 form is EF BF BD, and the quote right after it
    // must still be escaped.
    QTest::newRow("not UTF-8") << QByteArray("a\xff\"") << QByteArray("\"a\xef\xbf\xbd\\\"\"");
    // The mark at the start is dropped, while the same three bytes at the end are ordinary text
    // and stay.
    QTest::newRow("leading byte order mark")
        << QByteArray("\xef\xbb\xbfhi\xef\xbb\xbf") << QByteArray("\"hi\xef\xbb\xbf\"");
}

void TestChatImportExport::exportsStoredBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, written);
    const Outcome outcome = importFile(writeFile(QStringLiteral("b.jsonl"),
        (metaLine() + R"(
{"is_user":true,"mes":"u"}
{"swipes":["a","b"],"extra":{"loomwell_thinking":"t"}})")
            .toUtf8()));
    QVERIFY(outcome.chatId);
    // Plants the bytes with SQL, since an import would refuse those that are not UTF-8. The cast
    // makes them text without changing them, so the export meets them in columns that look like
    // any other.
    auto body = [stored, chatId = *outcome.chatId](Connection& c) {
        const QString text = QStringLiteral("CAST(? AS TEXT)");
        // The placeholder %1 occurs twice, so the statement takes three values: content, thinking
        // text and chat id.
        c.execute(QStringLiteral("UPDATE messages SET content = %1, thinking_content = %1 "
                                 "WHERE chat_id = ?")
                      .arg(text),
            { stored, stored, chatId });
        c.execute(QStringLiteral("UPDATE message_alternatives SET content = %1 WHERE message_id "
                                 "IN (SELECT id FROM messages WHERE chat_id = ?)")
                      .arg(text),
            { stored, chatId });
    };
    TestDatabase::runNow(m_app->database(), body);

    // Splitting at newlines is sound even for stored text that contains them, because the export
    // writes those as escapes. The bytes are compared without a detour through QString, which
    // would alter the very cases tested.
    const QList<QByteArray> lines
        = wait(m_app->chatExportService().exportToUtf8(*outcome.chatId)).split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].contains(R"("mes":)" + written + R"(,"send_date")"), lines[1].constData());
    QVERIFY(lines[1].contains(R"("swipes":[)" + written + "]"));
    QVERIFY(lines[2].contains(R"("mes":)" + written));
    // The update gave both alternatives the same text, so it must appear twice.
    QVERIFY(lines[2].contains(R"("swipes":[)" + written + ',' + written + "]"));
    QVERIFY(lines[2].contains(R"("extra":{"loomwell_thinking":)" + written + "}"));
}

void TestChatImportExport::refusesToExport()
{
    // Returns the message of the failure, or an empty string if the export succeeds, which then
    // fails the comparison.
    const auto exportError = [this](qint64 chatId) {
        try {
            wait(m_app->chatExportService().exportToText(chatId));
            return QString();
        } catch (const ChatExportException& error) {
            return error.message();
        }
    };
    auto body = [this](Connection& c) { return DaoTest::insertChat(c, m_character); };
    // A chat inserted directly, because an import without messages is refused and could not
    // produce an empty one.
    const qint64 empty = TestDatabase::runNow(m_app->database(), body);
    QCOMPARE(exportError(empty), QStringLiteral("Cannot export an empty chat"));
    // This database has a single chat, so an id 100 higher belongs to none. A missing chat and an
    // empty one are told apart by their messages.
    QCOMPARE(exportError(empty + 100), QStringLiteral("Could not load chat data for export"));

    const Outcome outcome = importFile(
        writeFile(QStringLiteral("x.jsonl"), (metaLine() + "\n{\"mes\":\"x\"}").toUtf8()));
    try {
        wait(m_app->chatExportService().exportToPath(
            *outcome.chatId, m_dir.filePath(QStringLiteral("no/such/folder/x.jsonl"))));
        QFAIL("the write did not fail");
    } catch (const ChatExportException& error) {
        QCOMPARE(error.message(), QStringLiteral("Failed to save the exported file"));
    }
}

void TestChatImportExport::roundTripsAFile()
{
    const QString fixtureFile = fixture(QStringLiteral("chats/codex_Melissa_3swipes.jsonl"));
    if (!QFileInfo::exists(fixtureFile))
        QSKIP("the shared fixtures are not here");
    const Outcome first = importFile(fixtureFile);
    QVERIFY(first.chatId);
    const QString exported = m_dir.filePath(QStringLiteral("out.jsonl"));
    QCOMPARE(wait(m_app->chatExportService().exportToPath(*first.chatId, exported)), exported);
    // Both files go through the same parser, so the comparison covers what an import would see and
    // not the spelling of the JSON.
    const ChatParseResult original = ChatImportService::parseFile(fixtureFile);
    const ChatParseResult again = ChatImportService::parseFile(exported);
    QCOMPARE(again.messages.size(), original.messages.size());
    for (qsizetype i = 0; i < original.messages.size(); ++i) {
        QCOMPARE(again.messages[i].isUser, original.messages[i].isUser);
        QCOMPARE(again.messages[i].swipeId, original.messages[i].swipeId);
        QCOMPARE(again.messages[i].swipes.size(), original.messages[i].swipes.size());
    }
    // The title made up by the first import is now part of the exported metadata and is read back
    // as it is. The character name, in contrast, is that of the character the chat was attached
    // to.
    QCOMPARE(again.metadata.title, QStringLiteral("Imported: Melissa"));
    QCOMPARE(again.metadata.characterName, QStringLiteral("Aria"));
    const QByteArray bytes = [&] {
        QFile f(exported);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(!bytes.endsWith('\n'));
}

void TestChatImportExport::exportReplacesTheFileALinkNames()
{
    const Outcome outcome = importFile(
        writeFile(QStringLiteral("l.jsonl"), (metaLine() + "\n{\"mes\":\"x\"}").toUtf8()));
    QVERIFY(outcome.chatId);
    // A folder of its own, so that the count of its entries at the end sees nothing but what this
    // test and the export put there.
    const QString folder = m_dir.filePath(QStringLiteral("linked-%1").arg(m_run));
    QVERIFY(QDir().mkpath(folder));
    const QString file = ImportTest::writeFile(folder + QStringLiteral("/real.jsonl"), "old");
    // Read and write for the owner and read for the group, set explicitly so that the export has
    // definite permissions to keep. The check further down masks out the bits Qt reports for the
    // current user and compares owner, group and others.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = folder + QStringLiteral("/link.jsonl");
    QVERIFY(QFile::link(file, link));

    // The path given is the link's. The link must remain a link, and the new content must arrive
    // in the file it points to.
    wait(m_app->chatExportService().exportToPath(*outcome.chatId, link));
    QVERIFY(QFileInfo(link).isSymLink());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().endsWith(R"("swipes":["x"]})"));
    // The replaced file keeps its permissions.
    QCOMPARE(QFile::permissions(file) & QFileDevice::Permissions(0x7077),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The real file and the link, and nothing else. Hidden entries are counted, so a temporary
    // file left behind would show.
    QCOMPARE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// An export that cannot be completed fails, leaves what was at the path as it was and leaves no
// file of its own behind.
void TestChatImportExport::failedExportKeepsWhatWasThere_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("read-only folder") << "read-only folder";
    QTest::newRow("folder at the path") << "folder at the path";
    QTest::newRow("write cut short") << "write cut short";
}

void TestChatImportExport::failedExportKeepsWhatWasThere()
{
    QFETCH(QString, obstacle);
    // The 500 letters make the export longer than the 100 bytes allowed in the last case. The
    // import comes before any obstacle is set up, as it has to write to the database.
    const Outcome outcome = importFile(writeFile(QStringLiteral("w.jsonl"),
        (metaLine() + "\n{\"mes\":\"" + QString(500, u'x') + "\"}").toUtf8()));
    QVERIFY(outcome.chatId);
    const QString folder = m_dir.filePath(QStringLiteral("out-%1").arg(m_run));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/chat.jsonl");
    const QByteArray previous = "an earlier export";
    if (obstacle == QLatin1String("folder at the path"))
        QVERIFY(QDir().mkdir(target));
    else
        ImportTest::writeFile(target, previous);

    const auto writable = QFile::permissions(folder);
    // Restores the permissions on every way out, including a failed check or a skip, so that the
    // temporary directory can be emptied later.
    const auto restoreFolder = qScopeGuard([&] { QFile::setPermissions(folder, writable); });
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit unlimited = limit;
    // The limit applies to the whole process. Left in place it would also cut short the databases
    // and files of the tests that follow.
    const auto restoreLimit = qScopeGuard([&] { setrlimit(RLIMIT_FSIZE, &unlimited); });
    if (obstacle == QLatin1String("read-only folder")) {
        // Without the write bit no entry can be created or replaced in the folder, while listing
        // it and reading its file still work for the checks below.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Some users, root among them, are not bound by permission bits. If a trial file can be
        // created the obstacle does not exist, so the trial file is removed and the row skipped.
        if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user may write into read-only folders");
        }
    } else if (obstacle == QLatin1String("write cut short")) {
        // Every write past the first 100 bytes of a file fails (EFBIG instead of the signal).
        std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and leaves the hard one alone, since an ordinary process may raise
        // the soft limit again up to the hard one.
        limit.rlim_cur = 100;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limit) == 0);
    }

    // Stays empty if the export does not throw, so an export that wrongly succeeds fails the
    // comparison below.
    QString error;
    try {
        wait(m_app->chatExportService().exportToPath(*outcome.chatId, target));
    } catch (const ChatExportException& failure) {
        error = failure.message();
    }

    QCOMPARE(error, QStringLiteral("Failed to save the exported file"));
    // Whatever the obstacle, the folder must hold the one entry that was there before, with no
    // partial or temporary file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("chat.jsonl") });
    if (obstacle == QLatin1String("folder at the path")) {
        QVERIFY(QFileInfo(target).isDir());
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The old text must be complete, so the new content may not be written over the target
        // before it is known to be whole.
        QCOMPARE(file.readAll(), previous);
    }
}

// Names are lower-cased and other characters become underscores, one per character: in "Zoë ../x"
// the ë, the space, two dots and the slash give five. No path separator is left in these results.
// The date follows as year, month and day with leading zeros, and an empty title is replaced by
// "chat_export".
void TestChatImportExport::namesTheFile()
{
    QCOMPARE(ChatExportService::fileNameFor(QStringLiteral("The Old Knight"), QDate(2025, 3, 1)),
        QStringLiteral("the_old_knight_20250301.jsonl"));
    QCOMPARE(ChatExportService::fileNameFor(QString::fromUtf8("Zoë ../x"), QDate(2025, 12, 9)),
        QStringLiteral("zo_____x_20251209.jsonl"));
    QCOMPARE(ChatExportService::fileNameFor(QString(), QDate(2025, 1, 2)),
        QStringLiteral("chat_export_20250102.jsonl"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The generated code included
// below belongs to the Q_OBJECT class, which is declared in a source file instead of a header.
QTEST_GUILESS_MAIN(TestChatImportExport)
#include "tst_chatimportexport.moc"
