// The starter characters the first-run guide imports, through the real importer into a real
// database: each arrives complete with its picture, and one broken starter does not stop the rest.
#include "../../domain/enginefixture.h"
#include "app/onboarding/startercharacters.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/characterv2parser.h"
#include "domain/repositories/characterrepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using BlockingWait::wait;

namespace {

// Looks the characters up one at a time in the order of the ids, so comparing the result also
// checks the order in which they were imported.
QStringList namesOf(EngineStore& store, const QList<qint64>& ids)
{
    QStringList names;
    for (const qint64 id : ids)
        names << wait(store.app().characterRepository().getCharacterById(id)).name();
    return names;
}

} // namespace

class TestStarterCharacters : public QObject {
    Q_OBJECT

private slots:
    void eachStarterArrivesComplete_data();
    void eachStarterArrivesComplete();
    void aStarterThatFailsIsSkipped_data();
    void aStarterThatFailsIsSkipped();
};

// The index is a position in the id list that the import returns, so the row order follows the
// order of the shipped starters.
void TestStarterCharacters::eachStarterArrivesComplete_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");

    QTest::newRow("first") << 0 << QStringLiteral("Maren Holloway");
    QTest::newRow("second") << 1 << QStringLiteral("Juno Kestrel");
}

void TestStarterCharacters::eachStarterArrivesComplete()
{
    QFETCH(int, index);
    QFETCH(QString, name);

    EngineStore store;
    CharacterImportService& importer = store.app().characterImportService();
    // Called without a list, the function imports the shipped starters. Both are imported for each
    // row; the row then picks the one to examine.
    const QList<qint64> ids = wait(importStarterCharacters(importer));
    QCOMPARE(namesOf(store, ids), QStringList({ "Maren Holloway", "Juno Kestrel" }));

    const CharacterEntity character
        = wait(store.app().characterRepository().getCharacterById(ids.at(index)));
    QCOMPARE(character.name(), name);
    // The label is printed when a check fails, which tells you the field that came out blank. Text
    // made of spaces alone counts as blank.
    const std::pair<const char*, QString> texts[]
        = { { "description", character.description() }, { "personality", character.personality() },
              { "scenario", character.scenario() }, { "first message", character.firstMessage() },
              { "creator notes", character.creatorNotes() } };
    for (const auto& [label, text] : texts)
        QVERIFY2(!text.trimmed().isEmpty(), label);
    for (const char* marker : { "<START>", "{{char}}:", "{{user}}:" })
        QVERIFY2(character.exampleDialogs().contains(QLatin1String(marker)), marker);
    QVERIFY(!character.tags().isEmpty());
    // The alternate greetings are read out of the kept source JSON, so this also shows that the
    // original card was stored with the character.
    QCOMPARE(CharacterV2Parser::extractAlternateGreetings(character.sourceJson()).size(), 1);
    // If the source JSON is missing or unreadable the object is simply empty, and the test fails
    // at the "spec" comparison instead of crashing here.
    const QJsonObject card
        = QJsonDocument::fromJson(character.sourceJson().value_or(QString()).toUtf8()).object();
    QCOMPARE(card.value("spec").toString(), QStringLiteral("chara_card_v2"));
    QCOMPARE(card.value("data").toObject().value("creator").toString(), QStringLiteral("Loomwell"));

    // Like any imported picture, the avatar is copied out into the avatars folder.
    QVERIFY(character.avatarPath());
    // For a QFileInfo, absolutePath() is the folder without the file name, so the next check
    // compares two folders.
    const QFileInfo avatar(*character.avatarPath());
    QCOMPARE(avatar.absolutePath(), QDir(importer.avatarsDirectory()).absolutePath());
    QCOMPARE(avatar.suffix(), QStringLiteral("png"));
    // An image that cannot be decoded has the size 0 x 0, so the size check also proves that the
    // copied file is a readable picture.
    QCOMPARE(QImage(avatar.filePath()).size(), QSize(512, 512));
}

void TestStarterCharacters::aStarterThatFailsIsSkipped_data()
{
    QTest::addColumn<QStringList>("starters");
    QTest::addColumn<QStringList>("imported");

    QTest::newRow("all good") << QStringList { "first", "second" }
                              << QStringList { "Maren Holloway", "Juno Kestrel" };
    // A failure in first place shows that the loop goes on after it; the next row puts one between
    // two good starters.
    QTest::newRow("missing card first")
        << QStringList { "missing", "second" } << QStringList { "Juno Kestrel" };
    QTest::newRow("broken card between") << QStringList { "first", "broken", "second" }
                                         << QStringList { "Maren Holloway", "Juno Kestrel" };
}

void TestStarterCharacters::aStarterThatFailsIsSkipped()
{
    QFETCH(QStringList, starters);
    QFETCH(QStringList, imported);

    // Removes its folder when it goes out of scope, so it has to outlive the import that reads
    // from it.
    QTemporaryDir scratch;
    const QString broken = scratch.filePath(QStringLiteral("broken.json"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The JSON breaks off after "name":, so this file opens but does not parse, while the missing
    // card cannot be opened at all. The two rows fail at different steps.
    file.write(R"({"spec":"chara_card_v2","data":{"name":)");
    file.close();

    const QList<StarterCharacter> shipped = starterCharacters();
    // The failing entries keep a shipped avatar path, so the card is the sole cause of the
    // failure.
    const QHash<QString, StarterCharacter> byKey {
        { QStringLiteral("first"), shipped.at(0) },
        { QStringLiteral("second"), shipped.at(1) },
        { QStringLiteral("missing"),
            { scratch.filePath(QStringLiteral("missing.json")), shipped.at(0).avatarPath } },
        { QStringLiteral("broken"), { broken, shipped.at(1).avatarPath } },
    };
    QList<StarterCharacter> list;
    for (const QString& key : starters)
        list << byKey.value(key);

    EngineStore store;
    const QList<qint64> ids
        = wait(importStarterCharacters(store.app().characterImportService(), list));
    QCOMPARE(namesOf(store, ids), imported);

    // Reads the whole table as well, because the returned ids alone would not reveal a row left
    // behind by a failed starter. Both lists are sorted since the table's order need not be the
    // import order, which was already checked above.
    QStringList stored;
    for (const CharacterEntity& character :
        wait(store.app().characterRepository().getAllCharacters()))
        stored << character.name();
    stored.sort();
    imported.sort();
    QCOMPARE(stored, imported);
}

QTEST_GUILESS_MAIN(TestStarterCharacters)
#include "tst_startercharacters.moc"
