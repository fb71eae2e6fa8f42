/*
 * Drives the import and export calls that ask for a file, with a fake picker placed in a fresh
 * AppContext, and checks the result, the database and the disk. init builds a new database and
 * stores one character with a two-message chat for the exports to read. picks sets the picker's
 * answer, calls one entry point through run, which turns a result or an import exception into a
 * short text, and then compares that text, the requests the picker recorded, the row counts and
 * the directory listing. The export tests call the service directly and look at the bytes written
 * or at the failure's message.
 */
#include "app/appcontext.h"
#include "core/errors/characterimportexception.h"
#include "core/errors/chatexportexception.h"
#include "core/errors/chatimportexception.h"
#include "core/errors/lorebookimportexception.h"
#include "data/database/appdatabase.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/chatexportservice.h"
#include "data/parsers/chatimportservice.h"
#include "data/parsers/lorebookimportservice.h"
#include "fakefilepicker.h"
#include "importtestsupport.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

namespace {

enum class EntryPoint { Card, Lorebook, ChatFile, ChatExport };

// The file a chat with two messages is imported from; its export gives the same bytes back.
const QByteArray chatFile
    = R"({"user_name":"User","character_name":"Knight","create_date":"2025-03-01@17h04m","chat_metadata":{"title":"Quest","source":"Loomwell v0.3.0"}})"
      "\n"
      R"({"name":"User","is_user":true,"mes":"Hello","send_date":"2025-03-01T17:05:06.789","swipe_id":0,"swipes":["Hello"]})"
      "\n"
      R"({"name":"Knight","is_user":false,"mes":"two","send_date":"2025-03-01T17:06:00.000","swipe_id":1,"swipes":["one","two"],"extra":{"loomwell_thinking":"hm"}})";

// Turns a filter into plain text, so that a data row can state it as a string. Extensions keep
// their order: png and json give "png json", and "json png" would not match.
QString describe(const FileFilter& filter)
{
    switch (filter.kind) {
    case FileFilter::Kind::Any:
        return QStringLiteral("any");
    case FileFilter::Kind::Images:
        return QStringLiteral("images");
    case FileFilter::Kind::Extensions:
        return filter.extensions.join(QLatin1Char(' '));
    }
    return {};
}

} // namespace

// Lets QTest's columns carry the enum. The macro has to stand at global scope, so it follows the
// closed unnamed namespace.
Q_DECLARE_METATYPE(EntryPoint)

// The entry points that ask the user for a file, with a picker that answers as a test says.
class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void picks_data();
    void picks();
    void exportsToTheChosenFile_data();
    void exportsToTheChosenFile();
    void reportsAFailedWrite();

private:
    // What an entry point gave: "id", "nothing", "N messages" or "error " and the message.
    QString run(EntryPoint entryPoint);
    QString write(const QString& name, const QByteArray& bytes);
    qint64 rows(const QString& table) { return ImportTest::rows(m_app->database(), table); }

    // Shared by the runs of this class. Members are destroyed in reverse order, so the directory
    // outlives any context whose database lies in it.
    QTemporaryDir m_dir;
    // Goes into the names of databases and written files, which keeps the runs apart inside the
    // one directory.
    int m_run = 0;
    std::unique_ptr<AppContext> m_app;
    // Not owned: the context holds the picker, so this is valid from init until m_app is reset.
    FakeFilePicker* m_picker = nullptr;
    qint64 m_chat = 0;
};

void TestFileDialogs::init()
{
    // Raised before any name is built, so the first run uses dialogs-1.db together with
    // 1knight.json and 1in.jsonl.
    ++m_run;
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("dialogs-%1.db").arg(m_run))));
    auto picker = std::make_unique<FakeFilePicker>();
    // The raw pointer has to be taken before the move, which leaves `picker` empty.
    m_picker = picker.get();
    m_app->setFilePicker(std::move(picker));
    // The character comes first because the chat is stored under its id. Both setup imports take a
    // path and do not ask the picker, so picks can expect exactly one recorded request.
    const qint64 character = wait(m_app->characterImportService().importFromPath(
        write(QStringLiteral("knight.json"), R"({"name":"Knight"})")));
    ChatParseResult parsed
        = ChatImportService::parseFile(write(QStringLiteral("in.jsonl"), chatFile));
    m_chat = wait(m_app->chatImportService().persistImport(std::move(parsed), character));
}

