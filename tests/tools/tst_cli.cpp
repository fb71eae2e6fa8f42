/*
 * Runs the built command-line tool as a process of its own and checks its exit code, standard
 * output and standard error, as a script calling it would see them. The helpers cli() and cliIn()
 * choose a library and pass on to run(), which starts the tool, waits for it and collects the
 * result. Calls through cli() share one library, cli.db, for the life of the test object, so the
 * order of the tests matters: the first one expects ids from 1, and later ones lean on what it
 * stored. Tests that need a library with known contents take a folder of their own with cliIn().
 */
#include "core/platform/instancechannel.h"
#include "loopbackserver.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One server-sent event carrying a chat completion chunk whose delta has a single field. For
// "content" and "Hello, " the delta reads {"content":"Hello, "}. Field and text are pasted in as
// they are, without JSON escaping, so a quote or a backslash in them has to come already escaped.
QByteArray deltaEvent(const char* field, const QByteArray& text)
{
    // The closing part ends the string, the delta, the choice, the array and the object in that
    // order; the blank line after it is what ends an event in the stream.
    return R"(data: {"id":"c","object":"chat.completion.chunk","created":1,"model":"m","choices":[{"index":0,"delta":{")"
        + QByteArray(field) + R"(":")" + text + "\"}}]}\n\n";
}

} // namespace

// The command-line companion, run as a user runs it.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here. This one has to stay first: it expects
    // character 1 and chat 1 in a new library, and it leaves the chat that
    // searchesPastABrokenIndex() looks for.
    void roundTripsAChat();
    void searchesPastABrokenIndex_data();
    void searchesPastABrokenIndex();
    void reportsEveryFile();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void guardsSettings();
    void startsAChat();
    void inspectsAChat();
    void snapshotsAndRestores();
    void restoresTheOldestOfTen();
    void refusesToRestoreUnderTheOpenApp();
    void reportsALibraryItCannotOpen();
    void sendsAMessage_data();
    void sendsAMessage();

private:
    // What a finished call left behind: the exit code, standard output cut into lines with the
    // empty ones dropped, and standard error as one piece.
    struct Run {
        int code;
        QStringList lines;
        QString err;
    };
    // Runs while the event loop goes on, so a server in this process can answer the tool.
    Run cli(const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // As cli(), on a library of its own in the folder `name` (its snapshots beside it).
    Run cliIn(const QString& name, const QStringList& arguments);
    // As cli(), but with the whole command line: no --db unless given.
    Run run(const QStringList& arguments, const QProcessEnvironment& environment);
    // Puts a file into the shared folder and returns its path. A name used before is overwritten,
    // which lets a test with several data rows write the same card again.
    QString write(const QString& name, const QByteArray& bytes);

    // Shared by the tests: the library, its search index, the snapshots and the input files lie
    // here until the test object goes.
    QTemporaryDir m_dir;
    // The tool's address space, capped where a runaway read must fail fast instead of filling
    // the machine's memory.
    bool m_capMemory = false;
};

TestCli::Run TestCli::cli(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // The same file on each call, so what one call stores the next one, a new process, has to read
    // back from disk.
    return run(QStringList { QStringLiteral("--db"), m_dir.filePath(QStringLiteral("cli.db")) }
            + arguments,
        environment);
}

TestCli::Run TestCli::cliIn(const QString& name, const QStringList& arguments)
{
    // The tool does not make a folder named with --db (see reportsALibraryItCannotOpen), so it is
    // made here. mkpath() also succeeds on a folder that is there, so repeated calls with one name
    // go on with the same library.
    QDir(m_dir.path()).mkpath(name);
    // refusesToRestoreUnderTheOpenApp() locks this very path, so the file name here and there must
    // stay the same.
    return run(
        QStringList { QStringLiteral("--db"), m_dir.filePath(name + "/loomwell.db") } + arguments,
        QProcessEnvironment::systemEnvironment());
}

