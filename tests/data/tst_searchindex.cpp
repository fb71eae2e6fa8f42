/*
 * Checks that the full-text index finds messages by their current text and recovers when its file
 * is lost. One database is filled in initTestCase and shared by all tests, so they depend on their
 * order: a message added by the snippet test is expected by the rebuild test, and the last test
 * gives up the index object. Messages are written through MessagesDao, sync brings the index up to
 * date, and search returns hits, which are compared by short keys instead of ids. The last test
 * runs the same path through SearchService, which does the syncing itself.
 */
#include "core/utils/blockingwait.h"
#include "daotesthelpers.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/messagesdao.h"
#include "data/search/searchindex.h"
#include "data/search/searchservice.h"
#include "testdatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes its own copy, so the caller's list stays as it is. Used where the order of hits is not
// under test.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// The index of every message, on a real database written through the app's own write paths.
class TestSearchIndex : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void findsMessages_data();
    void findsMessages();
    void groupsByChatAndEscapesSnippets();
    void rebuildsLostIndex_data();
    void rebuildsLostIndex();
    void serviceFollowsWrites();

private:
    qint64 say(const QString& key, qint64 chatId, const QString& role, const QString& text);
    QStringList keysOf(const QList<SearchHit>& hits) const;
    QList<SearchHit> searchFresh(const QString& query);

    QTemporaryDir m_dir;
    QString m_dbPath;
    std::unique_ptr<Connection> m_db;
    std::unique_ptr<SearchIndex> m_index;
    QHash<qint64, QString> m_keys; // message id → name used in the tables
    qint64 m_harbor = 0;
    // Rises across all chats, so no two messages written by say share a sort order.
    qint64 m_sort = 0;
};

// Assistant messages take a different write path, which also stores the text as the first
// alternative. That is what later gives the café message a swipe to switch back to. The returned
// id is noted under the key for keysOf.
qint64 TestSearchIndex::say(
    const QString& key, qint64 chatId, const QString& role, const QString& text)
{
    const auto message = db::MessagesCompanion::insert(chatId, role, text, m_sort++);
    const qint64 id = role == QLatin1String("assistant")
        ? MessagesDao::insertAssistantMessageWithInitialAlternative(
            *m_db, message, text, 1, std::nullopt)
        : MessagesDao::insertMessage(*m_db, message);
    m_keys.insert(id, key);
    return id;
}

QStringList TestSearchIndex::keysOf(const QList<SearchHit>& hits) const
{
    QStringList keys;
    // An id without a key is shown as a number, so an unexpected hit is visible in the failure
    // text instead of being an empty string.
    for (const SearchHit& hit : hits)
        keys.append(m_keys.value(hit.messageId, QString::number(hit.messageId)));
    return keys;
}

QList<SearchHit> TestSearchIndex::searchFresh(const QString& query)
{
    // A call to sync may leave work over and then returns true. Repeating it until it returns
    // false makes the search see all writes made so far.
    while (m_index->sync()) { }
    return m_index->search(query);
}