void TestFileDialogs::cleanup()
{
    // Cleared before the context goes, since the picker is destroyed with it.
    m_picker = nullptr;
    m_app.reset();
}

// Puts the run number straight before the name, as in "1knight.json", and returns what callers
// pass on as the path. It needs no context, so picks_data can call it although QTest runs data
// functions ahead of init.
QString TestFileDialogs::write(const QString& name, const QByteArray& bytes)
{
    return ImportTest::writeFile(m_dir.filePath(QString::number(m_run) + name), bytes);
}

// Reduces the four calls to texts that a data row can hold. An import that returns gives "id"
// whatever the number is, and an export that returns a path gives "path". The three import
// exceptions become "error " and the message; a ChatExportException has no handler here, and
// reportsAFailedWrite catches it itself.
QString TestFileDialogs::run(EntryPoint entryPoint)
{
    try {
        switch (entryPoint) {
        case EntryPoint::Card:
            wait(m_app->characterImportService().pickAndImport());
            return QStringLiteral("id");
        case EntryPoint::Lorebook:
            wait(m_app->lorebookImportService().pickAndImportLorebook());
            return QStringLiteral("id");
        // This entry point parses and stores nothing, so success is told by the message count: the
        // header line of chatFile is not a message, which leaves "2 messages".
        case EntryPoint::ChatFile: {
            const auto parsed = wait(m_app->chatImportService().pickAndParseFile());
            return parsed ? QStringLiteral("%1 messages").arg(parsed->messages.size())
                          : QStringLiteral("nothing");
        }
        case EntryPoint::ChatExport:
            return wait(m_app->chatExportService().exportChat(m_chat)) ? QStringLiteral("path")
                                                                       : QStringLiteral("nothing");
        }
    } catch (const CharacterImportException& error) {
        return QStringLiteral("error ") + error.message();
    } catch (const LorebookImportException& error) {
        return QStringLiteral("error ") + error.message();
    } catch (const ChatImportException& error) {
        return QStringLiteral("error ") + error.message();
    }
    return {};
}

// A cancelled dialog (no path, or an empty one) stores and writes nothing; a chosen file is
// read from the path the picker gave, with the filter each entry point asks for.
void TestFileDialogs::picks_data()
{
    QTest::addColumn<EntryPoint>("entryPoint");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("outcome");

    // Two different values for one outcome: the first optional is empty, the second holds a null
    // string, because initialising it from QString() gives it a value.
    const std::optional<QString> cancelled;
    const std::optional<QString> none = QString();
    const QString noFile = QStringLiteral("error No file selected");
    QTest::newRow("card, cancelled") << EntryPoint::Card << cancelled << "png json" << noFile;
    QTest::newRow("card, no path") << EntryPoint::Card << none << "png json" << noFile;
    // The file is written while the rows are built, before picks lists the directory, so it does
    // not count as a change there.
    QTest::newRow("card") << EntryPoint::Card
                          << std::optional<QString>(write("card.json", R"({"name":"Page"})"))
                          << "png json"
                          << "id";
    QTest::newRow("lorebook, cancelled") << EntryPoint::Lorebook << cancelled << "json" << noFile;
    QTest::newRow("lorebook, no path") << EntryPoint::Lorebook << none << "json" << noFile;
    QTest::newRow("lorebook") << EntryPoint::Lorebook
                              << std::optional<QString>(
                                     write("book.json", R"({"entries":[{"keys":["k"]}]})"))
                              << "json"
                              << "id";
    QTest::newRow("chat file, cancelled") << EntryPoint::ChatFile << cancelled << "any"
                                          << "nothing";
    QTest::newRow("chat file, no path") << EntryPoint::ChatFile << none << "any"
                                        << "nothing";
    QTest::newRow("chat file") << EntryPoint::ChatFile
                               << std::optional<QString>(write("picked.jsonl", chatFile)) << "any"
                               << "2 messages";
    // The same bytes as in the row above under a .json name: the refusal rests on the ending
    // alone, which an "any" filter does not rule out.
    QTest::newRow("chat file, not a chat")
        << EntryPoint::ChatFile << std::optional<QString>(write("picked.json", chatFile)) << "any"
        << "error Unsupported file type: .json (expected .jsonl)";
    // The filter column is empty because picks does not read it for exports. A completed export
    // would add a file and break the closing directory check, so it has its own test.
    QTest::newRow("export, cancelled")
        << EntryPoint::ChatExport << cancelled << QString() << "nothing";
    QTest::newRow("export, no path") << EntryPoint::ChatExport << none << QString() << "nothing";
}

