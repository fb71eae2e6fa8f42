/*
 * Exercises character card import at three depths: reading the embedded card text out of a PNG,
 * turning card JSON into a character and its optional lorebook, and running the whole import
 * against a database and an avatars folder on disk. The first two depths call static functions and
 * need no stored data. The third goes through the import service, then reads back rows and files
 * to see what an accepted or refused card leaves behind. Each test and data row gets its own
 * folder, database and application context, so row counts and avatar lists start from zero.
 */
#include "app/appcontext.h"
#include "core/errors/appexception.h"
#include "core/errors/namedexception.h"
#include "data/database/appdatabase.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/characterv2parser.h"
#include "data/parsers/pngmetadatareader.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "importtestsupport.h"
#include "pngbuilder.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;
using ImportTest::fixture;

namespace {

// A card with nothing but a name besides its version marks. Tests compare the reader's result with
// this exact text, so the reader has to hand the JSON back unchanged rather than parsed and
// written again.
const QByteArray ariaCard
    = R"({"spec":"chara_card_v2","spec_version":"2.0","data":{"name":"Aria"}})";

// Wraps a book in a V2 card, leaving out spec_version because spec alone is enough for the parser.
// The name is a parameter so that a test can pair a good book with a character name the database
// refuses.
QByteArray cardWithBook(const QJsonObject& book, const QString& name = QStringLiteral("Aria"))
{
    const QJsonObject data { { "name", name }, { "character_book", book } };
    return QJsonDocument(QJsonObject { { "spec", "chara_card_v2" }, { "data", data } })
        .toJson(QJsonDocument::Compact);
}

// Entry number i has the key "k<i>" and the content "c<i>", with other fields left to their
// defaults. Tests rely on this numbering to pick out one entry, such as the third by its content
// c2.
QJsonArray keyedEntries(int count)
{
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(QJsonObject { { "keys", QJsonArray { QStringLiteral("k%1").arg(i) } },
            { "content", QStringLiteral("c%1").arg(i) } });
    return entries;
}

} // namespace

// Qt Test runs the private slots in the order declared and takes a slot's rows from the slot of
// the same name ending in _data. init and cleanup run around each row, not just around each
// function.
class TestCardImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsPngCards_data();
    void readsPngCards();
    void inflatesOnlyUpToTheCap();

    void convertsCardValues();
    void choosesTheCardObject_data();
    void choosesTheCardObject();
    void readsBookEntries();
    void readsAlternateGreetings();

    void importsRealFiles_data();
    void importsRealFiles();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void guardsTheSizeOnDisk();
    void storesTheAvatarUnderItsOwnName();
    void storesTheEmbeddedLorebook();
    void bookEntryLimitIsCheckedBeforeWriting();
    void failedLorebookLeavesTheCharacter();
    void rejectedCharacterKeepsOnlyItsAvatarCopy();

private:
    // Result of one import: on success the id is set and the error is empty, on a refusal the id
    // is empty and the error holds the message. Check one of them before dereferencing the id.
    struct Outcome {
        std::optional<qint64> id;
        QString error;
    };
    Outcome importPath(const QString& path);
    QString writeFile(const QString& name, const QByteArray& bytes);
    qint64 rows(const QString& table, const QString& where = {});
    QStringList avatarFiles() const;

    // Declared before m_app on purpose: members are destroyed in reverse order, so the context and
    // its database are gone before the temporary folder is removed.
    QTemporaryDir m_dir;
    // Counts calls of init, not test functions, so two rows of the same test also get different
    // folders.
    int m_run = 0;
    QString m_runDir;
    std::unique_ptr<AppContext> m_app;
};

void TestCardImport::init()
{
    // The counter is raised before use, so the first run gets folder "1", the next "2". A reused
    // folder would bring back the previous row's database and avatars and upset the checks for
    // exact row counts.
    m_runDir = m_dir.filePath(QString::number(++m_run));
    // The folder has to exist before the context is built, as the database file is placed inside
    // it.
    QDir().mkpath(m_runDir);
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_runDir + QStringLiteral("/loomwell.db")));
}

void TestCardImport::cleanup()
{
    // Ends the context while its folder still exists, and before the next init points m_runDir at
    // another one.
    m_app.reset();
}

// Runs an import to its end on the calling thread and turns a refusal into data, so that a test
// can compare messages instead of catching exceptions. An exception of a type not caught here
// leaves the function and fails the test.
TestCardImport::Outcome TestCardImport::importPath(const QString& path)
{
    try {
        return { wait(m_app->characterImportService().importFromPath(path)), {} };
    } catch (const NamedException& error) {
        // Handled apart from AppException, yet both end up as the plain message, so the expected
        // texts in the tests don't show which type was thrown.
        return { std::nullopt, error.message() };
    } catch (const AppException& error) {
        return { std::nullopt, error.message() };
    }
}

// Writes into the folder of the current run and returns the path for the reader or import to open.
// The same name can be used by many rows, since each has a folder of its own.
QString TestCardImport::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_runDir + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ImportTest::writeFile(path, bytes);
}

// Counts rows in the current run's database. With no condition given it counts the whole table,
// which is how tests show that a refused import wrote nothing.
qint64 TestCardImport::rows(const QString& table, const QString& where)
{
    return ImportTest::rows(m_app->database(), table, where);
}

