// Selection mode and the bulk actions over a real database: the selection's rules, leaving the
// chat list, the tag picker's three states and the writes of the tag, move and delete actions.
#include "../../domain/enginefixture.h"
#include "app/chats/chatlistmodel.h"
#include "app/chats/chatmovemodel.h"
#include "app/chats/chatselectionactions.h"
#include "app/chats/chatselectionclearingobserver.h"
#include "app/chats/chatselectionnotifier.h"
#include "app/chats/chattagpickermodel.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/chattagsrepository.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using State = ChatTagPickerModel::TagState;

// The typed list keeps the order it was given, so a QCOMPARE on the result checks the order of the
// selected ids as well as their presence.
QList<qint64> ids(const QVariantList& list)
{
    QList<qint64> out;
    for (const QVariant& id : list)
        out.append(id.toLongLong());
    return out;
}

// The way back from ids(): the picker, the selection and the move dialog take their chats as a
// QVariantList.
QVariantList variants(const QList<qint64>& list)
{
    QVariantList out;
    for (const qint64 id : list)
        out.append(id);
    return out;
}

// A bare tag for the pure state calculations, which need no database. Its name is just the id as
// text, so tag(2) is called "2".
ChatTag tag(qint64 id)
{
    return ChatTag({ .id = id, .name = QString::number(id) });
}

// Reads through a fresh watch instead of the picker under test, so the result is what was really
// stored for the chat.
QList<qint64> tagIdsOf(EngineStore& store, qint64 chatId)
{
    auto watch = store.app().chatTagsRepository().watchTagsForChat(chatId);
    QSignalSpy changed(watch.get(), &LiveQueryBase::changed);
    // The first result comes through the event loop. If none arrives in five seconds the answer is
    // { -1 }, which cannot be confused with an empty list, the valid answer for a chat without
    // tags.
    if (!changed.wait(5000))
        return { -1 };
    QList<qint64> tagIds;
    for (const ChatTag& t : watch->value())
        tagIds.append(t.id());
    // Sorting frees the comparisons from the order the repository uses. The expected lists must
    // therefore be in ascending id order.
    std::sort(tagIds.begin(), tagIds.end());
    return tagIds;
}

// The picker's row states by tag id.
QHash<qint64, int> statesOf(const ChatTagPickerModel& picker)
{
    // Asking this hash with value() for a tag that has no row gives 0, which can look like a real
    // state. Use contains() when the question is whether the row exists at all.
    QHash<qint64, int> states;
    for (const QVariant& row : picker.rows())
        states.insert(row.toMap().value("tagId").toLongLong(), row.toMap().value("state").toInt());
    return states;
}

} // namespace

// The slots share no state: each one builds its own notifier or its own EngineStore, so they can
// run alone or in any order. The first four need no database; the last three write to one and wait
// for the models to catch up.
class TestChatSelection : public QObject {
    Q_OBJECT

private slots:
    void selectionRules();
    void leavingTheListEndsSelection_data();
    void leavingTheListEndsSelection();
    void bulkTagCycle();
    void bulkInitialStatesAndDiff();
    void singlePickerWritesOnlyChanges();
    void bulkPickerSavesTheDifference();
    void moveDeleteAndTheListKeepingSelectionValid();
};

void TestChatSelection::selectionRules()
{
    ChatSelectionNotifier selection;
    selection.toggle(4); // outside selection mode: nothing
    QVERIFY(!selection.selecting());

    selection.enter(2);
    QCOMPARE(ids(selection.selectedIdList()), QList<qint64> { 2 });
    selection.toggle(2); // the last tick goes, the mode stays
    QVERIFY(selection.selecting());
    QCOMPARE(selection.count(), 0);

    selection.toggle(2);
    // Inverting works against the ids passed in: 2 is ticked and goes, 1 and 3 are not and come
    // in, which leaves { 1, 3 }.
    selection.invert({ 1, 2, 3 });
    QCOMPARE(ids(selection.selectedIdList()), (QList<qint64> { 1, 3 }));
    QCOMPARE(selection.describe(),
        QStringLiteral("ChatSelectionState(isSelectionMode: true, selectedIds: {1, 3})"));

    selection.selectAll({ 1, 2, 3, 4 });
    // Keeps what is both ticked and listed. From { 1, 2, 3, 4 } that is { 2, 4 }; 9 is listed but
    // was not ticked, and must not become selected by this call.
    selection.retainListed({ 2, 4, 9 }); // 1 and 3 were deleted or filtered away
    QCOMPARE(ids(selection.selectedIdList()), (QList<qint64> { 2, 4 }));
    QVERIFY(selection.selecting());

    // Unlike unticking the last chat, exit() ends the mode and drops the ids together.
    selection.exit();
    QVERIFY(!selection.selecting());
    QCOMPARE(selection.count(), 0);
    QVERIFY(ChatSelectionFlag::isRaised());
}