void TestFileDialogs::picks()
{
    QFETCH(EntryPoint, entryPoint);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, filter);
    QFETCH(QString, outcome);

    // init has already stored a character, so the counts are compared with those before the call
    // and not with zero.
    const qint64 characters = rows(QStringLiteral("characters"));
    const qint64 lorebooks = rows(QStringLiteral("lorebooks"));
    const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
    // Set before run, because the picker is asked during the call.
    m_picker->answer(answer);

    QCOMPARE(run(entryPoint), outcome);
    if (entryPoint == EntryPoint::ChatExport) {
        QCOMPARE(m_picker->filters().size(), 0);
        QCOMPARE(m_picker->saves().size(), 1);
        QCOMPARE(m_picker->saves().first().title, QStringLiteral("Export Chat"));
        QCOMPARE(m_picker->saves().first().suggestedName,
            ChatExportService::fileNameFor(QStringLiteral("Knight"), QDate::currentDate()));
    } else {
        QCOMPARE(m_picker->saves().size(), 0);
        QCOMPARE(m_picker->filters().size(), 1);
        QCOMPARE(describe(m_picker->filters().first()), filter);
    }
    // Parsing a chat gives "2 messages" and no new row here. With "id", a card adds one character
    // and no lorebook, and a lorebook file the reverse.
    const bool stored = outcome == QLatin1String("id");
    QCOMPARE(rows(QStringLiteral("characters")),
        characters + (stored && entryPoint == EntryPoint::Card ? 1 : 0));
    QCOMPARE(rows(QStringLiteral("lorebooks")),
        lorebooks + (stored && entryPoint == EntryPoint::Lorebook ? 1 : 0));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
}

// The chosen file holds the chat as UTF-8, whatever was there before.
void TestFileDialogs::exportsToTheChosenFile_data()
{
    QTest::addColumn<std::optional<QByteArray>>("before");

    QTest::newRow("new file") << std::optional<QByteArray>();
    // Twice the chat's length: if the export wrote over the start without cutting the file, a tail
    // of x would remain and the byte comparison would fail.
    QTest::newRow("replaces a longer file")
        << std::optional<QByteArray>(QByteArray(chatFile.size() * 2, 'x'));
}

void TestFileDialogs::exportsToTheChosenFile()
{
    QFETCH(std::optional<QByteArray>, before);

    const QString path = m_dir.filePath(QStringLiteral("%1-out.jsonl").arg(m_run));
    if (before)
        ImportTest::writeFile(path, *before);
    m_picker->answer(path);

    QCOMPARE(wait(m_app->chatExportService().exportChat(m_chat)), std::optional<QString>(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, so key order, line feeds and the missing line feed after the last
    // message count too.
    QCOMPARE(file.readAll(), chatFile);
}

void TestFileDialogs::reportsAFailedWrite()
{
    // The directory "missing" does not exist, so the file cannot be created; the last check makes
    // sure that the export did not create the directory either.
    const QString path = m_dir.filePath(QStringLiteral("missing/out.jsonl"));
    m_picker->answer(path);
    try {
        wait(m_app->chatExportService().exportChat(m_chat));
        // Without this line an export that returned normally would pass unnoticed.
        QFAIL("the export did not fail");
    } catch (const ChatExportException& error) {
        QCOMPARE(error.message(), QStringLiteral("Failed to save the exported file"));
    }
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));
}

QTEST_GUILESS_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
