/*
 * Tests reading and writing of chats stored as one JSON object per line, with metadata on the
 * first line and a message on each line after it. Most tests are table driven: a data slot fills
 * rows of input and expected result, and the slot of the same name runs once per row. The reading
 * tests go from whole texts down to single lines and single dates, then hold the quick line reader
 * against the general one. The writing tests compare exact text and bytes, and the last one sends
 * a chat through the exporter and back through the parser.
 */
#include "core/errors/chatimportexception.h"
#include "data/parsers/chatjsonlexporter.h"
#include "data/parsers/chatjsonlparser.h"
#include "data/parsers/messagelinereader.h"
#include "importtestsupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Parser = ChatJsonlParser;

// Builds a time in the machine's local zone, so expectations hold in whatever zone the tests run.
// Seconds and milliseconds default to zero, which suits the date forms that carry only minutes.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Turns the outcome of a parse into a text that a row can state: the exception's message, or an
// empty string when nothing was thrown. Exceptions of other types pass through and fail the test.
QString parseError(const QString& text)
{
    try {
        Parser::parseJsonl(text);
        return {};
    } catch (const ChatImportException& error) {
        return error.message();
    }
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration and pairs each with
// the slot named the same plus `_data`. A renamed test needs its data slot renamed with it.
class TestChatJsonl : public QObject {
    Q_OBJECT

private slots:
    void readsFiles_data();
    void readsFiles();
    void readsMessageLines_data();
    void readsMessageLines();
    void readsMetadataLines();
    void readsDates_data();
    void readsDates();
    void readsDateKeys_data();
    void readsDateKeys();
    void quickReaderAgrees_data();
    void quickReaderAgrees();
    void quickReaderAgreesOnRealFiles();
    void writesTheLayout();
    void escapesText_data();
    void escapesText();
    void writtenChatsReadBack();
};

// `error` is the file's message, or empty with `messages` the number of messages read.
void TestChatJsonl::readsFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("messages");

    // The smallest good lines. Rows combine them with bad ones, so a failure comes from the one
    // part that differs.
    const QString meta = QStringLiteral(R"({"character_name":"A","chat_metadata":{}})");
    const QString message = QStringLiteral(R"({"mes":"hi"})");
    QTest::newRow("0 bytes") << ""
                             << "The file is empty" << 0;
    // Line breaks and spaces alone count as no content, so this gives the same error as 0 bytes
    // and not the one for bad metadata.
    QTest::newRow("blank lines only") << " \n\t\r\n\n"
                                      << "The file is empty" << 0;
    QTest::newRow("metadata not JSON")
        << "not json\n" + message << "Could not read chat metadata (line 1 is not valid JSON)" << 0;
    // Valid JSON is not enough: the first line must be an object, and an array gets the same error
    // as text that is no JSON.
    QTest::newRow("metadata an array")
        << "[]\n" + message << "Could not read chat metadata (line 1 is not valid JSON)" << 0;
    QTest::newRow("epoch dates") << R"({"character_name":"A","create_date":1674559896839})"
                                    "\n"
            + QStringLiteral(R"({"mes":"hi","send_date":1674563371558})")
                                 << "" << 1;
    // A value of the wrong type in the metadata fails the whole file, although the message after
    // it is good. A broken message line costs only itself.
    QTest::newRow("fractional create_date") << R"({"character_name":"A","create_date":1.5})"
                                               "\n"
            + message << "Could not read chat metadata (line 1 is not valid JSON)"
                                            << 0;
    QTest::newRow("chat_metadata a text") << R"({"chat_metadata":"x"})"
                                             "\n"
            + message << "Could not read chat metadata (line 1 is not valid JSON)"
                                          << 0;
    // The no-break space U+00A0 and the ideographic space U+3000 count as blank. The first line is
    // therefore passed over and the metadata is found on the second.
    QTest::newRow("Unicode spaces make a blank line")
        << QString::fromUtf16(u"\u00a0\u3000\t\n") + meta + "\n" + message << "" << 1;
    QTest::newRow("metadata only") << meta + "\n\n"
                                   << "No messages found in file" << 0;
    // Differs from the row above in that there are lines after the metadata, but none can be read:
    // one is cut JSON, the other has a text where a flag belongs.
    QTest::newRow("every message broken") << meta + "\n{broken\n" + R"({"is_user":"true"})"
                                          << "No valid messages found in file" << 0;
    // Of the lines after the metadata, the cut string, the blank line and the array are dropped.
    // The three good ones remain, one of them ending in a carriage return, so the count is 3.
    QTest::newRow("broken lines are skipped")
        << meta + "\n" + message + "\n{\"mes\":\"cut\n\n" + message + "\r\n[1]\n" + message << ""
        << 3;
    // 5000 brackets opened and closed are well-formed JSON, but too deep to be read. The line has
    // to be dropped like any broken one, leaving the message after it as the 1 expected.
    QTest::newRow("nested thousands deep is one broken line") << meta + "\n"
            + QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']')) + "\n"
            + message << "" << 1;
}

