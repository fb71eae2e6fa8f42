/*
 * Runs lorebook files through the import service of a real AppContext and checks both what lands
 * in the database and which message a refused file gives. A test hands bytes or a path to the
 * import helpers, which block until the import ends and turn its result or its exception into an
 * Outcome. It then reads the stored rows back through the repository, through row counts or with
 * its own SQL. Every test and data row starts on a new database, so row counts can be compared
 * with exact numbers. The later tests make the store fail, by a trigger, a refused write or a full
 * disk, and check that nothing half written stays behind.
 */
#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "core/errors/lorebookimportexception.h"
#include "data/database/appdatabase.h"
#include "data/database/statement.h"
#include "data/parsers/lorebookimportservice.h"
#include "domain/repositories/lorebookrepository.h"
#include "importtestsupport.h"
#include "refusedwrites.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>

using BlockingWait::wait;
using ImportTest::fixture;

namespace {

// Builds a book of `count` entries with the key "k" and the contents "c0", "c1" and so on, so a
// test can point at one entry by its content. A count of 2 gives
// {"entries":[{"keys":["k"],"content":"c0"},{"keys":["k"],"content":"c1"}]}.
QByteArray manyEntries(int count)
{
    QByteArray json = "{\"entries\":[";
    // The comma goes before every entry but the first, which keeps the array valid JSON for any
    // count.
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + QByteArray(R"({"keys":["k"],"content":"c)") + QByteArray::number(i)
            + "\"}";
    return json + "]}";
}

} // namespace

class TestLorebookImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importsRealFiles_data();
    void importsRealFiles();
    void readsEachShape_data();
    void readsEachShape();
    void storesAStandAloneBookInTheScreensRanges();
    void guardsTheSize();
    void failedStoreLeavesNothing();
    void fullOrReadOnlyLibrarySaysSo_data();
    void fullOrReadOnlyLibrarySaysSo();
    void realFullDiskSaysSo();

private:
    // What an import came to: `id` is set and `error` empty on success, and on a refusal `id` is
    // empty and `error` holds the exception's message. Check one of them before dereferencing
    // `id`.
    struct Outcome {
        std::optional<qint64> id;
        QString error;
    };
    Outcome importBytes(const QByteArray& bytes);
    Outcome importPath(const QString& path);
    qint64 rows(const QString& table);

    // Shared by all tests of the run, so file names in it carry m_run wherever a test may run more
    // than once. Declared before m_app, and so destroyed after it: the directory outlives a
    // database still open in it.
    QTemporaryDir m_dir;
    // Raised by init(), so it counts test functions and data rows alike.
    int m_run = 0;
    std::unique_ptr<AppContext> m_app;
};

void TestLorebookImport::init()
{
    // QTest calls this before each test function and each data row; the new number gives each its
    // own database file, lore-1.db, lore-2.db and so on.
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("lore-%1.db").arg(++m_run))));
}

void TestLorebookImport::cleanup()
{
    m_app.reset();
}

TestLorebookImport::Outcome TestLorebookImport::importPath(const QString& path)
{
    // Other exception types pass through and fail the test, so an Outcome with an error also
    // proves that the service threw its own exception type.
    try {
        return { wait(m_app->lorebookImportService().importFromPath(path)), {} };
    } catch (const LorebookImportException& error) {
        return { std::nullopt, error.message() };
    }
}

TestLorebookImport::Outcome TestLorebookImport::importBytes(const QByteArray& bytes)
{
    // Two calls within one test use the same path. That works because importPath() waits for the
    // first import to end before the second one writes its file.
    return importPath(
        ImportTest::writeFile(m_dir.filePath(QStringLiteral("book-%1.json").arg(m_run)), bytes));
}

qint64 TestLorebookImport::rows(const QString& table)
{
    return ImportTest::rows(m_app->database(), table);
}