// Starts the tool and waits in an event loop of its own until the process ends or 30 seconds are
// over, then hands back what was printed. A tool still running by then stops the whole test
// program, since there is no result to compare.
TestCli::Run TestCli::run(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // AddressSanitizer reserves terabytes of address space for itself, so a sanitized tool
    // cannot start under the cap; there a runaway read shows as the time-out instead.
#ifndef __SANITIZE_ADDRESS__
    if (m_capMemory) {
        // Runs in the child between fork and exec, so the limit binds the tool and not this test.
        // Nothing that allocates or takes a lock belongs in here. The limit is 4 << 30 bytes, 4
        // GiB, and the cast comes before the shift because the number does not fit an int.
        process.setChildProcessModifier([] {
            const rlimit limit { rlim_t(4) << 30, rlim_t(4) << 30 };
            ::setrlimit(RLIMIT_AS, &limit);
        });
    }
#endif
    QEventLoop loop;
    // Connected before start(), so that the end of a very short run cannot slip by. The timer is
    // tied to the loop and dies with it, so it cannot fire into a later call.
    connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(LOOMWELL_CLI), arguments);
    loop.exec();
    // The loop has ended, but the process has not: it was the timer that quit it.
    if (process.state() != QProcess::NotRunning)
        qFatal("loomwell-cli did not finish");
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Without SkipEmptyParts the newline at the end would add an empty item, and comparing with an
    // exact list would fail.
    return { process.exitCode(), out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
        QString::fromUtf8(process.readAllStandardError()) };
}

// Stops the program on an error instead of using QVERIFY, whose bare return does not compile in a
// function that returns a value. The file is closed when the function returns, so the tool finds
// it complete.
QString TestCli::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Imports a card and a chat, exports the chat and compares the file byte for byte, so the order of
// the JSON keys and the missing newline at the end count as well.
void TestCli::roundTripsAChat()
{
    // The first character of a new library gets id 1, which the chat import below names.
    const QString card = write(QStringLiteral("knight.json"), R"({"name":"Knight"})");
    QCOMPARE(cli({ "import", card }).lines, QStringList { "imported " + card + ": character 1" });

    // The second message has two swipes, and swipe_id 1 picks "two", which is also its "mes".
    // "one" is therefore stored but not shown, and the search at the end looks for just that. The
    // thinking under "extra" has to survive the round trip too.
    const QByteArray messages
        = R"({"name":"Me","is_user":true,"mes":"Hello","send_date":"2025-03-01T17:05:06.789","swipe_id":0,"swipes":["Hello"]})"
          "\n"
          R"({"name":"Knight","is_user":false,"mes":"two","send_date":"2025-03-01T17:06:00.000","swipe_id":1,"swipes":["one","two"],"extra":{"loomwell_thinking":"hm"}})";
    const QString chat = write(QStringLiteral("in.jsonl"),
        R"({"user_name":"User","character_name":"Knight","create_date":"2025-03-01@17h04m","chat_metadata":{"title":"Quest","source":"Loomwell v0.3.0"}})"
        "\n" + messages);
    QCOMPARE(cli({ "import", "--character", "1", chat }).lines,
        QStringList { "imported " + chat + ": chat 1" });

    const QString out = m_dir.filePath(QStringLiteral("out.jsonl"));
    const Run exported = cli({ "export-chat", "1", out });
    QCOMPARE(exported.code, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The persona-less chat writes "User" for the user's lines; everything else comes back.
    QCOMPARE(written,
        R"({"user_name":"User","character_name":"Knight","create_date":"2025-03-01@17h04m","chat_metadata":{"title":"Quest","source":"Loomwell v0.3.0"}})"
        "\n" + QByteArray(messages).replace(R"("name":"Me")", R"("name":"User")"));

    // The index is built on the way; a prefix finds the swipe that is not shown.
    QCOMPARE(cli({ "search", "on" }).lines, QStringList { "1\t2\t[one]" });
}

// `finding` is the rest of the sentence that starts with the path of the index. For the damaged
// file it stops at the bracket, so the detail the tool gives after it is left open.
void TestCli::searchesPastABrokenIndex_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("finding"); // what the tool says of the index
    QTest::newRow("random bytes in the middle") << "garbage"
                                                << "is damaged (";
    QTest::newRow("read-only") << "read-only"
                               << "is read-only; searches read the library directly.";
}