void TestChatJsonl::readsFiles()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, messages);
    // For a good file this parse only shows that nothing is thrown; the text is parsed again below
    // for its message count.
    QCOMPARE(parseError(text), error);
    if (error.isEmpty())
        QCOMPARE(Parser::parseJsonl(text).messages.size(), messages);
}

// `swipeId` -1: the line is malformed.
void TestChatJsonl::readsMessageLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("swipeId");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QStringList>("swipes");

    // An index past the end is pulled back to the last swipe: 7 with three swipes becomes 2, and
    // the message text becomes "c" in place of the "x" given for it.
    QTest::newRow("swipe_id past the end") << R"({"mes":"x","swipe_id":7,"swipes":["a","b","c"]})"
                                           << 2 << "c" << QStringList { "a", "b", "c" };
    // Below the range the index goes up to 0, so the first swipe is chosen.
    QTest::newRow("negative swipe_id")
        << R"({"swipe_id":-1,"swipes":["a","b","c"]})" << 0 << "a" << QStringList { "a", "b", "c" };
    // The chosen swipe wins over `mes`, which keeps the rule that the message text equals the
    // swipe at `swipeId`.
    QTest::newRow("mes disagrees with the swipe")
        << R"({"mes":"other","swipe_id":1,"swipes":["a","b"]})" << 1 << "b"
        << QStringList { "a", "b" };
    // Without swipes the message text becomes the only one, so index 0 is valid for each message
    // read. The next two rows keep this for an empty list and for an empty object, whose one swipe
    // is an empty text.
    QTest::newRow("no swipes") << R"({"mes":"only"})" << 0 << "only" << QStringList { "only" };
    QTest::newRow("empty swipes") << R"({"mes":"only","swipes":[]})" << 0 << "only"
                                  << QStringList { "only" };
    QTest::newRow("nothing at all") << "{}" << 0 << "" << QStringList { "" };
    // Swipes are converted to text instead of refused: null gives an empty text, 5 gives "5" and
    // true gives "true". None is left out, so index 1 still means the second entry.
    QTest::newRow("swipes of other kinds") << R"({"swipes":[null,5,true,"t"],"swipe_id":1})" << 1
                                           << "5" << QStringList { "", "5", "true", "t" };
    // The values here have odd types on purpose: keys that are not read must not be able to spoil
    // a line.
    QTest::newRow("unlisted keys are ignored")
        << R"({"mes":"m","gen_started":12,"extra":{"reasoning":7},"swipe_info":[1]})" << 0 << "m"
        << QStringList { "m" };
    // From here on, a key that is read has a value of the wrong type, or the line is no JSON
    // object. The whole line is then malformed, with no conversion of the kind swipes get.
    QTest::newRow("is_user as text")
        << R"({"is_user":"true","mes":"x"})" << -1 << "" << QStringList();
    QTest::newRow("fractional swipe_id")
        << R"({"swipe_id":1.5,"mes":"x"})" << -1 << "" << QStringList();
    QTest::newRow("fractional send_date")
        << R"({"send_date":1674563371558.5,"mes":"x"})" << -1 << "" << QStringList();
    QTest::newRow("send_date a flag")
        << R"({"send_date":true,"mes":"x"})" << -1 << "" << QStringList();
    QTest::newRow("swipes an object") << R"({"swipes":{"0":"a"}})" << -1 << "" << QStringList();
    QTest::newRow("extra a text") << R"({"extra":"x"})" << -1 << "" << QStringList();
    // Inside `extra` the thinking text is checked for its type, while the numeric `reasoning` in
    // an earlier row is ignored.
    QTest::newRow("thinking a number")
        << R"({"extra":{"loomwell_thinking":1}})" << -1 << "" << QStringList();
    QTest::newRow("not JSON") << "{\"mes\":" << -1 << "" << QStringList();
    QTest::newRow("a string") << "\"mes\"" << -1 << "" << QStringList();
}