// Lists plain files directly in the avatars folder. QDir gives an empty list for a folder that
// doesn't exist, so the check for no avatars also holds if the folder was not created.
QStringList TestCardImport::avatarFiles() const
{
    return QDir(m_app->avatarsDirectory()).entryList(QDir::Files);
}

// `expected` is the card text, null for "no card"; `error` the reader's message, where %1
// stands for the file's path.
void TestCardImport::readsPngCards_data()
{
    using namespace PngBuilder;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");

    const QString card = QString::fromUtf8(ariaCard);
    const QByteArray b64 = ariaCard.toBase64();
    QTest::newRow("tEXt Base64") << image(cardChunk(ariaCard)) << card << QString();
    QTest::newRow("other keyword first")
        << image(text("Comment", "hello") + cardChunk(ariaCard)) << card << QString();
    // Two chunks with the same keyword: the reader stops at the first, so "Other" must not appear
    // in the result.
    QTest::newRow("first card wins")
        << image(cardChunk(ariaCard) + cardChunk(R"({"name":"Other"})")) << card << QString();
    // An iTXt chunk may hold the JSON itself, and the blanks around it are trimmed. The tEXt rows
    // further down show the difference: there, plain JSON is an error, as Base64 is required.
    QTest::newRow("iTXt plain JSON")
        << image(itxt("chara", "  " + ariaCard + "\n", false)) << card << QString();
    QTest::newRow("iTXt Base64") << image(itxt("chara", b64, false)) << card << QString();
    QTest::newRow("iTXt compressed Base64") << image(itxt("chara", b64, true)) << card << QString();
    QTest::newRow("no card") << image(text("Software", "x")) << QString() << QString();
    // The card is well formed but follows the end chunk, where the reader no longer looks. The
    // result is "no card", not an error.
    QTest::newRow("card after IEND") << image({}) + cardChunk(ariaCard) << QString() << QString();
    QTest::newRow("tEXt without zero byte")
        << image(chunk("tEXt", "chara")) << QString() << QString();
    // The length 10 has to be given because the literal contains zero bytes and would otherwise
    // end after "chara". The bytes are the keyword and its zero, two zeros for the compression
    // flag and method, then "en" with no zero to close the language tag. Such a chunk is passed
    // over without an error.
    QTest::newRow("iTXt without translated keyword")
        << image(chunk("iTXt", QByteArray("chara\0\0\0en", 10))) << QString() << QString();
    // left(8) keeps just the signature, so the card is cut away. After the header chunk come three
    // bytes, fewer than the 12 that the length, type and checksum of even an empty chunk take, and
    // the reader treats that as the end of the file.
    QTest::newRow("trailing bytes shorter than a chunk")
        << image(cardChunk(ariaCard)).left(8) + ihdr() + "abc" << QString() << QString();

    const QString base64Error = QStringLiteral("Failed to base64-decode chara metadata");
    QTest::newRow("tEXt plain JSON") << image(text("chara", ariaCard)) << QString() << base64Error;
    QTest::newRow("tEXt not Base64") << image(text("chara", "@@@###")) << QString() << base64Error;
    // The two leading bytes are the UTF-8 form of an accented letter, outside the Base64 alphabet.
    // Without them "QQ==" would decode, so the row shows that foreign bytes are refused rather
    // than skipped.
    QTest::newRow("tEXt beyond Latin-1")
        << image(text("chara", "\xc3\xa9QQ==")) << QString() << base64Error;
    // Ten bytes of iTXt header: the keyword with its zero, the compression flag set to 1, method
    // 0, then an empty language tag and an empty translated keyword, each just its closing zero.
    // What follows is taken as zlib data.
    QTest::newRow("iTXt corrupt zlib")
        << image(chunk("iTXt", QByteArray("chara\0\1\0\0\0", 10) + "not zlib")) << QString()
        << QStringLiteral("Failed to decompress iTXt chara chunk");
    // Starts as valid compressed data but lacks its last 8 bytes, which include the 4-byte
    // checksum at the end of a zlib stream. Output produced up to that point must not be passed on
    // as a card.
    QTest::newRow("iTXt truncated zlib") << image(chunk(
        "iTXt", QByteArray("chara\0\1\0\0\0", 10) + zlibCompress(b64.repeated(50)).chopped(8)))
                                         << QString()
                                         << QStringLiteral("Failed to decompress iTXt chara chunk");

    QTest::newRow("0 bytes") << QByteArray() << QString()
                             << QStringLiteral("File is too small to be a valid PNG: %1");
    // One byte short of the 8-byte signature, so the size is refused before the signature is
    // compared.
    QTest::newRow("7 bytes") << signature().left(7) << QString()
                             << QStringLiteral("File is too small to be a valid PNG: %1");
    // Twelve bytes, long enough to pass the size check, so it is the signature comparison that
    // refuses it.
    QTest::newRow("bad signature") << QByteArray("GIF89a\0\0tEXt", 12) << QString()
                                   << QStringLiteral("File is not a valid PNG (bad signature): %1");
    const QByteArray full = image(cardChunk(ariaCard));
    // The signature takes 8 bytes and the header chunk 25 (4 length, 4 type, 13 data, 4 checksum),
    // so the card chunk starts at offset 33, the number in the message. Another 30 bytes end the
    // file inside that chunk, which is 110 bytes long.
    QTest::newRow("truncated inside the card chunk")
        << full.left(8 + 25 + 30) << QString()
        << QStringLiteral("PNG chunk \"tEXt\" at offset 33 extends beyond file end");
    QByteArray huge = signature() + ihdr() + cardChunk(ariaCard);
    // Overwrites the card chunk's length field, its first four bytes at offset 33, with the
    // largest 32-bit value. Read as a signed number it would be -1, and adding it to an offset in
    // 32 bits would wrap, so this row guards the width of the bounds arithmetic.
    qToBigEndian<quint32>(0xFFFFFFFFu, huge.data() + 33);
    QTest::newRow("length past the end of the file")
        << huge << QString()
        << QStringLiteral("PNG chunk \"tEXt\" at offset 33 extends beyond file end");
}