// Searches once with a sound index, spoils the index, and searches again: the answer must stay the
// same while standard error says what is wrong. It needs the chat stored by roundTripsAChat().
void TestCli::searchesPastABrokenIndex()
{
    QFETCH(QString, damage);
    QFETCH(QString, finding);
    const QStringList found { "1\t2\t[one]" };
    // Makes sure that the index file exists and works before it is spoiled; in the second row it
    // also shows that the index has recovered from the first.
    QCOMPARE(cli({ "search", "on" }).lines, found);
    const QString index = m_dir.filePath(QStringLiteral("cli-search.db"));
    if (damage == QLatin1String("garbage")) {
        // Overwrites the middle third: of a file of 90000 bytes, those from 30000 to 59999.
        // Beginning, end and length stay as they were. ReadWrite is needed because WriteOnly alone
        // would empty the file, and the fixed seed gives the same bytes on each run.
        QFile file(index);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes(file.size() / 3, Qt::Uninitialized);
        QRandomGenerator random(11);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        QVERIFY(file.seek(file.size() / 3));
        QCOMPARE(file.write(bytes), bytes.size());
    } else {
        QFile::setPermissions(index, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Root ignores permission bits; the immutable flag stops it as well.
        if (geteuid() == 0
            && QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), index }) != 0)
            QSKIP("cannot make a file read-only for root here");
    }
    // Runs on an early return from a failed check too; otherwise the later tests would meet the
    // read-only index. The immutable flag has to go first, because permissions cannot be changed
    // while it is set.
    const auto restore = qScopeGuard([&] {
        if (damage == QLatin1String("read-only") && geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), index });
        QFile::setPermissions(index, QFile::ReadOwner | QFile::WriteOwner);
    });

    // The right answer, and a word about the index naming it.
    const Run run = cli({ "search", "on" });
    // A bad index is a remark and not an error: the search succeeded, so the code stays 0.
    QCOMPARE(run.code, 0);
    QCOMPARE(run.lines, found);
    const QString named
        = QStringLiteral("Search index %1 %2").arg(QDir::toNativeSeparators(index), finding);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    // The search before has to have put the damaged index right, so this one says nothing about
    // it. The read-only file is still read-only at this point, so that row is left out.
    if (damage == QLatin1String("garbage")) {
        const Run again = cli({ "search", "on" });
        QCOMPARE(again.lines, found);
        QVERIFY2(!again.err.contains(QStringLiteral("Search index")), qPrintable(again.err));
    }
}

// One import of five files, of which three fail. A failure must not stop the files after it: there
// is one line for each file, in the order of the arguments, and the exit code is 1 although two
// went in. The ids are left open because the library already holds other records.
void TestCli::reportsEveryFile()
{
    const QString good = write(QStringLiteral("good.json"), R"({"name":"Good"})");
    const QString bad = write(QStringLiteral("bad.json"), R"({"data":{}})");
    const QString book = write(QStringLiteral("book.json"), R"({"entries":[{"keys":["k"]}]})");
    const QString preset = write(QStringLiteral("legacy.json"), R"({"temperature":0.9})");
    const QString chat = write(QStringLiteral("c.jsonl"), "{}\n{\"mes\":\"x\"}");
    const Run run = cli({ "import", good, bad, book, preset, chat });
    QCOMPARE(run.code, 1);
    QCOMPARE(run.lines.size(), 5);
    QVERIFY(run.lines[0].startsWith("imported " + good + ": character "));
    QCOMPARE(run.lines[1], "failed " + bad + ": Failed to parse character JSON file");
    QVERIFY(run.lines[2].startsWith("imported " + book + ": lorebook "));
    QCOMPARE(run.lines[3], "failed " + preset + ": No prompt blocks found in the preset.");
    QCOMPARE(run.lines[4], "failed " + chat + ": a chat needs --character ID");
}

// Three kinds, each as a plain import and as a chat, make six rows. The chat rows name character
// 1, which roundTripsAChat() left in the library.
void TestCli::refusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("options");
    for (const char* kind : { "device", "fifo", "folder" }) {
        QTest::addRow("%s", kind) << QString::fromLatin1(kind) << QStringList();
        QTest::addRow("%s as a chat", kind)
            << QString::fromLatin1(kind) << QStringList { "--character", "1" };
    }
}