void TestChatJsonl::readsMessageLines()
{
    QFETCH(QString, line);
    QFETCH(int, swipeId);
    QFETCH(QString, mes);
    QFETCH(QStringList, swipes);
    const std::optional<ParsedMessage> message = Parser::parseMessageLine(line);
    // A line that was read has an index of 0 or more, which leaves -1 free to mark the malformed
    // rows. Their other columns are fillers and are not compared.
    QCOMPARE(message.has_value(), swipeId >= 0);
    if (!message)
        return;
    QCOMPARE(message->swipeId, swipeId);
    QCOMPARE(message->mes, mes);
    QCOMPARE(message->swipes, swipes);
}

void TestChatJsonl::readsMetadataLines()
{
    // A null counts as a missing key and not as a wrong type, so the line is read and the
    // character gets the fallback name.
    const auto unnamed = Parser::parseMetadataLine(QStringLiteral(R"({"user_name":null})"));
    QVERIFY(unnamed);
    QCOMPARE(unnamed->characterName, QStringLiteral("Unknown"));
    QVERIFY(!unnamed->title && !unnamed->createDate && !unnamed->summary);

    // The raw literal holds a real line break between two members, which JSON allows as white
    // space. It does no harm because this call takes the text as one line and does not split it.
    const auto full = Parser::parseMetadataLine(QStringLiteral(
        R"({"character_name":"Knight","create_date":"2025-03-01@17h04m","chat_metadata":{"title":"T",
            "loomwell_summary":{"content":"S","last_summarized_sort_order":null}}})"));
    QVERIFY(full && full->summary);
    QCOMPARE(full->title, QStringLiteral("T"));
    QCOMPARE(full->createDate, local(2025, 3, 1, 17, 4));
    // Only the content is set in the expected value, so the null sort order and the keys left out
    // must all come out as the defaults of the struct.
    QCOMPARE(*full->summary, (ParsedSummaryData { .content = "S" }));

    // A summary of the wrong shape is dropped; the rest of the line stands.
    for (const char* summary : { R"("x")", R"({"enabled":"yes"})", R"({"version":1.5})" }) {
        const auto line = Parser::parseMetadataLine(
            QStringLiteral(R"({"character_name":"K","chat_metadata":{"loomwell_summary":%1}})")
                .arg(QString::fromLatin1(summary)));
        QVERIFY(line);
        QCOMPARE(line->characterName, QStringLiteral("K"));
        QVERIFY(!line->summary);
    }
    // The title and the user name get no such leniency: a wrong type in either makes the whole
    // metadata line unreadable.
    QVERIFY(!Parser::parseMetadataLine(QStringLiteral(R"({"chat_metadata":{"title":3}})")));
    QVERIFY(!Parser::parseMetadataLine(QStringLiteral(R"({"user_name":false})")));
}