void TestCardImport::readsPngCards()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    const QString path = writeFile(QStringLiteral("card.png"), bytes);
    try {
        const std::optional<QString> json = PngMetadataReader::extractCharacterJson(path);
        // Reached only when nothing was thrown, so a row that expects an error fails here. The
        // reverse case is caught below: an unexpected exception has its message compared with an
        // empty text.
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("no failure, wanted ") + error));
        // Depends on null and empty strings being different: QString() in a row means "no card",
        // while a card text is non-null.
        QCOMPARE(json.has_value(), !expected.isNull());
        if (json)
            QCOMPARE(*json, expected);
    } catch (const AppException& caught) {
        // The path is filled in only where the text has a placeholder, because QString::arg prints
        // a warning when there is none to replace.
        QCOMPARE(caught.message(), error.contains(QLatin1String("%1")) ? error.arg(path) : error);
    }
    // A path with no file must throw as well, not come back as "no card".
    QVERIFY_THROWS_EXCEPTION(AppException,
        PngMetadataReader::extractCharacterJson(m_runDir + QStringLiteral("/missing.png")));
}

void TestCardImport::inflatesOnlyUpToTheCap()
{
    // A few kilobytes that would inflate past the largest card file.
    const QByteArray bomb(qsizetype(PngMetadataReader::maxInflatedBytes() + 1), ' ');
    // One byte over the cap, all blanks, so it compresses to a tiny part of its size. The size
    // check below makes sure the file on disk is small, which leaves the inflated length as the
    // one thing to refuse.
    const QString path = writeFile(
        QStringLiteral("bomb.png"), PngBuilder::image(PngBuilder::itxt("chara", bomb, true)));
    QVERIFY(QFileInfo(path).size() < 64 * 1024);
    // Shows that the call throws. The try block after it checks the message, but would pass
    // unnoticed if nothing were thrown, so both are needed.
    QVERIFY_THROWS_EXCEPTION(AppException, PngMetadataReader::extractCharacterJson(path));
    try {
        PngMetadataReader::extractCharacterJson(path);
    } catch (const AppException& error) {
        QCOMPARE(error.message(), QStringLiteral("Failed to decompress iTXt chara chunk"));
    }

    // Just under the cap inflates (and is JSON after trimming).
    QByteArray fits(qsizetype(PngMetadataReader::maxInflatedBytes()) - ariaCard.size(), ' ');
    // The card and its padding add up to exactly maxInflatedBytes(), since the padding is the cap
    // less the card's size. Together with the case above this pins the limit to the byte: the cap
    // passes, the cap plus one does not.
    const QString fitting = writeFile(QStringLiteral("fits.png"),
        PngBuilder::image(PngBuilder::itxt("chara", ariaCard + fits, true)));
    QCOMPARE(PngMetadataReader::extractCharacterJson(fitting), QString::fromUtf8(ariaCard));
}

void TestCardImport::convertsCardValues()
{
    // Cards in the wild put any JSON type in text fields. Here each type goes into one: numbers
    // and booleans become their text, null becomes empty, and arrays or objects are kept as
    // compact JSON.
    const auto parsed = CharacterV2Parser::parseV2(QStringLiteral(R"({"data":{
        "name": 42, "description": null, "personality": true, "scenario": 1.5,
        "first_mes": "  Hello  ", "tags": ["  padded  ", "", null, 5, {"a":1}],
        "creator_notes": ["x"], "alternate_greetings": ["hi"]}, "other": 1})"));
    QVERIFY(parsed);
    const CharacterEntity& c = parsed->character;
    QCOMPARE(c.name(), QStringLiteral("42"));
    QCOMPARE(c.description(), QString());
    QCOMPARE(c.personality(), QStringLiteral("true"));
    QCOMPARE(c.scenario(), QStringLiteral("1.5"));
    // The greeting keeps its outer blanks, unlike the tags, which are trimmed.
    QCOMPARE(c.firstMessage(), QStringLiteral("  Hello  "));
    // Five tags go in and three come out: "  padded  " loses its blanks, the empty string and null
    // are dropped, 5 becomes text and the object becomes JSON.
    QCOMPARE(c.tags(), (QStringList { "padded", "5", R"({"a":1})" }));
    QCOMPARE(c.creatorNotes(), QStringLiteral(R"(["x"])"));
    // The key lies outside "data" and still has the blank after its colon, so the source covers
    // the whole document, not just the object the fields were read from.
    QVERIFY(c.sourceJson()->contains(QStringLiteral(R"("other": 1)")));
    // An id of 0 stands for a character not yet stored; the parser works without a database.
    QCOMPARE(c.id(), 0);
    QVERIFY(c.createdAt().isValid());
    // Equal to the last digit, so both must come from a single reading of the clock.
    QCOMPARE(c.createdAt(), c.importedAt());
    // No character_book in the card gives no book at all, which differs from a book with no
    // entries.
    QVERIFY(!parsed->characterBook);
}