// World-info files keep an entry's fields under their own names (`key`, `keysecondary`,
// `disable`, `order`, a numeric `position`) and the book without a name. `entry` is the index
// of the stored entry whose fields are checked; `summary` is its name, keys, enabled flag,
// insertion order, position and constant flag.
void TestLorebookImport::importsRealFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("bookName");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QVariantList>("summary");

    const QStringList eldoria { "eldoria", "wood", "forest", "magical forest" };
    QTest::newRow("st_Eldoria") << "lorebooks/st_Eldoria.json"
                                << "st_Eldoria" << 4 << 0
                                << QVariantList { "eldoria", eldoria, true, 100, "before_char",
                                       false };
    QTest::newRow("st_Eldoria old format")
        << "lorebooks/st_Eldoria_old-format_2023-07_to_2024-09.json"
        << "st_Eldoria_old-format_2023-07_to_2024-09" << 4 << 3
        << QVariantList { "", QStringList { "power", "magic", "ability" }, true, 100, "before_char",
               false };
    // Keyed "0" to "15", stored in that order; position 4 (in the chat at a depth) comes after
    // the character.
    QTest::newRow("nini_Eldoria") << "lorebooks/nini_Eldoria_16entries_cjk.json"
                                  << "nini_Eldoria_16entries_cjk" << 16 << 5
                                  << QVariantList { QStringLiteral("重要人物条目1"),
                                         QStringList { "Seraphina" }, true, 99983, "after_char",
                                         false };
    QTest::newRow("nini_Eldoria constant")
        << "lorebooks/nini_Eldoria_16entries_cjk.json"
        << "nini_Eldoria_16entries_cjk" << 16 << 4
        << QVariantList { "TavernDB-ACU-PersonsHeader",
               QStringList { "TavernDB-ACU-PersonsHeader-Key" }, true, 99982, "after_char", true };
}

void TestLorebookImport::importsRealFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, bookName);
    QFETCH(int, entries);
    QFETCH(int, entry);
    QFETCH(QVariantList, summary);
    // The path is checked first so that a checkout without the shared fixtures skips these rows
    // instead of failing them.
    if (!QFileInfo::exists(fixture(file)))
        QSKIP("the shared fixtures are not here");
    const Outcome outcome = importPath(fixture(file));
    // Compared before `id` is dereferenced: QCOMPARE leaves the function on a mismatch, so a
    // refused import stops here with its message shown.
    QCOMPARE(outcome.error, QString());
    QCOMPARE(wait(m_app->lorebookRepository().getLorebookById(*outcome.id))->name(), bookName);
    const auto stored = wait(m_app->lorebookRepository().getEntriesForLorebook(*outcome.id));
    // The count also guards the at(entry) below, which must not go past the end of the list.
    QCOMPARE(stored.size(), entries);
    const auto& checked = stored.at(entry);
    QCOMPARE((QVariantList { checked.name(), checked.keys(), checked.isEnabled(),
                 checked.insertionOrder(), checked.position(), checked.constant() }),
        summary);
}

// `contents` are the stored entries' contents in order; `error` the message of a refused file,
// ending in "…" when only its beginning is fixed.
void TestLorebookImport::readsEachShape_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QString>("error");

    // The order can't come from a QJsonObject, which sorts its keys: "10", "2", "b" would give the
    // contents 2, 3, 1 instead of 1, 2, 3. The value of "skip" is a text and not an object, so it
    // yields no entry.
    QTest::newRow("keyed entries keep the file's order")
        << QByteArray(
               R"({"entries":{"b":{"keys":["x"],"content":"1"},"10":{"keys":["x"],"content":"2"},
                    "skip":"a text","2":{"keys":["x"],"content":"3"}}})")
        << QStringList { "1", "2", "3" } << QString();
    // The book's name contains the text {"entries": and the first key contains a quote and a
    // brace, so finding the order by a plain text search would go astray. Sorted keys would put
    // "a" before "z" and give 2, 1.
    QTest::newRow("keyed entries with escaped keys")
        << QByteArray(R"({"name":"{\"entries\":","entries":{"z\"}":{"keys":["x"],"content":"1"},
                    "a":{"keys":["x"],"content":"2"}}})")
        << QStringList { "1", "2" } << QString();
    QTest::newRow("wrapped book wins over the root's entries")
        << QByteArray(R"({"entries":[{"keys":["x"],"content":"root"}],
                    "character_book":{"entries":[{"keys":["x"],"content":"book"}]}})")
        << QStringList { "book" } << QString();
    QTest::newRow("wrapped twice") << QByteArray(
        R"({"character_book":{"character_book":{"entries":[{"keys":["x"],"content":"inner"}]}}})")
                                   << QStringList { "inner" } << QString();
    // An entry without keys is dropped unless it is constant; the second entry has no `keys` field
    // at all and is still kept.
    QTest::newRow("plain book with one constant") << QByteArray(
        R"({"entries":[{"keys":[],"content":"no"},{"constant":true,"content":"yes"}]})")
                                                  << QStringList { "yes" } << QString();
    // Empty keys and null keys both count as none. With nothing left to store, the file is refused
    // rather than saved as an empty book.
    QTest::newRow("no usable entry")
        << QByteArray(R"({"entries":[{"keys":[],"content":"no"},{"keys":null}]})") << QStringList()
        << "No valid lorebook entries found in the file.";
    QTest::newRow("array root") << QByteArray(R"([{"entries":[]}])") << QStringList()
                                << "Invalid lorebook file: root must be a JSON object.";
    QTest::newRow("not JSON") << QByteArray("entries: none") << QStringList()
                              << "Could not read file: …";
    QTest::newRow("0 bytes") << QByteArray() << QStringList() << "Could not read file: …";
    // The brackets are balanced, so it is the depth and not a syntax error that has the file
    // refused.
    QTest::newRow("nested thousands deep")
        << "{\"entries\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}" << QStringList()
        << "Could not read file: …";
    // The byte 0xff can't occur anywhere in UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("{\"name\":\"\xff\"}") << QStringList()
                               << "Could not read file: the file is not valid UTF-8 text";
    // One entry above the maximum, so the row fails if the limit is moved up by even one.
    QTest::newRow("too many entries") << manyEntries(10001) << QStringList()
                                      << "Too many lorebook entries (10001). Maximum is 10000.";
}

