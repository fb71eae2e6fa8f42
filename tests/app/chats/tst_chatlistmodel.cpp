// The chat list over a real database: the preview rule, grouping by folder, the empty state for
// each filter, the list following the store and the stored filter, and the tags of the chats
// shown.
#include "../../domain/enginefixture.h"
#include "../../support/modelsignallog.h"
#include "app/chats/chatfiltersnotifier.h"
#include "app/chats/chatlistmodel.h"
#include "app/common/minuteclock.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/chattagsrepository.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// A row with just an id and a folder, the rest at its defaults: enough for arrange(), which is
// given the folders separately.
ChatListRow row(qint64 id, std::optional<qint64> folder)
{
    return { ChatEntity({ .id = id, .folderId = folder }), {}, {}, {}, {}, {} };
}

// Reads one role from every row, top to bottom, as text, so ids come out as strings too.
// roleNames() maps numbers to names, hence the search by value; a name the model lacks would give
// 0, which is the display role.
QStringList column(QAbstractItemModel* model, const QByteArray& role)
{
    QStringList values;
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, 0).data(model->roleNames().key(role)).toString();
    return values;
}

} // namespace

// The first three tests call static functions of the model on plain values. The other three run a
// list over an EngineStore, poll until it has caught up, and keep a QAbstractItemModelTester
// attached, so that model signals that do not fit the rows are reported as failures.
class TestChatListModel : public QObject {
    Q_OBJECT

private slots:
    void preview_data();
    void preview();
    void groupsUnfiledFirstThenFolders();
    void emptyStateFollowsTheFilter_data();
    void emptyStateFollowsTheFilter();
    void followsTheStoreAndTheFilter();
    void tagsFollowTheChatsShown();
    void timesMoveOnWithTheClock();
};

void TestChatListModel::preview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString eighty(80, QLatin1Char('a'));
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("blanks and line breaks")
        << QStringLiteral("  Hello\n\n  there\tfriend ") << QStringLiteral("Hello there friend");
    // The limit is 80 characters of text. The dots come on top of it, so the 81 characters of the
    // next row are shown as 83.
    QTest::newRow("exactly 80") << eighty << eighty;
    QTest::newRow("81") << eighty + QLatin1Char('b') << eighty + QStringLiteral("...");
    // Blanks at the end go before the length is judged: these 83 characters shrink to 80 and get
    // no dots.
    QTest::newRow("blanks past 80") << eighty + QStringLiteral(" \n ") << eighty;
    // Only the ASCII blanks fold; other white space stays inside and goes at the ends.
    QTest::newRow("other white space")
        << QStringLiteral("\u00a0 a\u00a0\u00a0b\v\f c ") << QStringLiteral("a\u00a0\u00a0b c");
}

void TestChatListModel::preview()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ChatListModel::previewOf(text), shown);
}

// Sections follow the order of the folder list, after the unfiled chats, and inside a section the
// rows keep the order they came in: 3 before 4, 1 before 5. The folder "Empty" has no chats and
// leaves no trace.
void TestChatListModel::groupsUnfiledFirstThenFolders()
{
    const QList<ChatFolder> folders { ChatFolder({ .id = 10, .name = QStringLiteral("Quests") }),
        ChatFolder({ .id = 20, .name = QStringLiteral("Empty") }),
        ChatFolder({ .id = 30, .name = QStringLiteral("Slice") }) };
    // Chat 4's folder was deleted: it counts as unfiled.
    const QList<ChatListRow> rows { row(1, 30), row(2, 10), row(3, std::nullopt), row(4, 99),
        row(5, 30) };
    QStringList arranged;
    for (const ChatListRow& r : ChatListModel::arrange(rows, folders, true))
        arranged << QStringLiteral("%1:%2").arg(r.chat.id()).arg(r.section);
    QCOMPARE(
        arranged, (QStringList { "3:Unfiled", "4:Unfiled", "2:Quests", "1:Slice", "5:Slice" }));
    // Without grouping each row stays, in a list with no section text.
    QCOMPARE(ChatListModel::arrange(rows, folders, false).size(), rows.size());
    QCOMPARE(ChatListModel::arrange(rows, folders, false).at(0).section, QString());
}