// `name` is the name read, empty when the card is refused.
void TestCardImport::choosesTheCardObject_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("name");
    QTest::newRow("V2") << R"({"spec":"chara_card_v2","data":{"name":"Inner"},"name":"Outer"})"
                        << "Inner";
    QTest::newRow("upper-case spec") << R"({"spec":"CHARA_CARD_V2","data":{"name":"Inner"}})"
                                     << "Inner";
    QTest::newRow("version only") << R"({"spec_version":"2.0","data":{"name":"Inner"}})"
                                  << "Inner";
    QTest::newRow("V3 inside chara") << R"({"spec":"chara_card_v3","data":{"name":"Inner"}})"
                                     << "Inner";
    QTest::newRow("flat V1") << R"({"name":"Outer","description":"d"})"
                             << "Outer";
    // When "data" is no object the parser falls back to the root, so "Outer" is read although the
    // spec says V2.
    QTest::newRow("data not an object") << R"({"spec":"chara_card_v2","data":"x","name":"Outer"})"
                                        << "Outer";
    // A spec or spec_version that is neither text nor null refuses the whole card, even when a
    // usable name is present. The null row below counts as if the key were absent.
    QTest::newRow("numeric spec_version") << R"({"spec_version":2.0,"data":{"name":"Inner"}})"
                                          << "";
    QTest::newRow("numeric spec") << R"({"spec":2,"name":"Outer"})"
                                  << "";
    QTest::newRow("null spec") << R"({"spec":null,"name":"Outer"})"
                               << "Outer";
    QTest::newRow("empty name") << R"({"spec":"chara_card_v2","data":{"name":""}})"
                                << "";
    QTest::newRow("no name") << R"({"data":{"description":"d"}})"
                             << "";
    QTest::newRow("array root") << R"([{"name":"A"}])"
                                << "";
    QTest::newRow("not JSON") << "name: A"
                              << "";
    // The name comes first and is valid, so only the 5000 nested arrays can cause the refusal. It
    // must be a refusal, not a stack overflow from recursion.
    QTest::newRow("nested thousands deep") << QStringLiteral("{\"name\":\"A\",\"x\":")
            + QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'))
            + QLatin1Char('}') << "";
}

void TestCardImport::choosesTheCardObject()
{
    QFETCH(QString, json);
    QFETCH(QString, name);
    const auto parsed = CharacterV2Parser::parseV2(json);
    // A refused card is compared as a null string, which QCOMPARE treats as equal to the empty
    // name in the table.
    QCOMPARE(parsed ? parsed->character.name() : QString(), name);
}

