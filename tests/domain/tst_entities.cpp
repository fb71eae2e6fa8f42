/*
 * Checks the conversions between stored texts or database rows and the domain entities, in both
 * directions. The data-driven tests pair a table with one test body, which fetches a row, decodes
 * its text and compares the result, then encodes it again. Unknown or damaged text has to give a
 * fallback value or an empty result, not an error. The last two tests use no table: one covers
 * equality, hashing and changed copies, the other the JSON form, where a prompt type is spelled
 * differently from its storage text.
 */
#include "data/repositories/entityconversions.h"
#include "domain/entities/chatlistfilter.h"
#include "domain/entities/systemprompttype.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// addColumn and QFETCH move values through Qt's meta-type system, so a type used as a test column
// has to be known there.
Q_DECLARE_METATYPE(ChatFolderFilter)
Q_DECLARE_METATYPE(ChatSortMode)
Q_DECLARE_METATYPE(SystemPromptType)

class TestEntities : public QObject {
    Q_OBJECT

private slots:
    void folderFilterStorage_data();
    void folderFilterStorage();
    void sortModeKeys_data();
    void sortModeKeys();
    void promptTypeStorage_data();
    void promptTypeStorage();
    void storedLists_data();
    void storedLists();
    void promptConfigurations_data();
    void promptConfigurations();
    void equalityAndCopy();
    void jsonForm();
};

// The third column is what the decoded filter writes, not an echo of the input: "folder:abc" has
// no number after the colon, reads as all() and is therefore written as "all".
void TestEntities::folderFilterStorage_data()
{
    QTest::addColumn<QString>("text"); // "<none>" stands for no stored value
    QTest::addColumn<ChatFolderFilter>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("none") << "<none>" << ChatFolderFilter::all() << "all";
    QTest::newRow("empty") << "" << ChatFolderFilter::all() << "all";
    QTest::newRow("all") << "all" << ChatFolderFilter::all() << "all";
    QTest::newRow("unfiled") << "unfiled" << ChatFolderFilter::unfiled() << "unfiled";
    QTest::newRow("folder 7") << "folder:7" << ChatFolderFilter::folder(7) << "folder:7";
    QTest::newRow("folder abc") << "folder:abc" << ChatFolderFilter::all() << "all";
    QTest::newRow("folder nothing") << "folder:" << ChatFolderFilter::all() << "all";
    QTest::newRow("other") << "Unfiled" << ChatFolderFilter::all() << "all";
}

void TestEntities::folderFilterStorage()
{
    QFETCH(QString, text);
    QFETCH(ChatFolderFilter, filter);
    QFETCH(QString, written);
    // An absent value and an empty text are different inputs to the decoder, though both must read
    // as all(). The marker is needed because the text column holds a plain QString.
    const std::optional<QString> stored
        = text == QLatin1String("<none>") ? std::nullopt : std::optional(text);
    QCOMPARE(chatFolderFilterFromStorageString(stored), filter);
    QCOMPARE(chatFolderFilterToStorageString(filter), written);
    QCOMPARE(chatFolderFilterText(ChatFolderFilter::folder(12)),
        QStringLiteral("ChatFolderFilter.folder(folderId: 12)"));
    QCOMPARE(chatFolderFilterText(ChatFolderFilter::unfiled()),
        QStringLiteral("ChatFolderFilter.unfiled()"));
}

void TestEntities::sortModeKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<ChatSortMode>("mode");
    QTest::newRow("lastMessage") << "lastMessage" << ChatSortMode::lastMessage;
    QTest::newRow("updated") << "updated" << ChatSortMode::updated;
    QTest::newRow("created") << "created" << ChatSortMode::created;
    QTest::newRow("titleAsc") << "titleAsc" << ChatSortMode::titleAsc;
    QTest::newRow("titleDesc") << "titleDesc" << ChatSortMode::titleDesc;
    // Keys are compared with their case, so "TitleAsc" is as unknown as "newest" and falls back to
    // lastMessage.
    QTest::newRow("wrong case") << "TitleAsc" << ChatSortMode::lastMessage;
    QTest::newRow("unknown") << "newest" << ChatSortMode::lastMessage;
}

void TestEntities::sortModeKeys()
{
    QFETCH(QString, key);
    QFETCH(ChatSortMode, mode);
    QCOMPARE(chatSortModeFromKey(key), mode);
    QCOMPARE(chatSortModeFromKey(std::nullopt), ChatSortMode::lastMessage);
    // Rows that test the fallback are left out of the round trip: "newest" decodes to lastMessage,
    // whose own key is "lastMessage" and not "newest".
    if (chatSortModeKey(mode) == key)
        QCOMPARE(chatSortModeFromKey(chatSortModeKey(mode)), mode);
}