// An invalid QDateTime in the `time` column means that the text must give no date at all.
void TestChatJsonl::readsDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("time");

    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("written form") << "2025-03-01T17:04:05.123" << local(2025, 3, 1, 17, 4, 5, 123);
    // The digits and separators fit the written form here, so the calendar has to be checked as
    // well as the layout.
    QTest::newRow("written form of no real day") << "2025-02-30T17:04:05.123" << QDateTime();
    QTest::newRow("written form with a letter") << "2025-03-01T17:04:0x.123" << QDateTime();
    // Digits beyond the milliseconds are dropped: .123456 is read as 123 ms.
    QTest::newRow("microseconds") << "2025-03-01T17:04:05.123456"
                                  << local(2025, 3, 1, 17, 4, 5, 123);
    QTest::newRow("date only") << "2025-03-01" << local(2025, 3, 1, 0, 0);
    QTest::newRow("UTC") << "2025-03-01T17:04:05Z"
                         << QDateTime(QDate(2025, 3, 1), QTime(17, 4, 5), Qt::UTC);
    // An offset is converted to UTC and not kept: 17:04:05 at two hours ahead is 15:04:05 UTC.
    QTest::newRow("offset") << "2025-03-01T17:04:05+02:00"
                            << QDateTime(QDate(2025, 3, 1), QTime(15, 4, 5), Qt::UTC);
    QTest::newRow("short form") << "2025-03-01@17h04m" << local(2025, 3, 1, 17, 4);
    // Seconds are accepted in the short form but not kept, so 17h04m05s reads as 17:04:00.
    QTest::newRow("short form with seconds") << "2025-03-01@17h04m05s" << local(2025, 3, 1, 17, 4);
    // The short form may stand anywhere in a text, such as a chat's name. The display form further
    // down must be the whole text.
    QTest::newRow("inside a longer text")
        << "Seraphina - 2024-09-19@20h03m29s" << local(2024, 9, 19, 20, 3);
    QTest::newRow("invalid day") << "2025-02-30T10:00:00" << QDateTime();
    // Epoch milliseconds count only as a JSON number under a date key. The same digits as text are
    // no date.
    QTest::newRow("epoch digits") << "1674563371558" << QDateTime();

    // The display form of older files: local time, to the minute, on a 12-hour clock.
    QTest::newRow("display form") << "June 19, 2023 2:20pm" << local(2023, 6, 19, 14, 20);
    QTest::newRow("display form, morning") << "May 29, 2025 1:24am" << local(2025, 5, 29, 1, 24);
    // On the 12-hour clock 12am is hour 0 and 12pm is hour 12, while other pm hours gain 12, as
    // 2:20pm becomes 14:20. The rows up to 12:37pm cover both sides of each switch.
    QTest::newRow("display form, midnight") << "June 19, 2023 12:00am" << local(2023, 6, 19, 0, 0);
    QTest::newRow("display form, after midnight")
        << "June 19, 2023 12:59am" << local(2023, 6, 19, 0, 59);
    QTest::newRow("display form, noon") << "June 19, 2023 12:00pm" << local(2023, 6, 19, 12, 0);
    QTest::newRow("display form, after noon")
        << "June 19, 2023 12:37pm" << local(2023, 6, 19, 12, 37);
    QTest::newRow("display form, last minute")
        << "December 31, 2024 11:59pm" << local(2024, 12, 31, 23, 59);
    QTest::newRow("display form, two-digit hour and day")
        << "October 20, 2024 10:08am" << local(2024, 10, 20, 10, 8);
    const QStringList months { "January", "February", "March", "April", "May", "June", "July",
        "August", "September", "October", "November", "December" };
    // Covers each month name, since one wrong entry in a table of names would slip past the few
    // rows above. The list counts from 0 and months from 1, hence the `month - 1`.
    for (int month = 1; month <= 12; ++month) {
        QTest::addRow("display form, %s", qPrintable(months.at(month - 1)))
            << months.at(month - 1) + " 5, 2024 3:07pm" << local(2024, month, 5, 15, 7);
    }
    QTest::newRow("display form of no real day") << "February 30, 2024 1:00pm" << QDateTime();
    // Hours run from 1 to 12 here, so 13 and 0 are refused and not carried over into a 24-hour
    // reading.
    QTest::newRow("display form, hour 13") << "June 19, 2023 13:20pm" << QDateTime();
    QTest::newRow("display form, hour 0") << "June 19, 2023 0:20am" << QDateTime();
    QTest::newRow("display form without am or pm") << "June 19, 2023 2:20" << QDateTime();
    QTest::newRow("display form, one-digit minutes") << "June 19, 2023 2:2pm" << QDateTime();
    QTest::newRow("display form, two-digit year") << "June 19, 23 2:20pm" << QDateTime();
    QTest::newRow("display form with more after it") << "June 19, 2023 2:20pm later" << QDateTime();
    // A word that merely begins with a month's name must not pass for the month.
    QTest::newRow("not a month") << "Junebug 19, 2023 2:20pm" << QDateTime();
    QTest::newRow("nonsense") << "yesterday" << QDateTime();
}

void TestChatJsonl::readsDates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, time);
    const std::optional<QDateTime> read = Parser::parseDate(text);
    QCOMPARE(read.has_value(), time.isValid());
    if (read) {
        QCOMPARE(*read, time);
        // QDateTime compares moments, so a local time and a UTC time for the same instant are
        // equal. This second check catches a date read with the right moment but in the wrong
        // zone.
        QCOMPARE(read->timeSpec(), time.timeSpec());
    }
}