void TestCardImport::readsBookEntries()
{
    // Nine items go in and six come out. An entry with no keys is dropped unless it is constant,
    // under either naming scheme, and so is the item that is no object. The indexes below
    // therefore count kept entries: book.entries[0] is the second item of the array.
    const auto parsed = CharacterV2Parser::parseV2(QStringLiteral(R"({"data":{"name":"A",
      "character_book":{"scan_depth":"7","token_budget":1234.9,"recursive_scanning":1,"entries":[
        {"keys":[], "content":"dropped"},
        {"keys":null, "constant":true, "content":"kept constant", "comment":"from comment"},
        {"keys":["k"], "name":"n", "comment":"c", "position":0, "enabled":"TRUE",
         "insertion_order":"12", "priority":3.7, "case_sensitive":"yes", "selective":1,
         "secondary_keys":[" s ",""]},
        {"keys":["k"], "position":4, "enabled":0},
        {"keys":["k"], "position":"before_an", "enabled":"false"},
        {"key":["w"], "keysecondary":["ws"], "disable":true, "order":7, "position":1,
         "caseSensitive":true},
        {"keys":["card"], "key":["wi"], "secondary_keys":["cs"], "keysecondary":["ws"],
         "enabled":true, "disable":true, "insertion_order":3, "order":9},
        {"key":[], "disable":false, "content":"no keys under either name"},
        "not an object"
      ]}}})"));
    QVERIFY(parsed && parsed->characterBook);
    const ParsedCharacterBook& book = *parsed->characterBook;
    QCOMPARE(book.scanDepth, 7);
    // Fractions are cut off, not rounded: 1234.9 gives 1234, just as the priority 3.7 below gives
    // 3.
    QCOMPARE(book.tokenBudget, 1234);
    QCOMPARE(book.recursiveScanning, true);
    QCOMPARE(book.name, QString());
    QCOMPARE(book.entries.size(), 6);
    QCOMPARE(book.entries[0].content, QStringLiteral("kept constant"));
    // With no "name" the comment serves as one. The next entry has both, and there "name" wins.
    QCOMPARE(book.entries[0].name, QStringLiteral("from comment"));
    QCOMPARE(book.entries[0].position, QStringLiteral("after_char"));
    QCOMPARE(book.entries[0].isEnabled, true);
    // The order 100 and the priority 10 are the defaults for entries that give none, and a missing
    // "enabled" means enabled.
    QCOMPARE(book.entries[0].insertionOrder, 100);
    QCOMPARE(book.entries[0].priority, 10);
    const ParsedBookEntry& full = book.entries[1];
    QCOMPARE(full.name, QStringLiteral("n"));
    // Numeric positions are translated: 0 becomes before_char and 1 after_char. The 4 in the next
    // entry has no translation here and ends as after_char, the same as a missing position, while
    // the text "before_an" is kept as it is.
    QCOMPARE(full.position, QStringLiteral("before_char"));
    QCOMPARE(full.isEnabled, true);
    QCOMPARE(full.insertionOrder, 12);
    QCOMPARE(full.priority, 3);
    // "yes" does not count as true, though the number 1 does for "selective".
    QCOMPARE(full.caseSensitive, false);
    QCOMPARE(full.selective, true);
    QCOMPARE(full.secondaryKeys, QStringList { "s" });
    QCOMPARE(book.entries[2].position, QStringLiteral("after_char"));
    QCOMPARE(book.entries[2].isEnabled, false);
    QCOMPARE(book.entries[3].position, QStringLiteral("before_an"));
    QCOMPARE(book.entries[3].isEnabled, false);
    // World-info names read into the same fields; the card's names win where both are given.
    const ParsedBookEntry& worldInfo = book.entries[4];
    QCOMPARE(worldInfo.keys, QStringList { "w" });
    QCOMPARE(worldInfo.secondaryKeys, QStringList { "ws" });
    // "disable" has the opposite sense of "enabled", so true has to come out as false.
    QCOMPARE(worldInfo.isEnabled, false);
    QCOMPARE(worldInfo.insertionOrder, 7);
    QCOMPARE(worldInfo.position, QStringLiteral("after_char"));
    QCOMPARE(worldInfo.caseSensitive, true);
    const ParsedBookEntry& both = book.entries[5];
    QCOMPARE(both.keys, QStringList { "card" });
    QCOMPARE(both.secondaryKeys, QStringList { "cs" });
    // The entry says both enabled and disable are true. Since "enabled" decides, "disable" is not
    // consulted.
    QCOMPARE(both.isEnabled, true);
    QCOMPARE(both.insertionOrder, 3);
}

void TestCardImport::readsAlternateGreetings()
{
    using P = CharacterV2Parser;
    // Missing, empty, broken or non-object source gives an empty list instead of an exception, so
    // a caller needs no check of its own.
    QCOMPARE(P::extractAlternateGreetings(std::nullopt), QStringList());
    QCOMPARE(P::extractAlternateGreetings(QString()), QStringList());
    QCOMPARE(P::extractAlternateGreetings(QStringLiteral("{broken")), QStringList());
    QCOMPARE(P::extractAlternateGreetings(QStringLiteral(R"([1])")), QStringList());
    // Greetings are trimmed, and empty or null ones dropped, so positions in the result may differ
    // from those in the card.
    QCOMPARE(P::extractAlternateGreetings(
                 QStringLiteral(R"({"data":{"alternate_greetings":[" a ","",null,"b"]}})")),
        (QStringList { "a", "b" }));
    QCOMPARE(P::extractAlternateGreetings(QStringLiteral(R"({"alternate_greetings":["flat"]})")),
        QStringList { "flat" });
}

// Real cards made by other programs. `entries` is the size of the stored embedded lorebook,
// -1 for none; `error` the exact message of a refused file.
void TestCardImport::importsRealFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("error");

    // The reader itself reports such a PNG as an empty optional. This text is what the import
    // makes of it.
    const QString noCard = QStringLiteral("No character data found in PNG. Make sure the file is "
                                          "a valid character card with embedded metadata.");
    const struct {
        const char* file;
        const char* name;
        int entries;
        QString error;
    } rows[] = {
        { "cards/png/st_default_Seraphina.png", "Seraphina", 4, {} },
        { "cards/png/st_default_Seraphina_2023-07_to_2024-09.png", "Seraphina", 4, {} },
        { "cards/png/nini_default_Seraphina_v3-in-chara.png", "Seraphina", 14, {} },
        { "cards/png/st_v1_Aqua.png", "Aqua", -1, {} },
        { "cards/png/st_v1_Darkness.png", "Darkness", -1, {} },
        { "cards/png/st_v1_Megumin.png", "Megumin", -1, {} },
        { "cards/png/codex_Coding_Sensei.png", "Coding Sensei", -1, {} },
        { "cards/png/codex_Assistant_01.png", "Assistant_01", -1, {} },
        { "cards/png/codex_Astra_Q.png", "Astra Q", 5, {} },
        // Every entry has `keys: null` and is not constant: an empty lorebook remains.
        { "cards/png/codex_Narrator_of_Eternal_Bonds1_null-keys.png", "Narrator of Eternal Bonds",
            0, {} },
        { "cards/png/codex_default_Assistant.png", "Assistant", -1, {} },
        { "cards/png/codex_empty-name_dotpng.png", "", -1,
            QStringLiteral("Failed to parse character data from PNG") },
        { "cards/json/lenml_Seraphina_card_data.json", "Seraphina", 4, {} },
        { "cards/json/st_v1_Aqua.json", "Aqua", -1, {} },
        { "cards/json/st_v1_Darkness.json", "Darkness", -1, {} },
        { "cards/json/st_v1_Megumin.json", "Megumin", -1, {} },
        { "negative/st_user-default_avatar_no-chara.png", "", -1, noCard },
        { "negative/st_Seraphina_sprite_joy_no-chara.png", "", -1, noCard },
    };
    for (const auto& row : rows)
        QTest::newRow(row.file) << QString::fromLatin1(row.file) << QString::fromUtf8(row.name)
                                << row.entries << row.error;
}