void TestChatSelection::leavingTheListEndsSelection_data()
{
    QTest::addColumn<QString>("route"); // empty: the home screen moved to another tab
    // Says whether the selection should outlive the step away from the list. The three kept routes
    // are pages opened on top of the chat list; settings and another tab end the mode.
    QTest::addColumn<bool>("kept");
    QTest::newRow("chat") << QStringLiteral("chat") << true;
    QTest::newRow("folder manager") << QStringLiteral("folderManage") << true;
    QTest::newRow("tag manager") << QStringLiteral("tagManage") << true;
    QTest::newRow("settings") << QStringLiteral("settings") << false;
    QTest::newRow("gallery tab") << QString() << false;
}

void TestChatSelection::leavingTheListEndsSelection()
{
    QFETCH(QString, route);
    QFETCH(bool, kept);
    ChatSelectionNotifier selection;
    // The observer knows the selection just through these two callbacks, one to ask whether the
    // mode is on and one to end it. Both capture the notifier by reference, so it is declared
    // first and outlives the observer.
    const ChatSelectionClearingObserver observer(
        { [&] { return selection.selecting(); }, [&] { selection.exit(); } });
    selection.enter(7);
    // A tab change pushes no route, so the row with the empty route goes through the observer's
    // other entry point.
    if (route.isEmpty())
        observer.didLeaveChatList();
    else
        observer.didPush(route);
    QCOMPARE(selection.selecting(), kept);
    // Checks the ids as well as the mode: the one chat entered above is either still ticked or
    // gone with the mode.
    QCOMPARE(selection.count(), kept ? 1 : 0);
}

void TestChatSelection::bulkTagCycle()
{
    // A tag that started mixed: checked, unchecked, back to mixed (untouched).
    State state = State::Mixed;
    // Each tap feeds the previous result back in, while the second argument stays the state the
    // tag had when the picker opened. That second argument decides whether Mixed is part of the
    // cycle.
    QList<State> seen;
    for (int tap = 0; tap < 3; ++tap)
        seen << (state = ChatTagPickerModel::nextBulkState(state, State::Mixed));
    QCOMPARE(seen, (QList<State> { State::AllChecked, State::NoneChecked, State::Mixed }));
    // One that did not start mixed never becomes mixed.
    QCOMPARE(ChatTagPickerModel::nextBulkState(State::NoneChecked, State::AllChecked),
        State::AllChecked);
    QCOMPARE(ChatTagPickerModel::nextBulkState(State::AllChecked, State::NoneChecked),
        State::NoneChecked);
}