void TestSearchIndex::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_dbPath = m_dir.filePath(QStringLiteral("loomwell.db"));
    m_db = TestDatabase::open(m_dbPath);
    const qint64 aria = DaoTest::insertCharacter(*m_db, QStringLiteral("Aria"));
    m_harbor = DaoTest::insertChat(*m_db, aria);
    const qint64 second = DaoTest::insertChat(*m_db, aria);
    const qint64 doomed = DaoTest::insertChat(*m_db, aria);

    say(QStringLiteral("dawn"), m_harbor, QStringLiteral("user"),
        QStringLiteral("The lighthouse keeper waved at dawn."));
    const qint64 cafe = say(QStringLiteral("cafe"), m_harbor, QStringLiteral("assistant"),
        QStringLiteral("She ordered a café au lait."));
    // A second swipe, then back to the first: the zeppelin is only in the swipe not shown.
    MessagesDao::saveAlternativeAndActivate(
        *m_db, cafe, QStringLiteral("A hidden zeppelin drifted by."), std::nullopt, 1);
    MessagesDao::switchAlternative(*m_db, cafe, 0);
    say(QStringLiteral("resume"), m_harbor, QStringLiteral("user"),
        QStringLiteral("Naive résumé writers rarely rest."));
    say(QStringLiteral("chinese"), m_harbor, QStringLiteral("assistant"),
        QStringLiteral("我们明天去东京塔看夜景"));
    say(QStringLiteral("japanese"), m_harbor, QStringLiteral("user"),
        QStringLiteral("昨日、東京タワーに行きました。"));
    const qint64 dagger = say(QStringLiteral("dagger"), m_harbor, QStringLiteral("user"),
        QStringLiteral("The obsidian dagger vanished."));
    const qint64 recipe = say(QStringLiteral("recipe"), m_harbor, QStringLiteral("assistant"),
        QStringLiteral("Grandmother's marmalade recipe."));
    say(QStringLiteral("dark"), second, QStringLiteral("assistant"),
        QStringLiteral("The lighthouse was dark that night."));
    say(QStringLiteral("walrus"), doomed, QStringLiteral("user"),
        QStringLiteral("A walrus sunbathed on the pier."));

    m_index = std::make_unique<SearchIndex>(m_dbPath, SearchIndex::indexPathFor(m_dbPath));
    // The index must already hold the old texts before the changes below. Otherwise the tests
    // would not show that outdated entries are removed.
    while (m_index->sync()) { }
    // Changes after the index was built, most within the millisecond of its reading.
    MessagesDao::deleteMessage(*m_db, dagger);
    MessagesDao::updateMessageAndActiveAlternative(
        *m_db, recipe, QStringLiteral("Grandmother's quince recipe."), std::nullopt, 1);
    // Only the chat is deleted here; its message goes by the foreign key cascade. The index must
    // notice that without any call to a message method.
    m_db->execute(QStringLiteral("DELETE FROM chats WHERE id = ?"), { doomed });
}

void TestSearchIndex::findsMessages_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // The keys are decoded from UTF-8 into the string list that the expected column holds.
    const auto list = [](std::initializer_list<const char*> keys) {
        QStringList out;
        for (const char* key : keys)
            out.append(QString::fromUtf8(key));
        return out;
    };
    QTest::newRow("word") << "lighthouse" << list({ "dawn", "dark" });
    QTest::newRow("prefix") << "ligh" << list({ "dawn", "dark" });
    // Both lighthouse messages contain the first word, but only one contains dawn as well.
    QTest::newRow("every word must match") << "lighthouse dawn" << list({ "dawn" });
    QTest::newRow("case") << "LIGHTHOUSE KEEPER" << list({ "dawn" });
    QTest::newRow("plain finds accented") << "cafe" << list({ "cafe" });
    QTest::newRow("accented finds plain") << "naïve" << list({ "resume" });
    QTest::newRow("accented finds accented") << "résumé" << list({ "resume" });
    QTest::newRow("swipe not shown") << "zeppelin" << list({ "cafe" });
    // The Chinese message is one run of characters without spaces, so a match must be possible in
    // the middle of it. The Japanese message writes the city with a different first character and
    // is not found.
    QTest::newRow("cjk two characters") << "东京" << list({ "chinese" });
    QTest::newRow("cjk inside a run") << "东京塔" << list({ "chinese" });
    QTest::newRow("kana") << "タワー" << list({ "japanese" });
    QTest::newRow("kanji shared by both") << "東京" << list({ "japanese" });
    QTest::newRow("deleted message") << "obsidian" << list({});
    QTest::newRow("deleted chat") << "walrus" << list({});
    QTest::newRow("old text of an edit") << "marmalade" << list({});
    QTest::newRow("new text of an edit") << "quince" << list({ "recipe" });
    // Quotes, star and brackets must not act as query operators. What remains is the words dawn
    // and keeper, both in the first message.
    QTest::newRow("query syntax is text") << "\"dawn* (keeper)" << list({ "dawn" });
    // Nothing searchable is left, which must give an empty result and not an error.
    QTest::newRow("punctuation alone") << "\" * :" << list({});
    QTest::newRow("no match") << "submarine" << list({});
}

void TestSearchIndex::findsMessages()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QList<SearchHit> hits = searchFresh(query);
    QCOMPARE(sorted(keysOf(hits)), sorted(expected));
    // A hit must also show where it matched, including hits on accented text or on a hidden swipe.
    for (const SearchHit& hit : hits)
        QVERIFY2(hit.snippet.contains(SearchIndex::matchStart), qPrintable(hit.snippet));
}