void TestCardImport::importsRealFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, entries);
    QFETCH(QString, error);
    // The fixtures may be absent from a checkout, so a missing file skips the row instead of
    // failing it.
    if (!QFileInfo::exists(fixture(file)))
        QSKIP("the shared fixtures are not here");

    const Outcome outcome = importPath(fixture(file));
    // Compared before anything else because a mismatch ends the test here, ahead of the
    // dereference of outcome.id below.
    QCOMPARE(outcome.error, error);
    if (!error.isEmpty()) {
        QCOMPARE(rows(QStringLiteral("characters")), 0);
        QCOMPARE(rows(QStringLiteral("lorebooks")), 0);
        QCOMPARE(avatarFiles(), QStringList());
        return;
    }
    const CharacterEntity stored = wait(m_app->characterRepository().getCharacterById(*outcome.id));
    QCOMPARE(stored.name(), name);
    QVERIFY(stored.sourceJson() && !stored.sourceJson()->isEmpty());
    const bool png = file.endsWith(QLatin1String(".png"));
    // A PNG is both card and picture, so it becomes the avatar. A JSON card has no picture and
    // must leave the path unset rather than empty.
    QCOMPARE(stored.avatarPath().has_value(), png);
    // Equal hashes mean the stored avatar is an exact copy, with the embedded card still in it.
    if (png)
        QCOMPARE(
            TestDatabase::fileHash(*stored.avatarPath()), TestDatabase::fileHash(fixture(file)));

    const auto books = wait(m_app->lorebookRepository().getLorebooksForCharacter(*outcome.id));
    // An expected count of 0 still means one stored book, just without entries; -1 alone means no
    // book.
    QCOMPARE(books.size(), entries < 0 ? 0 : 1);
    if (entries >= 0) {
        QCOMPARE(
            wait(m_app->lorebookRepository().getEntriesForLorebook(books[0].id())).size(), entries);
        QCOMPARE(books[0].ttl(), 4);
        QCOMPARE(books[0].isGlobal(), false);
    }
}

void TestCardImport::refusesBadFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    // Well-formed JSON with a name, so depth alone is the reason for refusal both inside a PNG and
    // as a plain file.
    const QByteArray deep
        = "{\"name\":\"A\",\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
    // The content is a valid card, which shows that the extension decides and the bytes are not
    // examined to guess the type.
    QTest::newRow("webp") << "card.webp" << ariaCard
                          << "Unsupported file type: .webp (expected .png or .json)";
    QTest::newRow("no extension") << "card" << ariaCard
                                  << "Unsupported file type:  (expected .png or .json)";
    // A leading dot starts a name and not an extension, so ".png" has none. That is why the
    // message has two blanks in a row where the extension would stand.
    QTest::newRow("only a leading dot")
        << ".png" << ariaCard << "Unsupported file type:  (expected .png or .json)";
    QTest::newRow("0-byte PNG") << "empty.png" << QByteArray()
                                << "File is too small to be a valid PNG: %1";
    QTest::newRow("0-byte JSON") << "empty.json" << QByteArray()
                                 << "Failed to parse character JSON file";
    // The chunk is proper Base64, so the reader succeeds and it is the parser that refuses. A
    // fault in the chunk itself would show the reader's message instead.
    QTest::newRow("PNG card not JSON")
        << "card.png" << PngBuilder::image(PngBuilder::cardChunk("not json"))
        << "Failed to parse character data from PNG";
    QTest::newRow("PNG card nested deep")
        << "card.png" << PngBuilder::image(PngBuilder::cardChunk(deep))
        << "Failed to parse character data from PNG";
    QTest::newRow("JSON nested deep")
        << "card.json" << deep << "Failed to parse character JSON file";
    // The bytes FF and FE cannot occur in UTF-8. Replacing them with a substitute character would
    // give a card with a damaged name, so the file is refused instead.
    QTest::newRow("JSON not UTF-8") << "card.json" << QByteArray("{\"name\":\"\xff\xfe\"}")
                                    << "Could not read file: the file is not valid UTF-8 text";
    QTest::newRow("JSON without name")
        << "card.json" << QByteArray(R"({"data":{}})") << "Failed to parse character JSON file";
}

