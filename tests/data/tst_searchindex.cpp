/*
 * Tests full-text search over chat messages, with SearchIndex used directly and SearchService on a
 * running AppDatabase. initTestCase() writes one small library through m_db, fills the index file,
 * then changes some messages so that later syncs have something to catch up on. The other tests
 * share that library and file and name messages by the short keys in m_keys. They rely on running
 * in the order they are declared: rebuildsLostIndex() expects the markup message that
 * groupsByChatAndEscapesSnippets() adds. Tests that damage the index file drop m_index first, so
 * that it does not keep the file open.
 */
#include "core/utils/blockingwait.h"
#include "daotesthelpers.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/messagesdao.h"
#include "data/search/searchindex.h"
#include "data/search/searchservice.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Takes a copy, so the caller's list keeps its order. Used where a test cares which messages are
// found but not how they are ranked.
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
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void findsMessages_data();
    void findsMessages();
    void groupsByChatAndEscapesSnippets();
    void rebuildsLostIndex_data();
    void rebuildsLostIndex();
    void answersPastDamage_data();
    void answersPastDamage();
    void serviceRefillsADamagedIndexAtOnce_data();
    void serviceRefillsADamagedIndexAtOnce();
    void serviceFollowsWrites();

private:
    qint64 say(const QString& key, qint64 chatId, const QString& role, const QString& text);
    QStringList keysOf(const QList<SearchHit>& hits) const;
    QList<SearchHit> searchFresh(const QString& query);
    // Builds the index whole, closes it, and damages the file as `damage` says; false when this
    // machine cannot do it (read-only for root).
    bool damageIndex(const QString& damage);

    // Declared first so that it is destroyed last: m_index and m_db are gone before the directory
    // and the files in it are removed.
    QTemporaryDir m_dir;
    QString m_dbPath;
    std::unique_ptr<Connection> m_db;
    // Empty while a test works on the index file itself; searchFresh() dereferences it, so a test
    // must create it again before calling that.
    std::unique_ptr<SearchIndex> m_index;
    QHash<qint64, QString> m_keys; // message id → name used in the tables
    // The chat with most of the messages. The "texts deleted" damage removes this chat's texts
    // from the index.
    qint64 m_harbor = 0;
    // The next sort order say() hands out. It is shared by all chats, so it rises through the
    // whole library and does not restart for each chat.
    qint64 m_sort = 0;
};

// Stores one message and remembers its id under `key`. An assistant message is written together
// with its first alternative, which the cafe message needs before initTestCase() can add a second
// swipe and switch back to alternative 0.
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
    // A hit with no known key appears as its numeric id, so an unexpected message is identifiable
    // in a failed comparison and not an empty string.
    for (const SearchHit& hit : hits)
        keys.append(m_keys.value(hit.messageId, QString::number(hit.messageId)));
    return keys;
}

QList<SearchHit> TestSearchIndex::searchFresh(const QString& query)
{
    // sync() returns true as long as it wants another call, so the loop ends only when the index
    // has caught up with the writes made through m_db.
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
    // The index has to be filled before the deletions and the edit below. Otherwise it would never
    // have held the old texts, and the "obsidian", "walrus" and "marmalade" rows would pass
    // without testing removal.
    while (m_index->sync()) { }
    // Changes after the index was built, most within the millisecond of its reading.
    MessagesDao::deleteMessage(*m_db, dagger);
    MessagesDao::updateMessageAndActiveAlternative(
        *m_db, recipe, QStringLiteral("Grandmother's quince recipe."), std::nullopt, 1);
    m_db->execute(QStringLiteral("DELETE FROM chats WHERE id = ?"), { doomed });
}