void TestChatListModel::emptyStateFollowsTheFilter_data()
{
    QTest::addColumn<int>("folder"); // 0 all, 1 unfiled, 2 a folder
    QTest::addColumn<bool>("tags");
    QTest::addColumn<QString>("title");
    QTest::newRow("nothing set") << 0 << false << QStringLiteral("No chats yet");
    QTest::newRow("unfiled") << 1 << false << QStringLiteral("No chats match this folder");
    QTest::newRow("tags") << 0 << true << QStringLiteral("No chats match these tags");
    QTest::newRow("both") << 2 << true << QStringLiteral("No chats match your filters");
}

// The title depends on the filter alone, so neither folder 3 nor tag 1 has to exist anywhere.
void TestChatListModel::emptyStateFollowsTheFilter()
{
    QFETCH(int, folder);
    QFETCH(bool, tags);
    QFETCH(QString, title);
    // The table's folder column is an index into this array, so the order here must match the
    // numbers given there.
    const ChatFolderFilter folders[]
        = { ChatFolderFilter::all(), ChatFolderFilter::unfiled(), ChatFolderFilter::folder(3) };
    const ChatListFilter filter({ .folderFilter = folders[folder],
        .tagIdsAnd = tags ? QList<qint64> { 1 } : QList<qint64> {} });
    QCOMPARE(ChatListModel::emptyStateFor(filter).value("title").toString(), title);
}

void TestChatListModel::followsTheStoreAndTheFilter()
{
    EngineStore store;
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 first = store.addChat(mira);
    const qint64 second = store.addChat(mira);
    // The second chat gets its message later, so it is the more recent one and is expected on top.
    store.addMessages(first, { { "user", "Old news" } });
    store.addMessages(second, { { "user", "Newer\nnews" } });

    ChatListModel list(&store.app());
    // Attached before the rows arrive, so the first filling of the list is checked as well.
    QAbstractItemModelTester tester(list.chats());
    QTRY_COMPARE(list.chats()->rowCount(), 2);
    QTRY_COMPARE(column(list.chats(), "preview"), (QStringList { "Newer news", "Old news" }));
    QCOMPARE(column(list.chats(), "characterName"), (QStringList { "Mira", "Mira" }));

    // A message in the older chat moves it to the top by a move, not a reset.
    ModelSignalLog log(*list.chats());
    store.addMessages(first, { { "assistant", "A reply." } });
    QTRY_COMPARE(column(list.chats(), "preview"), (QStringList { "A reply.", "Newer news" }));
    QVERIFY(!log.lines.contains(QStringLiteral("reset")));

    // Sorting is the stored filter's: it shows at once and is kept.
    list.setSortMode(int(ChatSortMode::created));
    // By creation the later chat leads again, although the reply has just lifted the first one.
    QTRY_COMPARE(column(list.chats(), "chatId"),
        (QStringList { QString::number(second), QString::number(first) }));
    QCOMPARE(store.app().chatFiltersNotifier().filter().sortMode(), ChatSortMode::created);

    // Grouped, a chat in a folder gets the folder's section.
    const qint64 folder = BlockingWait::wait(
        store.app().chatFoldersRepository().createFolder(QStringLiteral("Quests")));
    // The move is finished before grouping is switched on, so the sections settle on the chat's
    // new folder.
    BlockingWait::wait(store.app().chatRepository().bulkMoveChatsToFolder({ first }, folder));
    list.toggleGroupByFolder();
    QTRY_COMPARE(column(list.chats(), "section"), (QStringList { "Unfiled", "Quests" }));

    // The folder pills: the folder's chats only, then the unfiled ones.
    QTRY_COMPARE(list.folders().size(), 1);
    // The filter is passed as text: "folder:" with the id, "unfiled", or "all" for no limit.
    list.setFolderFilter(QStringLiteral("folder:%1").arg(folder));
    QCOMPARE(list.folderFilter(), QStringLiteral("folder:%1").arg(folder));
    QTRY_COMPARE(column(list.chats(), "chatId"), QStringList { QString::number(first) });
    list.setFolderFilter(QStringLiteral("unfiled"));
    QTRY_COMPARE(column(list.chats(), "chatId"), QStringList { QString::number(second) });
}