// The path has to be refused for what it is, before its contents are read: /dev/zero has no end,
// and opening a pipe without a writer blocks. The pipe and the folder carry the endings of a chat
// and a card, so the name alone does not give them away.
void TestCli::refusesWhatIsNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, options);
    QString path = QStringLiteral("/dev/zero");
    if (kind == QLatin1String("fifo")) {
        path = m_dir.filePath(QStringLiteral("pipe.jsonl"));
        // The pipe is used by two rows, and mkfifo() fails on a name that exists, so the second
        // row keeps the one it finds.
        QVERIFY(
            QFileInfo::exists(path) || ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        path = m_dir.filePath(QStringLiteral("folder.json"));
        QVERIFY(QDir().mkpath(path));
    }
    // The cap holds for this one call. It is lifted before the comparisons, since a failing one
    // returns at once and would leave it on for the tests that follow.
    m_capMemory = true;
    const Run refused = cli(QStringList { "import" } + options + QStringList { path });
    m_capMemory = false;
    QCOMPARE(refused.lines, QStringList { "failed " + path + ": Not a regular file: " + path });
    QCOMPARE(refused.code, 1);
}

// Values are given as JSON: "\"warm\"" is a well-formed string but no number, so it is refused, as
// is an unknown key. The first check needs a library in which the temperature has not been set
// yet.
void TestCli::guardsSettings()
{
    QCOMPARE(cli({ "config", "get", "generation_temperature" }).lines, QStringList { "(not set)" });
    QCOMPARE(cli({ "config", "set", "generation_temperature", "\"warm\"" }).code, 1);
    QCOMPARE(cli({ "config", "set", "no_such_key", "1" }).code, 1);
    QCOMPARE(cli({ "config", "set", "generation_temperature", "1.25" }).code, 0);
    QCOMPARE(cli({ "config", "get", "generation_temperature" }).lines, QStringList { "1.25" });
}

void TestCli::startsAChat()
{
    // The greeting made of a single space has to be dropped, so "Hi." and two of the three
    // alternatives give three swipes.
    const QString card = write(QStringLiteral("greeter.json"),
        R"({"data":{"name":"Greeter","first_mes":"Hi.","alternate_greetings":["Hello.", " ", "Hey."],
            "character_book":{"entries":[{"keys":["k"]}]}}})");
    const Run imported = cli({ "import", card });
    // The id is the last word of "imported PATH: character ID". value(0) gives an empty string
    // when nothing was printed, so a failed import shows up in the checks below and not as a
    // crash.
    const QString id = imported.lines.value(0).section(QLatin1Char(' '), -1);
    const Run started = cli({ "new-chat", id });
    QCOMPARE(started.code, 0);
    const QString chatId = started.lines.value(0);
    const QString out = m_dir.filePath(QStringLiteral("greeting.jsonl"));
    QCOMPARE(cli({ "export-chat", chatId, out }).code, 0);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Two parts are the header and the opening message. A newline at the end of the file would
    // give a third, empty one.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 2);
    // The first message and the greetings are the swipes of the opening message.
    QVERIFY2(lines[1].contains(R"("mes":"Hi.")")
            && lines[1].contains(R"("swipes":["Hi.","Hello.","Hey."])"),
        lines[1].constData());
    // The third column counts the messages: 1, the opening one.
    QVERIFY(cli({ "list", "chats" }).lines.contains(chatId + "\t" + id + "\t1\tGreeter"));
    QCOMPARE(cli({ "new-chat", "999" }).code, 1);
}