void TestSearchIndex::findsMessages_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    const auto list = [](std::initializer_list<const char*> keys) {
        QStringList out;
        for (const char* key : keys)
            out.append(QString::fromUtf8(key));
        return out;
    };
    QTest::newRow("word") << "lighthouse" << list({ "dawn", "dark" });
    QTest::newRow("prefix") << "ligh" << list({ "dawn", "dark" });
    // Both lighthouse messages hold the first word, but only the one from the harbour chat also
    // says "dawn".
    QTest::newRow("every word must match") << "lighthouse dawn" << list({ "dawn" });
    QTest::newRow("case") << "LIGHTHOUSE KEEPER" << list({ "dawn" });
    QTest::newRow("plain finds accented") << "cafe" << list({ "cafe" });
    // Accents are ignored in both directions: the stored text says "Naive" without the diaeresis
    // and the query has it.
    QTest::newRow("accented finds plain") << "naïve" << list({ "resume" });
    QTest::newRow("accented finds accented") << "résumé" << list({ "resume" });
    QTest::newRow("swipe not shown") << "zeppelin" << list({ "cafe" });
    QTest::newRow("cjk two characters") << "东京" << list({ "chinese" });
    // The stored sentence has no spaces, so the three characters must be found in the middle of an
    // unbroken run of text.
    QTest::newRow("cjk inside a run") << "东京塔" << list({ "chinese" });
    QTest::newRow("kana") << "タワー" << list({ "japanese" });
    // Only the Japanese message matches: it is written with 東, while the Chinese one has 东, a
    // different character that the search does not treat as equal.
    QTest::newRow("kanji shared by both") << "東京" << list({ "japanese" });
    QTest::newRow("deleted message") << "obsidian" << list({});
    QTest::newRow("deleted chat") << "walrus" << list({});
    QTest::newRow("old text of an edit") << "marmalade" << list({});
    QTest::newRow("new text of an edit") << "quince" << list({ "recipe" });
    // An unclosed quote, a star and brackets would be operators or an error in an FTS5 query. Read
    // as plain text they leave the words "dawn" and "keeper", and both are in the dawn message.
    QTest::newRow("query syntax is text") << "\"dawn* (keeper)" << list({ "dawn" });
    // With the punctuation gone no word is left, and that must give no hits, not every message.
    QTest::newRow("punctuation alone") << "\" * :" << list({});
    QTest::newRow("no match") << "submarine" << list({});
}

void TestSearchIndex::findsMessages()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QList<SearchHit> hits = searchFresh(query);
    QCOMPARE(sorted(keysOf(hits)), sorted(expected));
    for (const SearchHit& hit : hits)
        QVERIFY2(hit.snippet.contains(SearchIndex::matchStart), qPrintable(hit.snippet));

    // An index not yet filled leaves the answer to the library, read directly: the same one.
    SearchIndex unfilled(m_dbPath, SearchIndex::indexPathFor(m_dbPath));
    const QList<SearchHit> read = unfilled.search(query);
    // m_index has already filled this same file, yet the new object does not count as whole: that
    // takes a sync() of its own, which this test leaves out.
    QVERIFY(!unfilled.isWhole());
    QCOMPARE(sorted(keysOf(read)), sorted(expected));
    for (const SearchHit& hit : read) {
        QVERIFY2(hit.snippet.contains(SearchIndex::matchStart), qPrintable(hit.snippet));
        const auto same = std::find_if(hits.begin(), hits.end(),
            [&](const SearchHit& other) { return other.messageId == hit.messageId; });
        // Both key lists have just matched `expected`, and each key stands for one message, so
        // find_if has found a partner and `same` is not the end iterator.
        QCOMPARE(hit.inOtherSwipe, same->inOtherSwipe);
    }
}