// The date keys also take milliseconds since the epoch, as files written before mid-2023 have
// them; every other type makes the line unreadable.
void TestChatJsonl::readsDateKeys_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QDateTime>("time");

    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(1674563371558, Qt::UTC);
    QTest::newRow("integer") << "1674563371558" << true << epoch;
    // Negative values count back from the epoch, so -1000 is one second before 1970.
    QTest::newRow("integer before 1970")
        << "-1000" << true << QDateTime::fromMSecsSinceEpoch(-1000, Qt::UTC);
    QTest::newRow("display text") << R"("June 19, 2023 2:20pm")" << true
                                  << local(2023, 6, 19, 14, 20);
    // The line is readable but has no date, which the invalid time stands for. In the rows below
    // it, the line itself is unreadable.
    QTest::newRow("null") << "null" << true << QDateTime();
    QTest::newRow("fraction") << "1674563371558.5" << false << QDateTime();
    QTest::newRow("flag") << "false" << false << QDateTime();
    QTest::newRow("object") << "{}" << false << QDateTime();
}

void TestChatJsonl::readsDateKeys()
{
    QFETCH(QString, value);
    QFETCH(bool, readable);
    QFETCH(QDateTime, time);

    // The value is inserted as raw JSON without quotes, so a row for a text must bring its own.
    // The same value goes into both kinds of line, which have to treat it alike.
    const auto message = Parser::parseMessageLine(QStringLiteral(R"({"send_date":%1})").arg(value));
    const auto metadata
        = Parser::parseMetadataLine(QStringLiteral(R"({"create_date":%1})").arg(value));
    QCOMPARE(message.has_value(), readable);
    QCOMPARE(metadata.has_value(), readable);
    if (!readable)
        return;
    for (const std::optional<QDateTime>& read : { message->sendDate, metadata->createDate }) {
        QCOMPARE(read.has_value(), time.isValid());
        if (read)
            QCOMPARE(read->toMSecsSinceEpoch(), time.toMSecsSinceEpoch());
    }
}

// The quick reader of message lines takes on the lines it fully understands and leaves the
// rest to the general reader; either way a line reads the same.
void TestChatJsonl::quickReaderAgrees_data()
{
    QTest::addColumn<QByteArray>("line");
    // False says only that the quick reader declines. The line may still be good JSON that the
    // general reader accepts, as with an escaped key.
    QTest::addColumn<bool>("quick"); // whether the quick reader takes the line on

    // Nested values under keys that are not kept, here a list of flags and `swipe_info`, must be
    // skipped over without giving up the line. The adjacent literals join into a single line.
    QTest::newRow("a line of another program") << QByteArray(
        R"({"name":"Seraphina","is_user":false,"is_system":false,)"
        R"("send_date":"September 19, 2024 8:03pm","mes":"*Hello* \"there\"\n\nWelcome.",)"
        R"("extra":{"api":"openai","token_count":12,"ratio":0.5,"flags":[true,null,{}]},)"
        R"("swipe_id":1,"swipes":["one","two"],"swipe_info":[{"send_date":"x"}]})")
                                               << true;
    QTest::newRow("escapes of every kind")
        << QByteArray(R"({"mes":"q\"b\\s\/\b\f\n\r\t\u00e9\u4e16\ud83d\ude00 caf\u00E9"})") << true;
    QTest::newRow("text beyond ASCII")
        << QByteArray("{\"mes\":\"h\xC3\xA9llo \xF0\x9F\x91\x8B\"}") << true;
    // The carriage return at the end is what remains of a Windows line ending after a split at the
    // line feed. A null swipe is also within the quick reader's reach, unlike the numbers and
    // flags further down.
    QTest::newRow("white space everywhere")
        << QByteArray(" {\t\"mes\" : \"a\" ,\r\n \"swipes\" : [ \"b\" , null ] } \r") << true;
    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("nulls") << QByteArray(
        R"({"name":null,"is_user":null,"mes":null,"send_date":null,"swipe_id":null,"swipes":null,"extra":null})")
                           << true;
    QTest::newRow("thinking") << QByteArray(R"({"mes":"a","extra":{"loomwell_thinking":"hm"}})")
                              << true;
    QTest::newRow("epoch date") << QByteArray(R"({"mes":"a","send_date":1674563371558})") << true;
    QTest::newRow("negative swipe_id")
        << QByteArray(R"({"swipes":["a","b"],"swipe_id":-3})") << true;

    // From here on each row is declined. Some lines are broken, others are good JSON in a form
    // that the quick reader leaves to the general one.
    QTest::newRow("lone surrogate") << QByteArray(R"({"mes":"\ud800x"})") << false;
    QTest::newRow("swipes of other kinds") << QByteArray(R"({"swipes":[1,true,"t"]})") << false;
    QTest::newRow("repeated key") << QByteArray(R"({"mes":"a","mes":"b"})") << false;
    QTest::newRow("repeated thinking")
        << QByteArray(R"({"extra":{"loomwell_thinking":"a","loomwell_thinking":"b"}})") << false;
    QTest::newRow("thinking a number")
        << QByteArray(R"({"extra":{"loomwell_thinking":1}})") << false;
    // 1.0 is the whole number 1 in value, but the quick reader takes an index in plain digits
    // only.
    QTest::newRow("swipe_id with a fraction of zero")
        << QByteArray(R"({"swipes":["a","b"],"swipe_id":1.0})") << false;
    QTest::newRow("swipe_id with an exponent")
        << QByteArray(R"({"swipes":["a","b"],"swipe_id":1e0})") << false;
    QTest::newRow("exponent in a key not kept") << QByteArray(R"({"mes":"a","x":1e999})") << false;
    // This number has 17 digits, against the 13 of the epoch date that is taken on above.
    QTest::newRow("long epoch") << QByteArray(R"({"mes":"a","send_date":16745633715580000})")
                                << false;
    QTest::newRow("more after the object") << QByteArray(R"({"mes":"a"} x)") << false;
    // This is an ordinary literal, so \t puts a real tab into the JSON string, where the standard
    // wants control characters escaped. In a raw literal it would be a valid escape.
    QTest::newRow("control character") << QByteArray("{\"mes\":\"a\tb\"}") << false;
    // The byte 0xFF occurs nowhere in valid UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("{\"mes\":\"a\xFF\"}") << false;
    QTest::newRow("escaped key") << QByteArray(R"({"m\u0065s":"a"})") << false;
    QTest::newRow("is_user as text") << QByteArray(R"({"is_user":"true"})") << false;
    QTest::newRow("cut short") << QByteArray(R"({"mes":"a)") << false;
    // 100 nested arrays are far fewer than the 5000 of the file test, yet already more than the
    // quick reader follows, even under a key that is not kept.
    QTest::newRow("deep nesting") << QByteArray(
        "{\"x\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}")
                                  << false;
}