// The card's lore entry has the key "castle", and its greeting contains that word. The entry is
// thus set off by the opening message alone, without a user message.
void TestCli::inspectsAChat()
{
    const QString card = write(QStringLiteral("warden.json"),
        R"({"data":{"name":"Warden","first_mes":"Welcome to the castle.",
            "character_book":{"entries":[{"keys":["castle"],"content":"Old walls.","enabled":true}]}}})");
    const QString id = cli({ "import", card }).lines.value(0).section(QLatin1Char(' '), -1);
    const QString chatId = cli({ "new-chat", id }).lines.value(0);

    const Run inspected = cli({ "inspect", chatId });
    QCOMPARE(inspected.code, 0);
    // run() cut the report into lines, so it is joined again before parsing. A missing value or
    // array item reads as undefined in Qt's JSON classes, so a wrong report fails a comparison
    // below.
    const QJsonObject report
        = QJsonDocument::fromJson(inspected.lines.join(QLatin1Char('\n')).toUtf8()).object();
    const QJsonArray messages = report.value(QStringLiteral("messages")).toArray();
    QCOMPARE(messages.size(), 2);
    QVERIFY(messages.at(0)[QStringLiteral("content")].toString().contains("Old walls."));
    QCOMPARE(messages.at(1)[QStringLiteral("content")].toString(), "Welcome to the castle.");
    const QJsonObject entry
        = report.value(QStringLiteral("lore_entries")).toArray().at(0).toObject();
    QCOMPARE(entry.value(QStringLiteral("reason")).toString(), "key_matched");
    QCOMPARE(entry.value(QStringLiteral("key")).toString(), "castle");
    // The body beside the report is the one that would be sent.
    const QJsonArray body
        = report.value(QStringLiteral("request"))[QStringLiteral("messages")].toArray();
    QCOMPARE(body.size(), 2);
    QCOMPARE(body.at(1)[QStringLiteral("content")], messages.at(1)[QStringLiteral("content")]);
    QCOMPARE(cli({ "inspect", "999" }).code, 1);
}

// Takes a snapshot, adds a character and goes back. The count at the end relies on no other test
// taking snapshots of the library that cli() uses.
void TestCli::snapshotsAndRestores()
{
    QCOMPARE(
        cli({ "import", write(QStringLiteral("keeper.json"), R"({"name":"Keeper"})") }).code, 0);
    const QStringList before = cli({ "list", "characters" }).lines;
    const Run taken = cli({ "snapshot" });
    QCOMPARE(taken.code, 0);
    // The id is the last line the command prints. On empty output the index is -1, for which
    // value() returns an empty string.
    const QString id = taken.lines.value(taken.lines.size() - 1);
    QCOMPARE(cli({ "snapshots" }).lines.value(0).section(QLatin1Char('\t'), 0, 0), id);

    QCOMPARE(cli({ "import", write(QStringLiteral("stray.json"), R"({"name":"Stray"})") }).code, 0);
    QCOMPARE(cli({ "restore", id }).code, 0);
    QCOMPARE(cli({ "list", "characters" }).lines, before);
    // The library as it was before the restore is the newest snapshot now.
    const QStringList listed = cli({ "snapshots" }).lines;
    // The one taken above and the copy made by the restore. The list runs from newest to oldest,
    // so the older one is at index 1.
    QCOMPARE(listed.size(), 2);
    QVERIFY(listed.value(1).startsWith(id));
    QCOMPARE(cli({ "restore", "no-such-snapshot" }).code, 1);
}

void TestCli::restoresTheOldestOfTen()
{
    // Ten snapshots in one week: the copy taken before the restore makes eleven, one more than
    // retention keeps, and the one to drop must not be the one being restored.
    QStringList ids;
    // Snapshot i holds the characters C0 to Ci, so the first one holds C0 alone and cannot be
    // mistaken for a later one.
    for (int i = 0; i < 10; ++i) {
        const QString card = write(
            QStringLiteral("c%1.json").arg(i), QStringLiteral(R"({"name":"C%1"})").arg(i).toUtf8());
        QCOMPARE(cliIn("ten", { "import", card }).code, 0);
        const QStringList taken = cliIn("ten", { "snapshot" }).lines;
        ids.append(taken.value(taken.size() - 1));
    }
    const Run restored = cliIn("ten", { "restore", ids.first() });
    QVERIFY2(restored.code == 0, qPrintable(restored.err));
    QCOMPARE(cliIn("ten", { "list", "characters" }).lines, QStringList { "1\tC0" });
    const QStringList listed = cliIn("ten", { "snapshots" }).lines;
    // Ten and the copy: the restored snapshot is still there, at the end of the list as the
    // oldest.
    QCOMPARE(listed.size(), 11);
    QVERIFY(listed.last().startsWith(ids.first()));
}