void TestCardImport::refusesBadFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString path = writeFile(file, bytes);
    QCOMPARE(importPath(path).error, error.contains(QLatin1String("%1")) ? error.arg(path) : error);
    // A refusal has to leave neither a character row nor a copied picture behind.
    QCOMPARE(rows(QStringLiteral("characters")), 0);
    QCOMPARE(avatarFiles(), QStringList());
}

void TestCardImport::guardsTheSizeOnDisk()
{
    const QByteArray card = PngBuilder::image(PngBuilder::cardChunk(ariaCard));
    // Exactly at the limit: the guard lets it through to the reader, which finds the card
    // before the padding.
    const QString atLimit = writeFile(QStringLiteral("limit.PNG"), card);
    QFile file(atLimit);
    // Pads the file with zero bytes after the end chunk to exactly 25 * 1024 * 1024. The
    // upper-case extension also shows that its case doesn't matter.
    QVERIFY(file.resize(26214400));
    QVERIFY(importPath(atLimit).id);

    const QString over = writeFile(QStringLiteral("over.png"), card);
    QFile overFile(over);
    QVERIFY(overFile.resize(26214401));
    // One byte over is refused, yet both figures read 25.0 MB because sizes are shown with one
    // decimal.
    QCOMPARE(importPath(over).error,
        QStringLiteral("character PNG import is too large (25.0 MB). Maximum character PNG "
                       "import size is 25.0 MB."));

    const QString json = writeFile(QStringLiteral("big.JSON"), ariaCard);
    QFile jsonFile(json);
    // 31.4 MB is over the JSON limit of 5.0 MB and, unlike one byte over, shows the actual size
    // and the limit as different numbers.
    QVERIFY(jsonFile.resize(qint64(31.4 * 1024 * 1024)));
    QCOMPARE(importPath(json).error,
        QStringLiteral("character JSON import is too large (31.4 MB). Maximum character JSON "
                       "import size is 5.0 MB."));
    // The one character comes from the file at the limit; neither refused file added a row.
    QCOMPARE(rows(QStringLiteral("characters")), 1);
}

void TestCardImport::storesTheAvatarUnderItsOwnName()
{
    // The name looks like a path that climbs out of its folder. It has to be stored as plain text
    // and must not influence where the avatar is written.
    const QByteArray card = PngBuilder::image(
        PngBuilder::cardChunk(R"({"name":"../../x","description":"/etc/passwd"})"));
    const QString path = writeFile(QStringLiteral("x.png"), card);
    const Outcome first = importPath(path);
    const Outcome second = importPath(path);
    QVERIFY(first.id && second.id);
    const CharacterEntity a = wait(m_app->characterRepository().getCharacterById(*first.id));
    const CharacterEntity b = wait(m_app->characterRepository().getCharacterById(*second.id));
    QCOMPARE(a.name(), QStringLiteral("../../x"));
    // A second import of the same card gets a file of its own.
    QVERIFY(*a.avatarPath() != *b.avatarPath());
    for (const QString& avatar : { *a.avatarPath(), *b.avatarPath() }) {
        const QFileInfo info(avatar);
        // The avatar lies directly in the avatars folder, with a name built from a fixed prefix
        // and extension instead of anything in the card.
        QCOMPARE(info.absolutePath(), QDir(m_app->avatarsDirectory()).absolutePath());
        QVERIFY(info.fileName().startsWith(QLatin1String("avatar_")));
        QVERIFY(info.fileName().endsWith(QLatin1String(".png")));
        QCOMPARE(TestDatabase::fileHash(avatar), TestDatabase::fileHash(path));
    }
    // The avatars folder sits beside the database file, so it changes with each run, and
    // avatarFiles() doesn't see pictures from earlier tests.
    QCOMPARE(QDir(m_app->avatarsDirectory()).absolutePath(),
        QDir(m_runDir + QStringLiteral("/avatars")).absolutePath());
}

void TestCardImport::storesTheEmbeddedLorebook()
{
    // Both numbers lie outside the accepted ranges, one below and one above. They are adjusted,
    // not refused: -3 becomes 1 and 999999 becomes 10000.
    const QJsonObject book { { "scan_depth", -3 }, { "token_budget", 999999 },
        { "recursive_scanning", true }, { "entries", keyedEntries(3) } };
    const QString path = writeFile(QStringLiteral("a.json"), cardWithBook(book));
    const Outcome outcome = importPath(path);
    QVERIFY(outcome.id);
    const auto books = wait(m_app->lorebookRepository().getLorebooksForCharacter(*outcome.id));
    QCOMPARE(books.size(), 1);
    // The book gives no name, so it gets this default; the second book below keeps its own.
    QCOMPARE(books[0].name(), QStringLiteral("Character Lorebook"));
    QCOMPARE(books[0].characterId(), outcome.id);
    // Brought into the ranges of the lorebook screens.
    QCOMPARE(books[0].scanDepth(), 1);
    QCOMPARE(books[0].tokenBudget(), 10000);
    QCOMPARE(books[0].recursiveScanning(), true);
    const auto stored = wait(m_app->lorebookRepository().getEntriesForLorebook(books[0].id()));
    QCOMPARE(stored.size(), 3);
    // Entries come back in the order of the card, although they all share the default insertion
    // order of 100.
    QCOMPARE(stored[2].keys(), QStringList { "k2" });
    QCOMPARE(stored[2].content(), QStringLiteral("c2"));
    QCOMPARE(stored[2].insertionOrder(), 100);

    const QJsonObject low { { "name", "Small" }, { "scan_depth", 0 }, { "token_budget", 0 },
        { "entries", QJsonArray() } };
    // An empty list of entries still creates a book, and its budget of 0 is raised to the lower
    // bound of 500.
    const Outcome empty = importPath(writeFile(QStringLiteral("b.json"), cardWithBook(low)));
    const auto emptyBooks = wait(m_app->lorebookRepository().getLorebooksForCharacter(*empty.id));
    QCOMPARE(emptyBooks.size(), 1);
    QCOMPARE(emptyBooks[0].name(), QStringLiteral("Small"));
    QCOMPARE(emptyBooks[0].tokenBudget(), 500);
}