void TestLorebookImport::readsEachShape()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, contents);
    QFETCH(QString, error);
    const Outcome outcome = importBytes(json);
    if (error.endsWith(QStringLiteral("…"))) {
        // chopped(1) takes off the "…", which is a single QChar, and leaves the fixed beginning.
        // The size check then asks for a reason after it: "Could not read file: " has 21
        // characters, the expected text 22, so the message needs at least 23.
        QVERIFY2(outcome.error.startsWith(error.chopped(1)), qPrintable(outcome.error));
        QVERIFY(outcome.error.size() > error.size());
    } else {
        QCOMPARE(outcome.error, error);
    }
    // A refused file must leave no book and no entries. The error was compared above, so a row
    // that expects success can't slip out through this return.
    if (!outcome.id) {
        QCOMPARE(rows(QStringLiteral("lorebooks")), 0);
        QCOMPARE(rows(QStringLiteral("lorebook_entries")), 0);
        return;
    }
    QStringList stored;
    for (const auto& entry : wait(m_app->lorebookRepository().getEntriesForLorebook(*outcome.id)))
        stored.append(entry.content());
    QCOMPARE(stored, contents);
}

void TestLorebookImport::storesAStandAloneBookInTheScreensRanges()
{
    const Outcome plain = importBytes(R"({"entries":[{"keys":["k"]}]})");
    QVERIFY(plain.id);
    // Each setting is off in its own way: a depth below the range, a budget above it, and a flag
    // given as an upper-case text instead of a boolean.
    const Outcome odd = importBytes(
        R"({"name":"Odd","scan_depth":-4,"token_budget":20000,"recursive_scanning":"TRUE",
            "entries":[{"keys":["k"]}]})");
    QVERIFY(odd.id);

    // A stand-alone book belongs to no character and is not global; both imports must match.
    auto standAlone = [](Connection& c) {
        return TestDatabase::count(c, QStringLiteral("lorebooks"),
            QStringLiteral("character_id IS NULL AND is_global = 0"));
    };
    QCOMPARE(TestDatabase::runNow(m_app->database(), standAlone), 2);

    auto read = [](Connection& c) {
        QList<QVariantList> result;
        // Ordered by id so that stored[0] is the unnamed book, imported first, and stored[1] is
        // "Odd". Neither file gives a ttl, so the 4 expected for both is the default.
        Statement s = c.prepare(
            QStringLiteral("SELECT name, scan_depth, token_budget, recursive_scanning, ttl "
                           "FROM lorebooks ORDER BY id"));
        while (s.step())
            result.append({ s.value(0), s.value(1), s.value(2), s.value(3), s.value(4) });
        return result;
    };
    const QList<QVariantList> stored = TestDatabase::runNow(m_app->database(), read);
    QCOMPARE(stored.size(), 2);
    // A book without a name is named after its file.
    QCOMPARE(stored[0],
        (QVariantList {
            QStringLiteral("book-%1").arg(m_run), qint64(2), qint64(2500), qint64(0), qint64(4) }));
    // Brought into the ranges the lorebook screens offer.
    QCOMPARE(stored[1], (QVariantList { "Odd", qint64(1), qint64(10000), qint64(1), qint64(4) }));
}

