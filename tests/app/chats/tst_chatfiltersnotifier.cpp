// The chat list's stored filter over a real database: what a first start reads, the four
// settings read back, repair of folders and tags that are gone, and each change written.
#include "../../domain/enginefixture.h"
#include "app/chats/chatfiltersnotifier.h"
#include "data/database/daos/settingsdao.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chattagsrepository.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Reads the setting straight from the database, so a test sees what was written and not what the
// notifier holds in memory.
std::optional<QString> stored(EngineStore& store, const char* key)
{
    return BlockingWait::wait(store.app().settingsDao().getString(QString::fromLatin1(key)));
}

// Seeds a setting behind the notifier's back. It has to be called before the notifier that should
// read the value is built.
void storeText(EngineStore& store, const char* key, const QString& value)
{
    BlockingWait::wait(store.app().settingsDao().setValue(QString::fromLatin1(key), value));
}

// A notifier of its own (not the context's), loaded.
std::unique_ptr<ChatFiltersNotifier> loaded(EngineStore& store)
{
    // The notifier works on the store's own DAO and repositories, so the store must outlive it.
    // The tests declare the store first, which destroys it last.
    auto notifier = std::make_unique<ChatFiltersNotifier>(store.app().settingsDao(),
        store.app().chatFoldersRepository(), store.app().chatTagsRepository());
    // Loading is asynchronous. QVERIFY returns without a value and so cannot be used in a function
    // that returns one; qFatal stops the program instead.
    if (!QTest::qWaitFor([&notifier] { return notifier->hasValue(); }))
        qFatal("the filter never loaded");
    return notifier;
}

} // namespace

class TestChatFiltersNotifier : public QObject {
    Q_OBJECT

private slots:
    void tagIdsText_data();
    void tagIdsText();
    void firstStartShowsEverythingByLastMessage();
    void readsAndRepairsWhatIsStored();
    void changesShowAtOnceAndAreWritten();
    void reconcilingDropsWhatIsGone();
};

void TestChatFiltersNotifier::tagIdsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("ids") << QStringLiteral("[3,7]") << QList<qint64> { 3, 7 };
    // JSON has one number type, so 7.0 reads as the id 7. The string, the null and the object are
    // skipped without spoiling the ids around them.
    QTest::newRow("others skipped")
        << QStringLiteral(R"([3,"x",null,7.0,{}])") << QList<qint64> { 3, 7 };
    QTest::newRow("empty") << QStringLiteral("[]") << QList<qint64> {};
    // Text that is not a JSON array, whether broken or of another shape, gives an empty list and
    // not an error.
    QTest::newRow("not JSON") << QStringLiteral("3,7") << QList<qint64> {};
    QTest::newRow("an object") << QStringLiteral(R"({"a":1})") << QList<qint64> {};
}

void TestChatFiltersNotifier::tagIdsText()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, ids);
    QCOMPARE(ChatFiltersNotifier::tagIdsFromText(text), ids);
    // Round trip: the text written for a list must read back as the same ids in the same order.
    if (!ids.isEmpty())
        QCOMPARE(ChatFiltersNotifier::tagIdsFromText(ChatFiltersNotifier::tagIdsText(ids)), ids);
}

void TestChatFiltersNotifier::firstStartShowsEverythingByLastMessage()
{
    EngineStore store;
    const auto notifier = loaded(store);
    // With nothing stored, the loaded filter must equal a default-constructed one.
    QCOMPARE(notifier->filter(), ChatListFilter());
    QVERIFY(!notifier->loading());
    QVERIFY(!notifier->error());
}

// Loads twice from the same store: first with a tag id that does not exist, then after the stored
// folder has been deleted.
void TestChatFiltersNotifier::readsAndRepairsWhatIsStored()
{
    EngineStore store;
    const qint64 folder = BlockingWait::wait(
        store.app().chatFoldersRepository().createFolder(QStringLiteral("Quests")));
    const qint64 tag = BlockingWait::wait(
        store.app().chatTagsRepository().createTag(std::nullopt, QStringLiteral("Slow")));
    storeText(store, SettingKeys::chatListSortMode, QStringLiteral("titleDesc"));
    // Grouping is stored as a bool, while the other three settings are text.
    BlockingWait::wait(store.app().settingsDao().setValue(
        QString::fromLatin1(SettingKeys::chatListGroupByFolder), true));
    storeText(store, SettingKeys::chatListFilterFolderId, QStringLiteral("folder:%1").arg(folder));
    // No tag has the id 999. If the real tag had id 1, the text "[1,999]" would have to be written
    // back as "[1]".
    storeText(store, SettingKeys::chatListFilterTagIds, QStringLiteral("[%1,999]").arg(tag));

    {
        // The block ends this notifier's life before the folder is deleted, so it is the next
        // notifier that must find the folder gone while loading.
        const auto notifier = loaded(store);
        QCOMPARE(notifier->filter().sortMode(), ChatSortMode::titleDesc);
        QVERIFY(notifier->filter().groupByFolder());
        QCOMPARE(notifier->filter().folderFilter(), ChatFolderFilter::folder(folder));
        // The tag that is gone is dropped, and the list written back without it.
        QCOMPARE(notifier->filter().tagIdsAnd(), QList<qint64> { tag });
        // The repaired list shows as soon as the filter is loaded, but its write may still be
        // under way, so the database is polled.
        QTRY_COMPARE(stored(store, SettingKeys::chatListFilterTagIds),
            std::optional(QStringLiteral("[%1]").arg(tag)));
    }

    // A folder that is gone reads as all chats, and "all" is written back.
    BlockingWait::wait(store.app().chatFoldersRepository().deleteFolder(folder));
    const auto notifier = loaded(store);
    QCOMPARE(notifier->filter().folderFilter(), ChatFolderFilter::all());
    QTRY_COMPARE(
        stored(store, SettingKeys::chatListFilterFolderId), std::optional(QStringLiteral("all")));
}