// Two characters and one snapshot are in the library when the lock is taken. Both counts must be
// the same after the refusal, and the restore that follows takes the characters back to one.
void TestCli::refusesToRestoreUnderTheOpenApp()
{
    QCOMPARE(cliIn("open", { "import", write("kept.json", R"({"name":"Kept"})") }).code, 0);
    const QStringList taken = cliIn("open", { "snapshot" }).lines;
    const QString id = taken.value(taken.size() - 1);
    QCOMPARE(cliIn("open", { "import", write("later.json", R"({"name":"Later"})") }).code, 0);
    {
        // The lock the app takes when it starts on this library.
        InstanceChannel app(m_dir.filePath("open/loomwell.db"));
        // The claim lasts as long as `app`, so the closing brace lets go of the lock; the last
        // restore in this test depends on that.
        QVERIFY(app.claim());
        const Run refused = cliIn("open", { "restore", id });
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.split(QLatin1Char('\n'))
                     .contains(QStringLiteral("Close Loomwell before restoring a snapshot.")),
            qPrintable(refused.err));
        // Nothing changed, and no copy was taken for a restore that did not happen.
        QCOMPARE(cliIn("open", { "list", "characters" }).lines.size(), 2);
        QCOMPARE(cliIn("open", { "snapshots" }).lines.size(), 1);
    }
    // Once the app is closed, the same command restores.
    QCOMPARE(cliIn("open", { "restore", id }).code, 0);
    QCOMPARE(cliIn("open", { "list", "characters" }).lines.size(), 1);
}

void TestCli::reportsALibraryItCannotOpen()
{
    // A folder named with --db that is not there: the reason and exit code 1, no crash.
    const Run missing
        = run({ "--db", m_dir.filePath(QStringLiteral("gone/cli.db")), "list", "characters" },
            QProcessEnvironment::systemEnvironment());
    QCOMPARE(missing.code, 1);
    QVERIFY2(missing.err.startsWith(QLatin1String("Failed: ")), qPrintable(missing.err));

    // A new user without a documents folder: the tool makes it, as the app does.
    QTemporaryDir home;
    // HOME and XDG_CONFIG_HOME lead to an empty folder and XDG_DOCUMENTS_DIR is removed, so the
    // documents folder falls back to HOME/Documents. Without this the command, which has no --db,
    // would write to the library of whoever runs the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    const Run fresh = run({ "config", "set", "onboarding_completed", "true" }, environment);
    QCOMPARE(fresh.code, 0);
    QVERIFY(QFile::exists(home.filePath(QStringLiteral("Documents/loomwell.db"))));
}

// A message sent from the command line, with no Secret Service to reach: the reply as it
// streams on standard output, or the error as the chat screen names it.
void TestCli::sendsAMessage_data()
{
    // `out` and `err` are the lines expected on each stream, and `messages` is the number of
    // messages the chat holds afterwards: "2" with a reply, "1" when just the user's message is
    // kept. It is text because it is pasted into a line of the chat list.
    QTest::addColumn<LoopbackResponse>("response");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<QString>("messages");

    // Thinking goes to standard error and the reply to standard output, so piping the output gives
    // the reply alone. The two pieces of content have to come out as one line.
    QTest::newRow("streamed reply")
        << LoopbackResponse::events(
               { deltaEvent("reasoning_content", "Pondering."), deltaEvent("content", "Hello, "),
                   deltaEvent("content", "traveller."), "data: [DONE]\n\n" })
        << 0 << QStringList { "Hello, traveller." } << QStringList { "Pondering." } << "2";
    QTest::newRow("key refused")
        << LoopbackResponse::json(401, R"({"error":{"message":"Invalid key"}})") << 1
        << QStringList {}
        << QStringList { "Authentication Failed",
               "Your API key was rejected. Open Settings → API Connection and double-check "
               "your key." }
        << "1";
    // A server that splits an event's data over two lines.
    QByteArray split = deltaEvent("content", "Hello, traveller.");
    // The data lines of one event are joined with a newline. The cut is made just before a comma
    // between two members, where JSON allows white space, so the joined text still parses.
    split.replace(",\"choices\"", "\ndata: ,\"choices\"");
    QTest::newRow("event over two lines")
        << LoopbackResponse::events({ split, "data: [DONE]\n\n" }) << 0
        << QStringList { "Hello, traveller." } << QStringList {} << "2";
    QTest::newRow("plain completion to a streamed request") << LoopbackResponse::json(200,
        R"({"id":"r","object":"chat.completion","created":1,"model":"m","choices":)"
        R"([{"index":0,"message":{"role":"assistant","content":"Hello, traveller."},)"
        R"("finish_reason":"stop"}]})") << 0 << QStringList { "Hello, traveller." }
                                                            << QStringList {} << "2";
    QTest::newRow("empty reply")
        << LoopbackResponse::events({ deltaEvent("content", ""), "data: [DONE]\n\n" }) << 1
        << QStringList {}
        << QStringList { "Empty Reply",
               "The model returned an empty reply. Try again, or check the model name and max "
               "tokens in Settings." }
        << "1";
    QTest::newRow("bad request") << LoopbackResponse::json(
        400, R"({"error":{"message":"No such model"}})")
                                 << 1 << QStringList {}
                                 << QStringList { "Bad Request", "Bad request: No such model" }
                                 << "1";
    // The same status as the row above; the "code" in the body is what tells the two apart.
    QTest::newRow("context too long")
        << LoopbackResponse::json(400,
               R"({"error":{"message":"maximum context length","code":"context_length_exceeded"}})")
        << 1 << QStringList {}
        << QStringList { "Conversation Too Long",
               "This chat exceeds the model's context limit. Try starting a new chat or "
               "increasing the context window in Settings." }
        << "1";
}