void TestEntities::promptTypeStorage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SystemPromptType>("type");
    QTest::newRow("harbor_lamp") << "harbor_lamp" << SystemPromptType::harborLamp;
    QTest::newRow("paprika") << "paprika" << SystemPromptType::paprika;
    QTest::newRow("custom") << "custom" << SystemPromptType::custom;
    QTest::newRow("imported") << "imported" << SystemPromptType::imported;
    // The enum spelling is what jsonForm() expects in JSON. Storage uses "harbor_lamp", and mixing
    // up the two would turn the prompt into a custom one when it is read.
    QTest::newRow("enum name is not a storage text") << "harborLamp" << SystemPromptType::custom;
    QTest::newRow("anything else") << "preset" << SystemPromptType::custom;
}

void TestEntities::promptTypeStorage()
{
    QFETCH(QString, text);
    QFETCH(SystemPromptType, type);
    QCOMPARE(systemPromptTypeFromStorageText(text), type);
    // The round trip starts from the type, so it holds for the fallback rows too: "preset" reads
    // as custom, and the text written for custom reads as custom again.
    QCOMPARE(systemPromptTypeFromStorageText(systemPromptTypeStorageText(type)), type);
}

// One stored text goes through two decoders. They agree on JSON arrays and differ on other
// non-empty text: decodeTags gives an empty list, decodeKeys takes the text as a comma-separated
// list.
void TestEntities::storedLists_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("empty") << "" << QStringList() << QStringList();
    QTest::newRow("empty array") << "[]" << QStringList() << QStringList();
    QTest::newRow("array in order") << R"(["elf","fantasy"])" << QStringList { "elf", "fantasy" }
                                    << QStringList { "elf", "fantasy" };
    // Split at the commas this gives "sword", " shield", "" and "  bow"; the pieces are trimmed
    // and the empty one is dropped, which leaves three keys.
    QTest::newRow("comma list") << "sword, shield,,  bow" << QStringList()
                                << QStringList { "sword", "shield", "bow" };
    // Valid JSON that is not an array still counts as comma text for keys. It holds no comma, so
    // the whole text becomes a single key.
    QTest::newRow("json object") << R"({"a":1})" << QStringList() << QStringList { "{\"a\":1}" };
    QTest::newRow("numbers in array")
        << "[1, \"two\"]" << QStringList { "1", "two" } << QStringList { "1", "two" };
}

void TestEntities::storedLists()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, keys);
    QCOMPARE(EntityConversions::decodeTags(stored), tags);
    QCOMPARE(EntityConversions::decodeKeys(stored), keys);
    // Encoding starts from the decoded tags, so the stored text itself need not come back: [1,
    // "two"] returns as the texts "1" and "two".
    QCOMPARE(EntityConversions::decodeTags(EntityConversions::encodeTextList(tags)), tags);
}

// The two flags say which configuration the entity should hold. Both are false when the JSON is
// absent, empty, broken or not an object.
void TestEntities::promptConfigurations_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("configJson"); // "<null>" for NULL
    QTest::addColumn<bool>("harborLamp");
    QTest::addColumn<bool>("paprika");
    QTest::newRow("harbor lamp") << "harbor_lamp"
                                 << R"({"sfwMode":false,"sexualContent":"forbidden"})" << true
                                 << false;
    QTest::newRow("paprika") << "paprika"
                             << R"({"type":"writer"})" << false << true;
    QTest::newRow("paprika without config") << "paprika"
                                            << "<null>" << false << false;
    QTest::newRow("paprika, empty text") << "paprika"
                                         << "" << false << false;
    QTest::newRow("paprika, not an object") << "paprika"
                                            << "[1]" << false << false;
    QTest::newRow("paprika, broken json") << "paprika"
                                          << "{" << false << false;
    // The type decides before the JSON does: a well-formed object is ignored when the type is
    // custom.
    QTest::newRow("custom never has one") << "custom"
                                          << R"({"sfwMode":false})" << false << false;
}