void TestSearchIndex::groupsByChatAndEscapesSnippets()
{
    say(QStringLiteral("markup"), m_harbor, QStringLiteral("user"),
        QStringLiteral("<img src=x> lighthouse & co"));
    const QList<SearchHit> hits = searchFresh(QStringLiteral("lighthouse"));
    // The harbour chat's two matches sit together, under its title and character.
    QCOMPARE(keysOf(hits).size(), 3);
    // The order counts here, so the hits are not sorted: the two harbour matches must come first,
    // ahead of the single one from the second chat.
    QCOMPARE(hits.at(0).chatId, hits.at(1).chatId);
    QCOMPARE(hits.at(0).chatId, m_harbor);
    QCOMPARE(hits.at(0).characterName, QStringLiteral("Aria"));
    // insertChat() sets no title, so this is the default one.
    QCOMPARE(hits.at(0).chatTitle, QStringLiteral("New Chat"));
    QVERIFY(!hits.at(0).inOtherSwipe);

    // Pins the markup message as the first hit. The message's own angle brackets and ampersand
    // come out escaped, while the tags passed in for the match are kept as they are.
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
    // Closes the index before its file is removed or overwritten, so the new SearchIndex below
    // meets the changed file with nothing carried over.
    m_index.reset();
    if (corrupt) {
        // ReadWrite does not truncate, so the write replaces the first 65536 bytes, SQLite's file
        // header among them, and leaves whatever lies beyond.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(QByteArray(64 * 1024, 'x')) > 0);
    } else {
        QVERIFY(QFile::remove(path));
    }
    m_index = std::make_unique<SearchIndex>(m_dbPath, path);
    QCOMPARE(sorted(keysOf(searchFresh(QStringLiteral("lighthouse")))),
        sorted({ QStringLiteral("dawn"), QStringLiteral("dark"), QStringLiteral("markup") }));
    QCOMPARE(
        keysOf(searchFresh(QStringLiteral("东京塔"))), QStringList { QStringLiteral("chinese") });
}

// Leaves m_index empty, so a caller that needs it later has to create it again. A `damage` that
// matches none of the names below changes nothing and still returns true, so the names in the data
// tables must agree with these exactly.
bool TestSearchIndex::damageIndex(const QString& damage)
{
    const QString path = SearchIndex::indexPathFor(m_dbPath);
    m_index.reset();
    {
        SearchIndex whole(m_dbPath, path);
        while (whole.sync()) { }
        // Damage to a half-filled index would prove nothing. qFatal() ends the run, because
        // QVERIFY returns without a value and cannot be used in a function that returns bool.
        if (!whole.isWhole())
            qFatal("the index was not built whole");
    } // the last connection to close folds the log into the file
    // The fixed seed makes the damage the same in every run for a file of the same size.
    QRandomGenerator random(32);
    const auto garbage = [&](qint64 at, qint64 length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(at) || file.write(bytes) != length)
            qFatal("cannot damage %s", qPrintable(path));
    };
    const auto onIndex = [&](const QString& sql) {
        Connection index(path);
        index.execute(sql);
    };
    const qint64 size = QFileInfo(path).size();
    if (damage == QLatin1String("random bytes in the middle")) {
        // Scrambles the middle third: in a file of 90000 bytes that is 30000 to 59999, so the
        // header and the end of the file stay readable.
        garbage(size / 3, size / 3);
    } else if (damage == QLatin1String("random bytes over the word index")) {
        // The pages a search reads and a sync never does: found only by checking the index.
        Connection index(path);
        const qint64 pageSize = index.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
        // words_data is the table in which FTS5 keeps the word index of `words`. dbstat tells
        // which pages it occupies, and the last of them is taken.
        const qint64 page = index
                                .selectValue(QStringLiteral("SELECT max(pageno) FROM dbstat"
                                                            " WHERE name = 'words_data'"))
                                .toLongLong();
        // Closed first, because garbage() writes to the file directly, behind SQLite's back.
        index.close();
        // SQLite numbers pages from 1, so page 5 with a page size of 4096 starts at byte 16384.
        // Exactly one page is overwritten.
        garbage((page - 1) * pageSize, pageSize);
    } else if (damage == QLatin1String("truncated file")) {
        QFile::resize(path, size / 2);
    } else if (damage == QLatin1String("texts deleted")) {
        // Consistent: the word tables follow the texts; only the texts of one chat are gone.
        onIndex(QStringLiteral("DELETE FROM texts WHERE chat_id = %1").arg(m_harbor));
    } else if (damage == QLatin1String("words dropped from the word table")) {
        // Inserting 'delete' into the column named like the table is an FTS5 command: it removes
        // the word entries for that rowid and body. The rows in `texts` stay, so the file is well
        // formed but the words no longer agree with the texts.
        onIndex(QStringLiteral("INSERT INTO words (words, rowid, body)"
                               " SELECT 'delete', id, body FROM texts"));
    } else if (damage == QLatin1String("read-only file")) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        // Root ignores permission bits; the immutable flag stops it as well.
        if (geteuid() == 0
            && QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), path }) != 0)
            return false;
    }
    return true;
}