void TestChatSelection::bulkInitialStatesAndDiff()
{
    // Three chats: tag 1 on all, tag 2 on two, tag 3 on one; tag 4 on none.
    const ChatTagPickerModel::States initial = ChatTagPickerModel::initialStates(
        { { 10, { tag(1), tag(2), tag(3) } }, { 11, { tag(1), tag(2) } }, { 12, { tag(1) } } }, 3);
    // The last argument above is the number of chats selected, and a tag's count is measured
    // against it: tag 1 has 3 of 3 and is AllChecked, tag 2 has 2 of 3 and tag 3 has 1 of 3, so
    // both are Mixed. A tag found on no chat gets no entry.
    QCOMPARE(initial.value(1), State::AllChecked);
    QCOMPARE(initial.value(2), State::Mixed);
    QCOMPARE(initial.value(3), State::Mixed);
    QVERIFY(!initial.contains(4));

    ChatTagPickerModel::States current = initial;
    current[1] = State::NoneChecked; // removed from all
    current[2] = State::AllChecked; // added to all
    current[4] = State::AllChecked; // a tag nobody had
    current[5] = State::NoneChecked; // a new tag left unticked: nothing
    // The diff compares end states, not taps. Tag 2 went from Mixed to AllChecked and tag 4 from
    // no entry to AllChecked, so both are added; tag 1 went from AllChecked to NoneChecked and is
    // removed. Tag 3 is still Mixed and appears in neither list, which leaves each chat as it was
    // for that tag.
    const auto [added, removed] = ChatTagPickerModel::diff(initial, current);
    QCOMPARE(added, (QList<qint64> { 2, 4 }));
    QCOMPARE(removed, QList<qint64> { 1 });
    QVERIFY(ChatTagPickerModel::diff(initial, initial).first.isEmpty());
}

void TestChatSelection::singlePickerWritesOnlyChanges()
{
    EngineStore store;
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const qint64 chat = store.addChat(mira);
    ChatTagsRepository& tags = store.app().chatTagsRepository();
    const qint64 quest = BlockingWait::wait(tags.createTag(0xFFE57373, QStringLiteral("Quest")));
    const qint64 slow = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("Slow")));
    // The chat starts with one of the two tags, so the picker has a ticked and an unticked row to
    // show.
    BlockingWait::wait(tags.updateTagsForChat(chat, { quest }, {}));

    ChatTagPickerModel picker(&store.app());
    QSignalSpy finished(&picker, &ChatTagPickerModel::finished);
    // The second argument picks the mode: false edits one chat, true edits several and brings in
    // the mixed state and the chat count in the title.
    picker.openFor({ chat }, false);
    QCOMPARE(picker.title(), QStringLiteral("Edit tags"));
    // The tags are read asynchronously, so the row states mean something just after the phase has
    // become Ready.
    QTRY_COMPARE(picker.phase(), ChatTagPickerModel::Ready);
    QCOMPARE(statesOf(picker).value(quest), int(State::AllChecked));
    QCOMPARE(statesOf(picker).value(slow), int(State::NoneChecked));

    // Unchanged: closes without writing.
    picker.save();
    // No waiting here: with nothing to write, finished comes from inside save() itself, and its
    // false argument says that nothing changed.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);

    // Ticks survive a change of the stored tags meanwhile; saving writes the difference.
    picker.toggle(quest);
    picker.toggle(slow);
    const qint64 later = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("Later")));
    // The new tag has to reach the open picker as a row first. This proves that the rows were
    // rebuilt after the ticks were made, so the check on the next line really tests that the ticks
    // survive.
    QTRY_VERIFY(statesOf(picker).contains(later));
    QCOMPARE(statesOf(picker).value(slow), int(State::AllChecked));
    picker.addCreatedTag(later); // made with "New tag": ticked for one chat
    picker.save();
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    // Quest was unticked and is gone, while the other two were added. Slow was created before
    // Later and has the smaller id, which gives the ascending order tagIdsOf() returns.
    QCOMPARE(tagIdsOf(store, chat), (QList<qint64> { slow, later }));
}