void TestChatFiltersNotifier::changesShowAtOnceAndAreWritten()
{
    EngineStore store;
    const auto notifier = loaded(store);
    // Attached after loading, so that the count below covers just the changes made here.
    QSignalSpy changed(notifier.get(), &ChatFiltersNotifier::changed);

    notifier->setSortMode(ChatSortMode::created);
    notifier->setSortMode(ChatSortMode::created); // no change
    QCOMPARE(changed.size(), 1);
    QCOMPARE(notifier->filter().sortMode(), ChatSortMode::created);
    notifier->toggleGroupByFolder();
    notifier->setFolderFilter(ChatFolderFilter::unfiled());
    // Repeated ids are dropped and the first of each keeps its place: 5, 3, 5 becomes 5, 3.
    notifier->setTagFilters({ 5, 3, 5 });
    QCOMPARE(notifier->filter().tagIdsAnd(), (QList<qint64> { 5, 3 }));
    // Tag filters are compared as a set, so the same ids in another order change nothing and send
    // no signal.
    notifier->setTagFilters({ 3, 5 }); // the same set
    // Toggling removes an id that is there and appends one that is not: 5, 3 becomes 3, then 3, 8.
    notifier->toggleTagFilter(5);
    notifier->toggleTagFilter(8);
    QCOMPARE(notifier->filter().tagIdsAnd(), (QList<qint64> { 3, 8 }));
    // The six are the sort mode, the grouping, the folder, the tag list and the two toggles. The
    // repeated sort mode and the reordered tags add none.
    QCOMPARE(changed.size(), 6);

    // Several writes for the same key may follow one another; what counts is that the database
    // settles on the last value.
    QTRY_COMPARE(
        stored(store, SettingKeys::chatListSortMode), std::optional(QStringLiteral("created")));
    QTRY_COMPARE(stored(store, SettingKeys::chatListFilterFolderId),
        std::optional(QStringLiteral("unfiled")));
    QTRY_COMPARE(
        stored(store, SettingKeys::chatListFilterTagIds), std::optional(QStringLiteral("[3,8]")));
    QTRY_COMPARE(BlockingWait::wait(store.app().settingsDao().getBool(
                     QString::fromLatin1(SettingKeys::chatListGroupByFolder))),
        std::optional(true));

    // Clearing stores an empty list and does not remove the setting.
    notifier->clearTagFilters();
    QTRY_COMPARE(
        stored(store, SettingKeys::chatListFilterTagIds), std::optional(QStringLiteral("[]")));
}

// Neither folder 4 nor the three tags were created in the store. The lists handed to the reconcile
// calls decide what still exists.
void TestChatFiltersNotifier::reconcilingDropsWhatIsGone()
{
    EngineStore store;
    const auto notifier = loaded(store);
    notifier->setFolderFilter(ChatFolderFilter::folder(4));
    notifier->setTagFilters({ 1, 2, 3 });
    notifier->reconcileFolders({ ChatFolder({ .id = 4 }) });
    QCOMPARE(notifier->filter().folderFilter(), ChatFolderFilter::folder(4));
    // Folder 4 is no longer in the list, so the filter falls back to all chats.
    notifier->reconcileFolders({});
    QCOMPARE(notifier->filter().folderFilter(), ChatFolderFilter::all());
    // Tag 2 is missing and is dropped. The rest keep the filter's own order, 1 then 3, and not the
    // order of the list passed in.
    notifier->reconcileTags({ ChatTag({ .id = 3 }), ChatTag({ .id = 1 }) });
    QCOMPARE(notifier->filter().tagIdsAnd(), (QList<qint64> { 1, 3 }));
    QTRY_COMPARE(
        stored(store, SettingKeys::chatListFilterTagIds), std::optional(QStringLiteral("[1,3]")));
}

QTEST_GUILESS_MAIN(TestChatFiltersNotifier)
#include "tst_chatfiltersnotifier.moc"