void TestCardImport::bookEntryLimitIsCheckedBeforeWriting()
{
    const QByteArray tooMany = cardWithBook(QJsonObject { { "entries", keyedEntries(10001) } });
    // Uses a PNG because its import also copies an avatar. With the limit tested any later than
    // that copy, a picture would be left over and the check below would find it.
    const QString png
        = writeFile(QStringLiteral("many.png"), PngBuilder::image(PngBuilder::cardChunk(tooMany)));
    QCOMPARE(importPath(png).error,
        QStringLiteral("Embedded lorebook has too many entries (10001). Maximum is 10000."));
    QCOMPARE(rows(QStringLiteral("characters")), 0);
    QCOMPARE(avatarFiles(), QStringList());

    // At under 40 bytes an entry the file comes to about 370 KB, far below the JSON size limit, so
    // the entry count is the only limit this case touches.
    const QByteArray atLimit = cardWithBook(QJsonObject { { "entries", keyedEntries(10000) } });
    QVERIFY(importPath(writeFile(QStringLiteral("limit.json"), atLimit)).id);
    QCOMPARE(rows(QStringLiteral("lorebook_entries")), 10000);
}

void TestCardImport::failedLorebookLeavesTheCharacter()
{
    // A store that refuses one entry half-way through the book.
    auto trap = [](Connection& c) {
        // Entries c0 and c1 pass the trigger and c2 is refused. ABORT in SQLite undoes just the
        // failing statement, so the earlier rows go away only if the import writes the book as one
        // unit.
        c.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON lorebook_entries "
                                 "WHEN NEW.content = 'c2' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    };
    TestDatabase::runNow(m_app->database(), trap);
    const QString path = writeFile(QStringLiteral("a.png"),
        PngBuilder::image(
            PngBuilder::cardChunk(cardWithBook(QJsonObject { { "entries", keyedEntries(4) } }))));
    const Outcome outcome = importPath(path);
    // The import still succeeds: a book that can't be stored costs the user the lorebook, not the
    // character.
    QVERIFY(outcome.id);
    QCOMPARE(rows(QStringLiteral("characters")), 1);
    // The lorebook row must be gone along with its entries, or the character would be left with a
    // partly filled book.
    QCOMPARE(rows(QStringLiteral("lorebooks")), 0);
    QCOMPARE(rows(QStringLiteral("lorebook_entries")), 0);
    const CharacterEntity stored = wait(m_app->characterRepository().getCharacterById(*outcome.id));
    QVERIFY(QFileInfo::exists(*stored.avatarPath()));

    // A book name the store refuses: the same outcome.
    const QJsonObject longName { { "name", QString(300, QLatin1Char('n')) },
        { "entries", keyedEntries(1) } };
    // The trigger is still in place, but this book's single entry is c0, which it lets through.
    // The refusal therefore comes from the 300-character name.
    QVERIFY(importPath(writeFile(QStringLiteral("b.json"), cardWithBook(longName))).id);
    QCOMPARE(rows(QStringLiteral("characters")), 2);
    QCOMPARE(rows(QStringLiteral("lorebooks")), 0);
}

void TestCardImport::rejectedCharacterKeepsOnlyItsAvatarCopy()
{
    // One character more than the 256 the database accepts. The parser sets no such limit, so the
    // card gets as far as being stored.
    const QString name(257, QLatin1Char('a'));
    const QString path = writeFile(QStringLiteral("long.png"),
        PngBuilder::image(PngBuilder::cardChunk(
            cardWithBook(QJsonObject { { "entries", keyedEntries(2) } }, name))));
    // Unlike a failed lorebook, a failed character makes the whole import fail, and its book is
    // not stored either.
    QCOMPARE(importPath(path).error,
        QStringLiteral("Database error: Must at most be 256 characters long."));
    QCOMPARE(rows(QStringLiteral("characters")), 0);
    QCOMPARE(rows(QStringLiteral("lorebooks")), 0);
    QCOMPARE(rows(QStringLiteral("lorebook_entries")), 0);
    // The picture is copied before the character row is written, and the copy stays when that
    // write is refused. The entry limit, by contrast, is checked before the copy.
    QCOMPARE(avatarFiles().size(), 1);
}

// Provides a main with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestCardImport)
#include "tst_cardimport.moc"