void TestChatJsonl::quickReaderAgrees()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, quick);
    const std::optional<ParsedMessage> read = MessageLineReader::read(line);
    // Checks the choice itself. If the quick reader began to decline everything, results would
    // stay right and only the speed would be lost, which no comparison of results could show.
    QCOMPARE(read.has_value(), quick);
    // A row marked quick must also be readable by the general reader, because its result is
    // dereferenced here.
    if (read)
        QCOMPARE(*read, *Parser::parseMessageLineGenerally(line));
    // Compares the optionals, so for a malformed line both paths must agree on giving nothing.
    QCOMPARE(
        Parser::parseMessageLine(QByteArrayView(line)), Parser::parseMessageLineGenerally(line));
}

void TestChatJsonl::quickReaderAgreesOnRealFiles()
{
    const QDir chats(ImportTest::fixture(QStringLiteral("chats")));
    const QStringList files = chats.entryList({ QStringLiteral("*.jsonl") }, QDir::Files);
    // Without the fixtures the count below would stay at 0 and fail, so the test is skipped
    // instead.
    if (files.isEmpty())
        QSKIP("the shared fixtures are not here");
    int taken = 0;
    for (const QString& name : files) {
        QFile file(chats.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each piece of the file goes through both paths, whatever it holds, including the empty
        // one that a final line feed leaves behind.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const std::optional<ParsedMessage> read = MessageLineReader::read(line);
            QCOMPARE(Parser::parseMessageLine(QByteArrayView(line)),
                Parser::parseMessageLineGenerally(line));
            taken += read ? 1 : 0;
        }
    }
    // Every message line of those files but the group chat's (an id of 19 digits) is quick.
    QVERIFY2(taken >= 20, qPrintable(QString::number(taken)));
}