void TestSearchIndex::groupsByChatAndEscapesSnippets()
{
    // This message stays in the database and becomes the third one with the word lighthouse: two
    // in the harbour chat, one in the second chat.
    say(QStringLiteral("markup"), m_harbor, QStringLiteral("user"),
        QStringLiteral("<img src=x> lighthouse & co"));
    const QList<SearchHit> hits = searchFresh(QStringLiteral("lighthouse"));
    // The harbour chat's two matches sit together, under its title and character.
    QCOMPARE(keysOf(hits).size(), 3);
    QCOMPARE(hits.at(0).chatId, hits.at(1).chatId);
    QCOMPARE(hits.at(0).chatId, m_harbor);
    QCOMPARE(hits.at(0).characterName, QStringLiteral("Aria"));
    QCOMPARE(hits.at(0).chatTitle, QStringLiteral("New Chat"));
    QVERIFY(!hits.at(0).inOtherSwipe);

    // The message's own brackets and ampersand are escaped, while the tags passed in for the match
    // stay live. Message text can therefore not bring its own markup into the display. The first
    // hit has to be the message just added.
    QCOMPARE(SearchIndex::markSnippet(
                 hits.at(0).snippet, QStringLiteral("<b>"), QStringLiteral("</b>"), true),
        QStringLiteral("&lt;img src=x&gt; <b>lighthouse</b> &amp; co"));
    const QList<SearchHit> swipe = searchFresh(QStringLiteral("zeppelin"));
    QCOMPARE(swipe.size(), 1);
    QVERIFY(swipe.first().inOtherSwipe);
}

void TestSearchIndex::rebuildsLostIndex_data()
{
    QTest::addColumn<bool>("corrupt");
    QTest::newRow("file deleted") << false;
    QTest::newRow("file overwritten with garbage") << true;
}

void TestSearchIndex::rebuildsLostIndex()
{
    QFETCH(bool, corrupt);
    const QString path = SearchIndex::indexPathFor(m_dbPath);
    // The index object must let go of its file before the file is removed or overwritten.
    m_index.reset();
    if (corrupt) {
        QFile file(path);
        // ReadWrite does not shorten the file, so the 64 KiB of garbage replace its beginning,
        // where SQLite keeps its header, and any longer rest remains.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(QByteArray(64 * 1024, 'x')) > 0);
    } else {
        QVERIFY(QFile::remove(path));
    }
    m_index = std::make_unique<SearchIndex>(m_dbPath, path);
    // All three messages must return although the index file held nothing usable, so they have to
    // be read again from the message database.
    QCOMPARE(sorted(keysOf(searchFresh(QStringLiteral("lighthouse")))),
        sorted({ QStringLiteral("dawn"), QStringLiteral("dark"), QStringLiteral("markup") }));
    QCOMPARE(
        keysOf(searchFresh(QStringLiteral("东京塔"))), QStringList { QStringLiteral("chinese") });
}

void TestSearchIndex::serviceFollowsWrites()
{
    // From here on the service alone works with the index file.
    m_index.reset();
    AppDatabase database(m_dbPath);
    SearchService service(database);
    // Connected before the first write, so no early signal is missed.
    QSignalSpy updated(&service, &SearchService::indexUpdated);

    MessagesDao messages(database);
    // The sort order 100 lies well above the numbers that say has used in this chat.
    const auto message = db::MessagesCompanion::insert(
        m_harbor, QStringLiteral("user"), QStringLiteral("A narwhal surfaced."), 100);
    // No waiting for the index: a search asked for after a write is answered after its sync.
    const qint64 id = BlockingWait::wait(messages.insertMessage(message));
    const QList<SearchHit> found = BlockingWait::wait(service.search(QStringLiteral("narwhal")));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().messageId, id);

    // The deletion must be visible to the very next search in the same way as the insert was.
    QVERIFY(BlockingWait::wait(messages.deleteMessage(id)));
    QVERIFY(BlockingWait::wait(service.search(QStringLiteral("narwhal"))).isEmpty());
    // The signal may arrive later than the answers, so the event loop is run for up to ten seconds
    // until at least one has been recorded.
    QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 10000);
}

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