// Tags must stay with their chats while the set of chats shown shrinks, grows and gains a new
// member, and when a tag is given without any change of filter.
void TestChatListModel::tagsFollowTheChatsShown()
{
    EngineStore store;
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 filed = store.addChat(mira);
    const qint64 loose = store.addChat(mira);
    ChatTagsRepository& tags = store.app().chatTagsRepository();
    const qint64 quest = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("quest")));
    BlockingWait::wait(tags.updateTagsForChat(loose, { quest }, {}));
    const qint64 folder = BlockingWait::wait(
        store.app().chatFoldersRepository().createFolder(QStringLiteral("Quests")));
    BlockingWait::wait(store.app().chatRepository().bulkMoveChatsToFolder({ filed }, folder));

    ChatListModel list(&store.app());
    QAbstractItemModelTester tester(list.chats());
    // Maps each chat id shown to the names of its tags. As a map it leaves row order out of the
    // comparison, yet a chat that is missing or should be hidden still makes it fail.
    const auto tagsByChat = [&list] {
        QMap<QString, QStringList> shown;
        QAbstractItemModel* rows = list.chats();
        for (int r = 0; r < rows->rowCount(); ++r) {
            QStringList names;
            const QModelIndex at = rows->index(r, 0);
            for (const QVariant& tag : at.data(rows->roleNames().key("tags")).toList())
                names << tag.toMap().value(QStringLiteral("name")).toString();
            shown.insert(at.data(rows->roleNames().key("chatId")).toString(), names);
        }
        return shown;
    };
    const QString filedId = QString::number(filed);
    const QString looseId = QString::number(loose);
    // A chat without tags has to appear with an empty list, so this also waits for both rows.
    QTRY_COMPARE(
        tagsByChat(), (QMap<QString, QStringList> { { filedId, {} }, { looseId, { "quest" } } }));

    // A narrower filter, and a tag given while it is on.
    list.setFolderFilter(QStringLiteral("folder:%1").arg(folder));
    QTRY_COMPARE(tagsByChat(), (QMap<QString, QStringList> { { filedId, {} } }));
    // The filter does not change here, so the new tag can reach the list only through the store.
    BlockingWait::wait(tags.updateTagsForChat(filed, { quest }, {}));
    QTRY_COMPARE(tagsByChat(), (QMap<QString, QStringList> { { filedId, { "quest" } } }));

    // Wider again, with a chat made meanwhile: every row with its own tags.
    const qint64 added = store.addChat(mira);
    // The new chat is in no folder, so it is tagged while the list does not show it; its tags have
    // to be there once it appears.
    BlockingWait::wait(tags.updateTagsForChat(added, { quest }, {}));
    list.setFolderFilter(QStringLiteral("all"));
    QTRY_COMPARE(tagsByChat(),
        (QMap<QString, QStringList> { { filedId, { "quest" } }, { looseId, { "quest" } },
            { QString::number(added), { "quest" } } }));
}

void TestChatListModel::timesMoveOnWithTheClock()
{
    EngineStore store;
    QDateTime now = QDateTime::currentDateTime();
    MinuteClock& clock = store.app().minuteClock();
    // The lambda holds `now` by reference, so the assignment further down moves the clock.
    clock.setTimeSource([&now] { return now; });
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 chat = store.addChat(mira);
    store.addMessages(chat, { { "user", "Hello" } });

    ChatListModel list(&store.app());
    QAbstractItemModelTester tester(list.chats());
    QTRY_COMPARE(column(list.chats(), "preview"), QStringList { "Hello" });
    QCOMPARE(column(list.chats(), "time"), QStringList { "just now" });

    // Twenty minutes on, the same row reads its time again: no reset, no row rebuilt.
    ModelSignalLog log(*list.chats());
    QSignalSpy changed(list.chats(), &QAbstractItemModel::dataChanged);
    // Taken from the system time again, not from the old `now`: the message was stored after that
    // was read, and twenty minutes on from it could fall just short of twenty whole minutes for
    // the message.
    now = QDateTime::currentDateTime().addSecs(20 * 60);
    clock.tick();
    // The tick updates the rows before it returns, so the text is compared without polling.
    QCOMPARE(column(list.chats(), "time"), QStringList { "20 minutes ago" });
    // The log holds one entry, a change of row 0: nothing was inserted, moved or reset.
    QCOMPARE(log.lines, QStringList { "change 0" });
    // The third argument of dataChanged lists the roles that changed. Naming only the time lets a
    // view leave the rest of the row as it is.
    QCOMPARE(changed.first().at(2).value<QList<int>>(),
        QList<int> { list.chats()->roleNames().key("time") });
}

QTEST_GUILESS_MAIN(TestChatListModel)
#include "tst_chatlistmodel.moc"