void TestSearchIndex::answersPastDamage_data()
{
    QTest::addColumn<QString>("damage");
    // Compared as the start of what follows the file's path in the notice, so "is damaged ("
    // leaves open which problem is given in the brackets.
    QTest::addColumn<QString>("finding"); // what the notice says of the index
    for (const char* damage : { "random bytes in the middle", "random bytes over the word index",
             "truncated file", "words dropped from the word table" })
        QTest::newRow(damage) << damage << "is damaged (";
    QTest::newRow("texts deleted") << "texts deleted"
                                   << "had lost the texts of 1 chat;";
    QTest::newRow("read-only file") << "read-only file"
                                    << "is read-only; searches read the library directly.";
}

void TestSearchIndex::answersPastDamage()
{
    QFETCH(QString, damage);
    QFETCH(QString, finding);
    const QString path = SearchIndex::indexPathFor(m_dbPath);
    if (!damageIndex(damage))
        QSKIP("cannot make a file read-only for root here");
    // QCOMPARE and QVERIFY return early, so the repair has to sit in a guard. `index` and
    // `reopened` are declared after it and so are destroyed before it runs, and m_index opens the
    // file after them.
    const auto restore = qScopeGuard([&] {
        if (damage == QLatin1String("read-only file")) {
            // The immutable flag must go first: while it is set, even root cannot change the
            // permissions.
            if (geteuid() == 0)
                QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), path });
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        m_index = std::make_unique<SearchIndex>(m_dbPath, path);
    });
    // Each query has exactly one expected message, so the lists can be compared without sorting.
    const QList<std::pair<QString, QStringList>> queries {
        { QStringLiteral("lighthouse dawn"), { QStringLiteral("dawn") } },
        { QStringLiteral("zeppelin"), { QStringLiteral("cafe") } },
        { QStringLiteral("naïve"), { QStringLiteral("resume") } },
        { QStringLiteral("东京"), { QStringLiteral("chinese") } },
    };

    SearchIndex index(m_dbPath, path);
    // Asked before the index is whole again, the library answers.
    for (const auto& [query, expected] : queries)
        QCOMPARE(keysOf(index.search(query)), expected);
    // Ends for the read-only file too: sync() must return false when it cannot mend the index, not
    // ask for another call for ever.
    while (index.sync()) { }
    const QStringList notices = index.takeNotices();
    // One notice in total, however many searches and syncs came across the damage.
    QCOMPARE(notices.size(), 1);
    const QString named = QStringLiteral("Search index %1 ")
                              .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    QVERIFY2(notices.first().startsWith(named + finding), qPrintable(notices.first()));
    for (const auto& [query, expected] : queries)
        QCOMPARE(keysOf(index.search(query)), expected);

    if (damage == QLatin1String("read-only file")) {
        // A file that cannot be written is never mended, so the matching answers just above came
        // from the library.
        QVERIFY(!index.isWhole());
        // Told once, not at every sync.
        index.sync();
        QVERIFY(index.takeNotices().isEmpty());
        return;
    }
    // Whole again: the next start finds nothing to mend.
    QVERIFY(index.isWhole());
    SearchIndex reopened(m_dbPath, path);
    // False on the very first call means there was no work left, so the repair is stored in the
    // file and not only known to `index`.
    QVERIFY(!reopened.sync());
    QVERIFY(reopened.isWhole());
    QCOMPARE(reopened.takeNotices(), QStringList());
    for (const auto& [query, expected] : queries)
        QCOMPARE(keysOf(reopened.search(query)), expected);
}