void TestChatJsonl::writesTheLayout()
{
    // Designated initializers must follow the order in which the struct declares its fields. Those
    // left out, such as `isUser` in the second message, take their defaults.
    const ChatExportData data { .characterName = "Knight",
        .userName = "User",
        .title = "A \"quoted\" title",
        .createDate = local(2024, 12, 31, 23, 59, 58),
        .appVersion = "0.3.0",
        .messages = { { .name = "User",
                          .isUser = true,
                          .mes = "hi",
                          .sendDate = local(2025, 1, 1, 0, 0, 1, 5),
                          .swipeId = 0,
                          .swipes = { "hi" } },
            { .name = "Knight",
                .mes = "b",
                .sendDate = local(2025, 1, 1, 0, 0, 2),
                .swipeId = 1,
                .swipes = { "a", "b" },
                .thinking = "hmm" } },
        .summary
        = SummaryExportData { .content = "so far", .enabled = true, .summarizedMessageCount = 2 } };
    // The comparison is exact, so it fixes the order of the keys, the nulls of the summary,
    // milliseconds padded to three digits (5 becomes .005) and the absence of a line feed at the
    // end. The creation time loses its 58 seconds, and `extra` appears only for the message with
    // thinking. The line feeds stand in ordinary literals, as a raw one would keep \n as two
    // characters.
    const QString expected = QStringLiteral(
        R"({"user_name":"User","character_name":"Knight","create_date":"2024-12-31@23h59m",)"
        R"("chat_metadata":{"title":"A \"quoted\" title","source":"Loomwell v0.3.0",)"
        R"("loomwell_summary":{"version":1,"content":"so far","enabled":true,)"
        R"("last_summarized_sort_order":null,"summarized_message_count":2,"last_summarized_at":null}}})"
        "\n"
        R"({"name":"User","is_user":true,"mes":"hi","send_date":"2025-01-01T00:00:01.005","swipe_id":0,"swipes":["hi"]})"
        "\n"
        R"({"name":"Knight","is_user":false,"mes":"b","send_date":"2025-01-01T00:00:02.000","swipe_id":1,"swipes":["a","b"],"extra":{"loomwell_thinking":"hmm"}})");
    QCOMPARE(ChatJsonlExporter::exportToJsonl(data), expected);
    // The creation time, in local time, whatever zone it is handed over in.
    QCOMPARE(ChatJsonlExporter::toStDate(local(2024, 12, 31, 23, 59).toUTC()),
        QStringLiteral("2024-12-31@23h59m"));
}

// The bytes a message's text is written as: UTF-8, with JSON escapes where UTF-8 alone would
// lose or break something.
void TestChatJsonl::escapesText_data()
{
    QTest::addColumn<QString>("text");
    // The expected bytes include the quotes around the JSON string.
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("plain") << "plain text" << QByteArray(R"("plain text")");
    QTest::newRow("quotes and backslashes")
        << R"(say "hi" \ bye)" << QByteArray(R"("say \"hi\" \\ bye")");
    QTest::newRow("line breaks and tabs") << "a\nb\r\nc\td" << QByteArray(R"("a\nb\r\nc\td")");
    QTest::newRow("other control characters")
        << QString::fromUtf16(u"\u0001x\u001f") << QByteArray(R"("\u0001x\u001f")");
    QTest::newRow("accents and CJK") << QString::fromUtf8("Séraphine 白羽")
                                     << QByteArray("\"S\xc3\xa9raphine \xe7\x99\xbd\xe7\xbe\xbd\"");
    // The literals are split before the b because it is a hex digit and would otherwise be taken
    // into the \x80 escape.
    QTest::newRow("character outside the BMP") << QString::fromUtf8("a\xf0\x9f\x98\x80"
                                                                    "b")
                                               << QByteArray("\"a\xf0\x9f\x98\x80"
                                                             "b\"");
    // Escapes at the last and first byte of eight-byte words and in the short tail, which the
    // scan of UTF-8 text checks a word at a time.
    QTest::newRow("escapes around word boundaries")
        << QString::fromUtf16(u"abcdefg\"hijklmn\\opqrstu\nvwxyz0123\u0001")
        << QByteArray(R"("abcdefg\"hijklmn\\opqrstu\nvwxyz0123\u0001")");
    QTest::newRow("quote after text beyond ASCII")
        << QString::fromUtf8("S\xc3\xa9raphine \xe7\x99\xbd\xe7\xbe\xbd said \"hi\" ok")
        << QByteArray("\"S\xc3\xa9raphine \xe7\x99\xbd\xe7\xbe\xbd said \\\"hi\\\" ok\"");
    // The two halves of one surrogate pair. UTF-8 cannot represent a half on its own, so a lone
    // one has to be written as an escape to survive.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // The escape takes exactly four hex digits, d83d, so the b that follows is the letter from the
    // text.
    QTest::newRow("lone high surrogate")
        << QString(QLatin1Char('a')) + high + QLatin1Char('b') << QByteArray(R"("a\ud83db")");
    QTest::newRow("lone low surrogate at the end")
        << QString(QLatin1Char('a')) + low << QByteArray(R"("a\ude00")");
    // Low before high forms no pair, so each half is escaped separately.
    QTest::newRow("swapped halves") << QString(low) + high << QByteArray(R"("\ude00\ud83d")");
}