void TestEntities::promptConfigurations()
{
    QFETCH(QString, type);
    QFETCH(QString, configJson);
    QFETCH(bool, harborLamp);
    QFETCH(bool, paprika);
    db::SystemPrompt row;
    row.id = 3;
    row.name = QStringLiteral("P");
    row.content = QStringLiteral("old text");
    row.type = type;
    row.configJson
        = configJson == QLatin1String("<null>") ? std::nullopt : std::optional(configJson);
    const SystemPromptEntity entity = EntityConversions::toEntity(row);
    QCOMPARE(entity.harborLampConfig().has_value(), harborLamp);
    QCOMPARE(entity.paprikaConfig().has_value(), paprika);
    QCOMPARE(
        entity.preHistoryContent(), QStringLiteral("old text")); // empty pre-history falls back
    if (harborLamp) {
        QCOMPARE(entity.harborLampConfig()->sfwMode(), false);
        QCOMPARE(entity.harborLampConfig()->sexualContent(), ContentToggleState::forbidden);
        // The stored JSON names neither of these settings, so the two lines pin the values that
        // missing keys get.
        QCOMPARE(entity.harborLampConfig()->violenceHorrorGore(), ContentToggleState::allowed);
        QCOMPARE(entity.harborLampConfig()->explicitLanguage(), ContentToggleState::encouraged);
    }
    if (paprika) {
        QCOMPARE(entity.paprikaConfig()->type(), QStringLiteral("writer"));
        QCOMPARE(entity.paprikaConfig()->content(),
            QStringLiteral("nsfw")); // missing key in stored JSON
        // A missing key and a default-made configuration differ here, "nsfw" against "sfw".
        // Filling gaps from a default-made object would change the meaning of stored rows that
        // lack the key.
        QCOMPARE(PaprikaConfig().content(), QStringLiteral("sfw")); // the default configuration
    }
    // Written back: only a configuration matching the type is stored.
    const db::SystemPromptsCompanion written = EntityConversions::toNewRow(entity);
    // The outer value() takes the column out of the companion; the inner optional tells whether
    // that column holds JSON or NULL.
    QCOMPARE(written.configJson.value().has_value(), harborLamp || paprika);
    // Only content was set in the row, yet both columns are written: the pre-history text that was
    // filled in on reading becomes part of the new row.
    QCOMPARE(written.content.value(), QStringLiteral("old text"));
    QCOMPARE(written.preHistoryContent.value(), QStringLiteral("old text"));
}

void TestEntities::equalityAndCopy()
{
    db::Chat row;
    row.id = 4;
    row.characterId = 1;
    row.title = QStringLiteral("Tea");
    row.createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
    const ChatEntity a = EntityConversions::toEntity(row);
    const ChatEntity b = EntityConversions::toEntity(row);
    QCOMPARE(a, b);
    // Equal entities must have equal hashes, or lookups in QHash and QSet would miss them.
    QCOMPARE(qHash(a), qHash(b));
    const ChatEntity renamed = a.withTitle(QStringLiteral("Coffee"));
    QVERIFY(renamed != a);
    QCOMPARE(a.title(), QStringLiteral("Tea")); // the original is untouched
    // Undoing the rename gives an equal entity again, so equality depends on the values and not on
    // how the object came about.
    QCOMPARE(renamed.withTitle(QStringLiteral("Tea")), a);
    QVERIFY(a.withFolderId(2) != a);
    // The row sets no last message time. Setting one makes a difference even when it equals the
    // creation time.
    QVERIFY(a.withLastMessageAt(row.createdAt) != a);
}

void TestEntities::jsonForm()
{
    // Ten fields are set here, and one of them, thinkingContent, has no value. That is where the
    // nine keys expected below come from.
    const MessageEntity message({ .id = 1,
        .chatId = 2,
        .role = QStringLiteral("assistant"),
        .content = QStringLiteral("Hi"),
        .thinkingContent = std::nullopt,
        .activeAlternativeIndex = 0,
        .tokenCount = 2,
        .sortOrder = 0,
        .createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC),
        .alternatives = { MessageAlternativeEntity({ .id = 9,
            .messageId = 1,
            .alternativeIndex = 0,
            .content = QStringLiteral("Hi"),
            .thinkingContent = QStringLiteral("hm"),
            .tokenCount = 2,
            .createdAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC) }) } });
    const QJsonObject json = message.toJson();
    QCOMPARE(json.keys().size(), 9); // thinkingContent is absent, so left out
    QVERIFY(!json.contains(QStringLiteral("thinkingContent")));
    // Times are written in UTC with three digits of milliseconds, even when these are zero.
    QCOMPARE(json.value(QStringLiteral("createdAt")).toString(),
        QStringLiteral("2025-03-01T10:00:00.000Z"));
    // The nested alternative is written as an object of its own, and its thinkingContent has a
    // value, so here the key must appear.
    const QJsonObject alternative
        = json.value(QStringLiteral("alternatives")).toArray().first().toObject();
    QCOMPARE(alternative.value(QStringLiteral("thinkingContent")).toString(), QStringLiteral("hm"));

    const SystemPromptEntity prompt({ .id = 1,
        .name = QStringLiteral("H"),
        .type = SystemPromptType::harborLamp,
        .preHistoryContent = {},
        .postHistoryContent = {},
        .harborLampConfig = HarborLampConfig(),
        .paprikaConfig = std::nullopt,
        .sourceFile = std::nullopt,
        .isDefault = false,
        .createdAt = {},
        .updatedAt = {} });
    QCOMPARE(
        prompt.toJson().value(QStringLiteral("type")).toString(), QStringLiteral("harborLamp"));
    // The configuration is set on this prompt but does not show up in its JSON; it has a separate
    // toJson() with five keys.
    QVERIFY(!prompt.toJson().contains(QStringLiteral("harborLampConfig")));
    QCOMPARE(HarborLampConfig().toJson().keys().size(), 5);
}

// The test needs no GUI application. The moc output is included below because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEntities)
#include "tst_entities.moc"