// Each row imports the card again and starts a new chat. The card has no first message, so the
// chat starts empty and the expected count is the same whichever rows ran before.
void TestCli::sendsAMessage()
{
    QFETCH(LoopbackResponse, response);
    QFETCH(int, code);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QFETCH(QString, messages);

    const QString card = write(QStringLiteral("sender.json"), R"({"name":"Sender"})");
    const QString character = cli({ "import", card }).lines.value(0).section(QLatin1Char(' '), -1);
    const QString chat = cli({ "new-chat", character }).lines.value(0);
    LoopbackServer server;
    // Setting values are JSON, hence the quotes around the address. It replaces the one stored by
    // the row before, whose server is gone.
    QCOMPARE(cli({ "config", "set", "api_base_url", "\"" + server.baseUrl() + "\"" }).code, 0);
    server.enqueue(response);

    QProcessEnvironment noSecretService = QProcessEnvironment::systemEnvironment();
    // Nothing listens at this path, so no stored key can be looked up. The tool has to say so and
    // still send, which is why the request below must carry no Authorization header.
    noSecretService.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("no-bus")));
    const Run sent = cli({ "send", chat, "Who goes there?" }, noSecretService);

    QCOMPARE(sent.code, code);
    QCOMPARE(sent.lines, out);
    // Log records go to standard error too; the expected lines come in this order among them.
    const QStringList errLines = sent.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(errLines.value(0).startsWith(QLatin1String("No Secret Service reachable")),
        qPrintable(sent.err));
    // Starts after the line about the Secret Service and goes on from each hit, which keeps the
    // order. A missing line gives -1 and fails the check.
    qsizetype from = 1;
    for (const QString& line : std::as_const(err)) {
        from = errLines.indexOf(line, from);
        QVERIFY2(from > 0, qPrintable(line + QStringLiteral(" missing from:\n") + sent.err));
    }
    // Exactly one request, in the rows with an error reply as well: the tool does not try again by
    // itself.
    QCOMPARE(server.requests().size(), 1);
    const LoopbackRequest& request = server.requests().first();
    QVERIFY(!request.hasHeader("Authorization"));
    const QJsonArray prompt = request.json().value(QStringLiteral("messages")).toArray();
    QCOMPARE(prompt.last().toObject().value(QStringLiteral("content")).toString(),
        QStringLiteral("Who goes there?"));
    // The chat holds the user's message, and the reply when one came.
    QVERIFY(cli({ "list", "chats" })
                .lines.contains(chat + "\t" + character + "\t" + messages + "\tSender"));
}

// The tool is a separate process and the test opens no window, so an application without a GUI is
// enough. It still provides the event handling that QProcess and the server need.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