void TestChatJsonl::escapesText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    // The text serves as both the message and its only swipe, so both places where it is written
    // are checked.
    const ChatExportData data { .characterName = "K",
        .userName = "U",
        .createDate = local(2025, 1, 1, 0, 0),
        .appVersion = "0.3.0",
        .messages = { { .name = "U",
            .isUser = true,
            .mes = text,
            .sendDate = local(2025, 1, 1, 0, 0, 1),
            .swipes = { text } } } };
    const QByteArray bytes = ChatJsonlExporter::exportToUtf8(data);
    // Skips the metadata line. What remains is the whole message, since line feeds within the text
    // are escaped and none ends the file.
    const QByteArray line = bytes.mid(bytes.indexOf('\n') + 1);
    QCOMPARE(line,
        R"({"name":"U","is_user":true,"mes":)" + written
            + R"(,"send_date":"2025-01-01T00:00:01.000","swipe_id":0,"swipes":[)" + written + "]}");
    QCOMPARE(ChatJsonlExporter::exportToJsonl(data), QString::fromUtf8(bytes));

    // Texts read from the database come as UTF-8 and are escaped as bytes: the same file.
    if (QString::fromUtf8(text.toUtf8()) == text) {
        ChatExportData stored = data;
        stored.messages[0].mes = ExportText::fromUtf8(text.toUtf8());
        stored.messages[0].swipes = { ExportText::fromUtf8(text.toUtf8()) };
        QCOMPARE(ChatJsonlExporter::exportToUtf8(stored), bytes);
    }
}

void TestChatJsonl::writtenChatsReadBack()
{
    // The texts hold what the format has to escape or encode: quotes, a tab, a backslash, a line
    // break and characters beyond ASCII.
    const ChatExportData data { .characterName = QString::fromUtf8("Séraphine 白羽"),
        .userName = "Me",
        .title = "Line\nbreak",
        .createDate = local(2025, 3, 1, 17, 4, 59),
        .appVersion = "0.3.0",
        .messages = { { .name = "Me",
                          .isUser = true,
                          .mes = "\"x\"\t\\",
                          .sendDate = local(2025, 3, 1, 17, 5, 6, 789),
                          .swipeId = 0,
                          .swipes = { "\"x\"\t\\" } },
            { .name = "S",
                .mes = "two",
                .sendDate = local(2025, 3, 1, 17, 6),
                .swipeId = 1,
                .swipes = { "one", "two", "three" },
                .thinking = QString::fromUtf8("思考") } },
        .summary = SummaryExportData { .content = "sum",
            .enabled = false,
            .lastSummarizedSortOrder = 1,
            .summarizedMessageCount = 2,
            .lastSummarizedAt = local(2025, 3, 2, 8, 0, 0, 250) } };
    const ChatParseResult read = Parser::parseJsonl(ChatJsonlExporter::exportToJsonl(data));
    QCOMPARE(read.metadata.characterName, data.characterName);
    QCOMPARE(read.metadata.title, data.title);
    // The 59 seconds are gone because the creation time is written in the short form, to the
    // minute. Send dates and the summary's time keep their milliseconds, 789 and 250 here.
    QCOMPARE(read.metadata.createDate, local(2025, 3, 1, 17, 4));
    QCOMPARE(*read.metadata.summary,
        (ParsedSummaryData { "sum", false, 1, 2, local(2025, 3, 2, 8, 0, 0, 250) }));
    QCOMPARE(read.messages.size(), 2);
    // These values go by position: user flag, text, send date, swipe index, swipes and thinking. A
    // field added in the middle of the struct would shift them.
    QCOMPARE(read.messages[0],
        (ParsedMessage { true, "\"x\"\t\\", local(2025, 3, 1, 17, 5, 6, 789), 0, { "\"x\"\t\\" },
            std::nullopt }));
    QCOMPARE(read.messages[1],
        (ParsedMessage { false, "two", local(2025, 3, 1, 17, 6), 1, { "one", "two", "three" },
            QString::fromUtf8("思考") }));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestChatJsonl)
#include "tst_chatjsonl.moc"