void TestSearchIndex::serviceRefillsADamagedIndexAtOnce_data()
{
    QTest::addColumn<bool>("whileRunning");
    QTest::newRow("found when the app starts") << false;
    QTest::newRow("found by a search") << true;
}

void TestSearchIndex::serviceRefillsADamagedIndexAtOnce()
{
    QFETCH(bool, whileRunning);
    const QString path = SearchIndex::indexPathFor(m_dbPath);
    if (!whileRunning)
        QVERIFY(damageIndex(QStringLiteral("random bytes over the word index")));
    else
        m_index.reset();
    {
        AppDatabase database(m_dbPath);
        SearchService service(database);
        // Created right after the service, before any event loop runs, so that the signal of the
        // first fill is not missed.
        QSignalSpy updated(&service, &SearchService::indexUpdated);
        if (whileRunning) {
            // wait() only notices a signal that arrives during the call. The first fill has to be
            // finished here, or the update below would scramble an index still being written.
            QVERIFY(updated.wait(10000));
            // The word index's blocks scrambled under the running app: a valid file that only
            // a search reading them finds wrong.
            Connection index(path);
            // Each block is replaced by random bytes of the same length through ordinary SQL, so
            // the table and its pages stay valid and only the content FTS5 reads is wrong.
            index.execute(QStringLiteral("UPDATE words_data SET block = randomblob(length(block))"
                                         " WHERE id <> 1"));
            // Forgets the first fill, so the check at the end can only be met by the refill.
            updated.clear();
        }
        // The search that runs into the damage must still give the right answer, not an error or
        // an empty list.
        const QList<SearchHit> found
            = BlockingWait::wait(service.search(QStringLiteral("zeppelin")));
        QCOMPARE(keysOf(found), QStringList { QStringLiteral("cafe") });
        // Filled again without waiting for a write.
        QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 10000);
    }
    // The service and its database are gone by now, so this reads only what they left in the file:
    // a complete index with nothing to report.
    SearchIndex reopened(m_dbPath, path);
    QVERIFY(!reopened.sync());
    QVERIFY(reopened.isWhole());
    QCOMPARE(reopened.takeNotices(), QStringList());
    m_index = std::make_unique<SearchIndex>(m_dbPath, path);
}

void TestSearchIndex::serviceFollowsWrites()
{
    m_index.reset();
    AppDatabase database(m_dbPath);
    SearchService service(database);
    QSignalSpy updated(&service, &SearchService::indexUpdated);

    MessagesDao messages(database);
    // Sort order 100 lies beyond those say() has handed out. The message is not entered in m_keys,
    // so the checks compare its id directly.
    const auto message = db::MessagesCompanion::insert(
        m_harbor, QStringLiteral("user"), QStringLiteral("A narwhal surfaced."), 100);
    // No waiting for the index: a search asked for after a write is answered after its sync.
    const qint64 id = BlockingWait::wait(messages.insertMessage(message));
    const QList<SearchHit> found = BlockingWait::wait(service.search(QStringLiteral("narwhal")));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().messageId, id);

    QVERIFY(BlockingWait::wait(messages.deleteMessage(id)));
    // The same rule for a deletion: the search must not return a message whose removal has already
    // been awaited.
    QVERIFY(BlockingWait::wait(service.search(QStringLiteral("narwhal"))).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 10000);
}

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