void TestChatSelection::bulkPickerSavesTheDifference()
{
    EngineStore store;
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const QList<qint64> chats { store.addChat(mira), store.addChat(mira), store.addChat(mira) };
    ChatTagsRepository& tags = store.app().chatTagsRepository();
    const qint64 quest = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("Quest")));
    const qint64 lore = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("Lore")));
    // Quest ends up on two of the three chats and Lore on one, so both rows open as Mixed and the
    // taps below start from there.
    BlockingWait::wait(tags.updateTagsForChat(chats[0], { quest, lore }, {}));
    BlockingWait::wait(tags.updateTagsForChat(chats[1], { quest }, {}));

    ChatTagPickerModel picker(&store.app());
    QSignalSpy finished(&picker, &ChatTagPickerModel::finished);
    picker.openFor(variants(chats), true);
    QCOMPARE(picker.title(), QStringLiteral("Edit tags (3 chats)"));
    QTRY_COMPARE(picker.phase(), ChatTagPickerModel::Ready);
    QCOMPARE(statesOf(picker).value(quest), int(State::Mixed));
    QCOMPARE(statesOf(picker).value(lore), int(State::Mixed));

    picker.toggle(quest); // checked: added to all three
    picker.toggle(lore); // checked
    picker.toggle(lore); // unchecked: removed from all
    const qint64 fresh = BlockingWait::wait(tags.createTag(std::nullopt, QStringLiteral("New")));
    picker.addCreatedTag(fresh); // left unticked: nothing changes for it
    picker.save();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // Every chat must end the same whatever it had before: the first loses Lore, the second is
    // unchanged and the third gains Quest.
    for (const qint64 chat : chats)
        QCOMPARE(tagIdsOf(store, chat), QList<qint64> { quest });
}

void TestChatSelection::moveDeleteAndTheListKeepingSelectionValid()
{
    EngineStore store;
    const qint64 mira = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Mira") }));
    const QList<qint64> chats { store.addChat(mira), store.addChat(mira), store.addChat(mira) };
    const qint64 folder = BlockingWait::wait(
        store.app().chatFoldersRepository().createFolder(QStringLiteral("Quests")));
    ChatListModel list(&store.app());
    QTRY_COMPARE(list.listedChatIds().size(), 3);
    // This is the app's own selection, not a local one as in the tests above. The actions and the
    // list model are built on the same app, which is how they can change it.
    ChatSelectionNotifier& selection = store.app().chatSelection();
    selection.selectAll(variants({ chats[0], chats[1] }));

    // Moving: the dialog starts unfiled when the chats share no folder, on the shared one after.
    QCOMPARE(list.sharedFolderOf(selection.selectedIdList()), 0);
    ChatMoveModel move(&store.app());
    QSignalSpy moved(&move, &ChatMoveModel::finished);
    move.openFor(selection.selectedIdList(), 0);
    // The folders are loaded asynchronously, so the target is chosen after they have arrived.
    QTRY_VERIFY(move.foldersLoaded());
    QCOMPARE(move.folders().size(), 1);
    move.setTarget(folder);
    move.move();
    QTRY_COMPARE(moved.size(), 1);
    // The signal carries the number of chats moved, here the two selected out of three.
    QCOMPARE(moved.at(0).at(0).toInt(), 2);
    // The list learns of the move by reading again, so its answer is waited for. Both selected
    // chats now share the folder, and the 0 from before turns into its id.
    QTRY_COMPARE(list.sharedFolderOf(selection.selectedIdList()), folder);

    ChatSelectionActions actions(&store.app());
    QSignalSpy notices(&actions, &ChatSelectionActions::notice);
    // Reporting is a separate step from moving: it words the notice and ends the selection, both
    // before the call returns.
    actions.reportMoved(2);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Moved 2 chats"));
    QVERIFY(!selection.selecting());

    // A chat deleted elsewhere drops out of the selection; the mode stays.
    selection.selectAll(variants(chats));
    // The delete goes straight to the repository, past the selection and its actions, so the tick
    // can disappear just by following the stored chats.
    BlockingWait::wait(store.app().chatRepository().deleteChat(chats[2]));
    QTRY_COMPARE(ids(selection.selectedIdList()), (QList<qint64> { chats[0], chats[1] }));
    QVERIFY(selection.selecting());

    QCOMPARE(ChatSelectionActions::deleteTitle(1), QStringLiteral("Delete 1 chat?"));
    QCOMPARE(ChatSelectionActions::deleteTitle(2), QStringLiteral("Delete 2 chats?"));
    actions.deleteChats(selection.selectedIdList());
    // The count includes the notice about the move, so the one for the deletion is at index 1.
    QTRY_COMPARE(notices.size(), 2);
    QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("Deleted 2 chats"));
    QVERIFY(!selection.selecting());
    QTRY_VERIFY(list.listedChatIds().isEmpty());
}

QTEST_GUILESS_MAIN(TestChatSelection)
#include "tst_chatselection.moc"