void TestLorebookImport::guardsTheSize()
{
    const QString path = m_dir.filePath(QStringLiteral("big.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte more than 10 * 1024 * 1024, which is why the message shows 10.0 MB for both the
    // size and the maximum. The file holds no JSON, so the message also shows that the size is
    // what gets reported, not a parse error.
    QVERIFY(file.resize(10485761));
    file.close();
    QCOMPARE(importPath(path).error,
        QStringLiteral("lorebook import is too large (10.0 MB). Maximum lorebook import size is "
                       "10.0 MB."));
}

void TestLorebookImport::failedStoreLeavesNothing()
{
    // Refuses the fourth of the five entries, "c3". RAISE(ABORT) undoes just the failing
    // statement, so rows inserted before it disappear only if the import rolls back its whole
    // transaction.
    auto trap = [](Connection& c) {
        c.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON lorebook_entries "
                           "WHEN NEW.content = 'c3' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    };
    TestDatabase::runNow(m_app->database(), trap);
    const Outcome outcome = importBytes(manyEntries(5));
    QVERIFY2(outcome.error.startsWith(QStringLiteral("Failed to save lorebook: ")),
        qPrintable(outcome.error));
    // The database's own reason has to survive inside the message.
    QVERIFY(outcome.error.contains(QStringLiteral("refused")));
    QCOMPARE(rows(QStringLiteral("lorebooks")), 0);
    QCOMPARE(rows(QStringLiteral("lorebook_entries")), 0);
}

// An import onto a full disk, or into a library that cannot be written, says so, and the
// lorebooks already stored stay as they were.
void TestLorebookImport::fullOrReadOnlyLibrarySaysSo_data()
{
    RefusedWrites::addRows();
}

void TestLorebookImport::fullOrReadOnlyLibrarySaysSo()
{
    QFETCH(QString, pragma);
    QFETCH(QString, message);
    // Goes in while writes still work: this book and its three entries are what must be left at
    // the end.
    QVERIFY(importBytes(manyEntries(3)).id);
    TestDatabase::runNow(
        m_app->database(), [pragma](Connection& c) { RefusedWrites::bringAbout(c, pragma); });

    // Many entries: more than the pages the file has left.
    try {
        // Calls the service directly instead of importPath(), because userMessage() is to be tried
        // on the exception as thrown, whatever its type.
        wait(m_app->lorebookImportService().importFromPath(ImportTest::writeFile(
            m_dir.filePath(QStringLiteral("big-%1.json").arg(m_run)), manyEntries(2000))));
        QFAIL("the import went through");
    } catch (const std::exception& error) {
        QCOMPARE(ErrorDescription::userMessage(error), message);
    }
    // The refusal is lifted before the rows are counted, and the counts of 1 and 3 then show that
    // the big import added nothing.
    TestDatabase::runNow(m_app->database(), [](Connection& c) { RefusedWrites::lift(c); });
    QCOMPARE(rows(QStringLiteral("lorebooks")), 1);
    QCOMPARE(rows(QStringLiteral("lorebook_entries")), 3);
}

// The same on a real disk that fills up: a small memory file system of its own, where the
// test may mount one.
void TestLorebookImport::realFullDiskSaysSo()
{
    // Declared before the unmount guard, so the guard runs first and the directory is removed
    // after the file system is off it.
    QTemporaryDir mountPoint;
    const QByteArray point = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=4m") != 0)
        QSKIP("cannot mount a small file system here");
    const auto unmount = qScopeGuard([&point] { ::umount(point.constData()); });
    const QDir disk(mountPoint.path());
    // Replaces the context made by init(), so that the library lies on the small disk. The JSON
    // files still go to m_dir and take no space from it.
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(disk.filePath(QStringLiteral("library.db"))));
    QVERIFY(importBytes(manyEntries(3)).id);
    const QString book = ImportTest::writeFile(
        m_dir.filePath(QStringLiteral("big-%1.json").arg(m_run)), manyEntries(2000));
    // What is left of the disk goes to another file.
    QFile filler(disk.filePath(QStringLiteral("filler")));
    // Unbuffered, so that write() itself reports the full disk instead of accepting bytes that
    // fail later.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // Ends at the first short or failed write. With 4 MB and blocks of 4096 bytes, that is after
    // 1024 blocks at most.
    while (filler.write(block) == block.size()) { }
    filler.close();

    const Outcome outcome = importPath(book);
    QVERIFY(!outcome.id);
    // importPath() keeps just the message, so it is wrapped in the exception again to get the text
    // a user would see.
    QCOMPARE(ErrorDescription::userMessage(LorebookImportException(outcome.error)),
        QStringLiteral("Not enough disk space to save: free some space and try again."));
    QCOMPARE(rows(QStringLiteral("lorebooks")), 1);
    QCOMPARE(rows(QStringLiteral("lorebook_entries")), 3);
    // Closes the database before the guard unmounts, since a file system with open files is busy
    // and umount() would fail. Left to cleanup(), this would come too late.
    m_app.reset();
}

// Runs the tests on a QCoreApplication, without a GUI. The moc file is included after it because a
// Q_OBJECT class declared in a .cpp needs its generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestLorebookImport)
#include "tst_lorebookimport.moc"
