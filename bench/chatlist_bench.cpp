// The Chats tab with 10,000 chats (300 characters with avatars, 50 folders, 30 tags, two messages
// a chat) in the running app: opening it (a new home screen on the Chats tab, to the first frame
// that draws its first row), changing the folder filter, a tag filter, the sort and the grouping
// (to the first frame showing the list's final state), a new message in the oldest chat through
// the messages DAO (the UI thread's work on the query results, and the frame that shows the chat
// on top) and scrolling a screen per frame. A plain Qt program; prints one line per figure. See
// README.md.
#include "../tests/support/onboardedstart.h"
#include "app/appcontext.h"
#include "app/chats/chatlistmodel.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/statement.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"
#include "framewait.h"
#include "ui/loomwellapplication.h"
#include "ui/navigation.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

using namespace FrameWait;

namespace {

const int chatCount = qEnvironmentVariableIsSet("CHATLIST_BENCH_CHATS")
    ? qEnvironmentVariableIntValue("CHATLIST_BENCH_CHATS")
    : 10000;
constexpr int characterCount = 300;
constexpr int folderCount = 50;
constexpr int tagCount = 30;
constexpr int repetitions = 5;
// A change is over when the list has not changed for this long.
constexpr qint64 quietNs = 300'000'000;

// Chats carry 0 to 4 tags, by their id.
int tagCountOf(qint64 chatId)
{
    return int((chatId - 1) * 31 % 5);
}

// One avatar file per character, as cards bring them: 512 square PNGs.
QStringList writeAvatars(const QString& folder)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int shade = 0; shade < 8; ++shade) {
        QImage image(512, 512, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(shade * 45, 120, 200));
        QPainter painter(&image);
        painter.setBrush(QColor::fromHsv(shade * 45 + 20, 200, 120));
        painter.drawEllipse(96, 96, 320, 320);
        painter.end();
        image.save(QDir(folder).filePath(QStringLiteral("seed%1.png").arg(shade)), "PNG");
    }
    for (int i = 0; i < characterCount; ++i) {
        paths << QDir(folder).filePath(QStringLiteral("avatar_%1.png").arg(i));
        QFile::copy(QDir(folder).filePath(QStringLiteral("seed%1.png").arg(i % 8)), paths.last());
    }
    return paths;
}

// The store straight through SQL in one transaction: the app's write paths would take minutes.
void seed(const QString& documents)
{
    const QStringList avatars = writeAvatars(QDir(documents).filePath(QStringLiteral("avatars")));
    AppDatabase database(
        QDir(documents).filePath(QString::fromLatin1(LoomwellApplication::databaseFileName)));
    BlockingWait::wait(database.open());
    auto fill = [&avatars](Connection& c) {
        static const QStringList words { "knight", "sailor", "witch", "detective", "android",
            "bard", "dragon", "healer", "thief", "scholar" };
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Transaction transaction(c);
        Statement character = c.prepare(QStringLiteral(
            "INSERT INTO characters (id, name, description, avatar_path) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < characterCount; ++i) {
            character.bindInt64(1, i + 1)
                .bindText(2, QStringLiteral("%1 %2").arg(words[i % words.size()]).arg(i))
                .bindText(3, QStringLiteral("A character."))
                .bindText(4, avatars[i])
                .execute();
            character.reset();
        }
        Statement folder = c.prepare(
            QStringLiteral("INSERT INTO chat_folders (id, name, sort_index) VALUES (?, ?, ?)"));
        for (int i = 0; i < folderCount; ++i) {
            folder.bindInt64(1, i + 1)
                .bindText(2, QStringLiteral("Folder %1").arg(i + 1))
                .bindInt64(3, i)
                .execute();
            folder.reset();
        }
        Statement tag = c.prepare(QStringLiteral(
            "INSERT INTO chat_tags (id, name, color, sort_index) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < tagCount; ++i) {
            tag.bindInt64(1, i + 1)
                .bindText(2, QStringLiteral("tag %1").arg(i + 1))
                .bindInt64(
                    3, qint64(0xFF000000u | quint32(QColor::fromHsv(i * 12, 160, 200).rgb())))
                .bindInt64(4, i)
                .execute();
            tag.reset();
        }
        Statement chat = c.prepare(
            QStringLiteral("INSERT INTO chats (id, character_id, folder_id, title, created_at, "
                           "updated_at, last_message_at, message_count) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, 2)"));
        Statement assignment = c.prepare(
            QStringLiteral("INSERT INTO chat_tag_assignments (chat_id, tag_id) VALUES (?, ?)"));
        Statement message
            = c.prepare(QStringLiteral("INSERT INTO messages (chat_id, role, content, token_count, "
                                       "sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < chatCount; ++i) {
            const qint64 id = i + 1;
            // Activity in another order than the ids, minutes apart.
            const QDateTime last = now.addSecs(-180LL * ((i * 7919LL) % chatCount));
            const QString lastText = Timestamp::encode(last);
            chat.bindInt64(1, id).bindInt64(2, (i * 7) % characterCount + 1);
            if (i % 5 == 0)
                chat.bindNull(3);
            else
                chat.bindInt64(3, (i * 13) % folderCount + 1);
            chat.bindText(4, QStringLiteral("The %1's tale %2").arg(words[(i / 3) % 10]).arg(i))
                .bindText(5, Timestamp::encode(last.addDays(-30)))
                .bindText(6, lastText)
                .bindText(7, lastText)
                .execute();
            chat.reset();
            // All different.
            for (int k = 0; k < tagCountOf(id); ++k) {
                assignment.bindInt64(1, id).bindInt64(2, (i + k * 7) % tagCount + 1).execute();
                assignment.reset();
            }
            message.bindInt64(1, id)
                .bindText(2, QStringLiteral("user"))
                .bindText(3, QStringLiteral("*I open the door.* Where were we, %1?").arg(i))
                .bindInt64(4, 12)
                .bindInt64(5, 0)
                .bindText(6, Timestamp::encode(last.addSecs(-60)))
                .execute();
            message.reset();
            message.bindInt64(1, id)
                .bindText(2, QStringLiteral("assistant"))
                .bindText(3,
                    QStringLiteral("  *She looks up from the map.*\n\n\"The %1 road, where the "
                                   "lanterns end.\" She taps a mark.  %2")
                        .arg(words[i % 10], QStringLiteral("The night goes on. ").repeated(12)))
                .bindInt64(4, 90)
                .bindInt64(5, 1)
                .bindText(6, lastText)
                .execute();
            message.reset();
        }
        transaction.commit();
    };
    BlockingWait::wait(database.run(fill));
    database.close();
}

// How long the UI thread spends on each result the database worker hands back (a watched
// query's new value and everything that follows it on that thread), and whether the chat list
// changed meanwhile.
struct WorkLog {
    QObject* database = nullptr;
    bool listChanged = false;
    QList<double> listWork; // results that changed the chat list, ms each
    double otherWork = 0; // all other results together, ms
    const QElapsedTimer* since = nullptr; // with `start`, the change being timed
    qint64 start = 0;
};

// CHATLIST_BENCH_TRACE=1 prints every result of every change timed.
const bool trace = qEnvironmentVariableIsSet("CHATLIST_BENCH_TRACE");

WorkLog workLog;

class BenchApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!workLog.database || receiver != workLog.database)
            return QGuiApplication::notify(receiver, event);
        workLog.listChanged = false;
        QElapsedTimer clock;
        clock.start();
        const bool handled = QGuiApplication::notify(receiver, event);
        const double ms = clock.nsecsElapsed() / 1e6;
        if (trace && workLog.since)
            std::printf("  result at %.1f ms: %.2f ms on the UI thread%s\n",
                (workLog.since->nsecsElapsed() - workLog.start) / 1e6 - ms, ms,
                workLog.listChanged ? ", the list changed" : "");
        if (workLog.listChanged)
            workLog.listWork << ms;
        else
            workLog.otherWork += ms;
        return handled;
    }
};

// When the chat list's latest change reached the screen: the swap of the first frame
// synchronised after it. Frames are followed on the render thread, where they happen.
class ShownProbe : public QObject {
public:
    ShownProbe(QQuickWindow* window, QAbstractItemModel* model, const QElapsedTimer& clock)
        : m_clock(clock)
    {
        const auto changed = [this] {
            workLog.listChanged = true;
            m_lastChangeAt = m_clock.nsecsElapsed();
            ++m_changes;
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this] { m_synced = m_changes.load(); }, Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                if (m_shown.load() == m_synced.load())
                    return;
                m_shownAt = m_clock.nsecsElapsed();
                m_shown = m_synced.load();
            },
            Qt::DirectConnection);
    }

    int changes() const { return m_changes; }
    // The list has changed since `before` and not again for the quiet time.
    bool quiet(int before) const
    {
        return m_changes != before && m_clock.nsecsElapsed() - m_lastChangeAt > quietNs;
    }
    bool lastChangeShown() const { return m_shown.load() == m_changes; }
    qint64 shownAt() const { return m_shownAt; }

private:
    const QElapsedTimer& m_clock;
    qint64 m_lastChangeAt = 0;
    std::atomic<int> m_changes = 0;
    std::atomic<int> m_synced = 0;
    std::atomic<int> m_shown = 0;
    std::atomic<qint64> m_shownAt = 0;
};

// Runs the event loop until the list has changed since `before` and stayed so for the quiet time,
// its last change on screen; at most 10 seconds. No frame is asked for: the window draws the ones
// the change asks for, as it would for a user, and the benchmark's own frames would take the
// cores the database worker and the UI thread need. A last change that asked for no frame (rows
// out of sight) gets one asked for, so it counts as shown late rather than never. False when it
// timed out.
bool waitSettled(QQuickWindow* window, const ShownProbe& probe, int before)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    bool asked = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (probe.quiet(before) && probe.lastChangeShown()) {
            loop.quit();
        } else if (probe.quiet(before) && !asked) {
            if (trace)
                std::printf("  the last change drew no frame of its own\n");
            window->update();
            asked = true;
        } else if (waited.elapsed() > 10000) {
            loop.quit();
        }
    });
    poll.start(5);
    loop.exec();
    return probe.quiet(before) && probe.lastChangeShown();
}

void findAll(QQuickItem* root, const QString& name, QList<QQuickItem*>& found)
{
    if (root->objectName() == name)
        found << root;
    for (QQuickItem* child : root->childItems())
        findAll(child, name, found);
}

// The chat id of a row of the list.
qint64 chatIdAt(const QAbstractItemModel* model, int row)
{
    const int role = model->roleNames().key("chatId", -1);
    return model->index(row, 0).data(role).toLongLong();
}

// The list holds every chat and draws the row of the first, with its tags when asked.
bool firstRowShown(QQuickItem* list, bool withTags = false)
{
    if (!list || list->property("count").toInt() != chatCount)
        return false;
    auto* model = list->property("model").value<QAbstractItemModel*>();
    auto* rows = list->property("contentItem").value<QQuickItem*>();
    if (!model || !rows)
        return false;
    const qint64 chat = chatIdAt(model, 0);
    const int tagsRole = model->roleNames().key("tags", -1);
    if (withTags && model->index(0, 0).data(tagsRole).toList().size() != tagCountOf(chat))
        return false;
    const QString first = QStringLiteral("chat_%1").arg(chat);
    for (QQuickItem* row : rows->childItems()) {
        if (row->objectName() == first && row->isVisible())
            return true;
    }
    return false;
}

double maximum(const QList<double>& values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

double sum(const QList<double>& values)
{
    return std::accumulate(values.cbegin(), values.cend(), 0.0);
}

struct Timed {
    QList<double> shown; // call to the frame showing the settled list, ms
    QList<double> work; // the chat list's UI-thread work on the results, ms per change
    QList<double> longest; // the longest single result's work, ms per change
};

void report(const char* what, const Timed& timed)
{
    std::printf("%s: to the settled list shown median %.1f ms, max %.1f ms; UI-thread work on "
                "the results median %.1f ms, max %.1f ms (longest single result %.1f ms)\n",
        what, median(timed.shown), maximum(timed.shown), median(timed.work), maximum(timed.work),
        maximum(timed.longest));
}

} // namespace

int main(int argc, char* argv[])
{
    BenchApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QTemporaryDir home;
    QElapsedTimer seeding;
    seeding.start();
    seed(home.path());
    std::printf("%d chats, %d characters, %d folders, %d tags stored in %lld ms\n", chatCount,
        characterCount, folderCount, tagCount, seeding.elapsed());

    // A returning user: the app opens on home, not on the first-run guide.
    OnboardedStart::markCompleted(home.path());
    LoomwellApplication loomwell(home.path());
    loomwell.navigation().setHomeTabIndex(Navigation::chatListTab);
    if (!loomwell.start())
        return 1;
    workLog.database = &loomwell.context().database();
    QQuickWindow* window = loomwell.window();
    window->requestActivate();
    QPointer<QQuickItem> list;
    runUntilFrame(window, [&] {
        list = findItem(window->contentItem(), QStringLiteral("chatList"));
        return firstRowShown(list);
    });
    if (!firstRowShown(list)) {
        std::printf("the chat list never showed its %d chats\n", chatCount);
        return 1;
    }
    pause(500);

    // Opening: a new home screen on the Chats tab, to the first frame drawing the first row, and
    // to the one drawing it with its tags.
    QList<double> opens;
    QList<double> opensWithTags;
    for (int run = 0; run < repetitions; ++run) {
        const QPointer<QQuickItem> previous = list;
        QElapsedTimer clock;
        clock.start();
        workLog.since = &clock;
        workLog.start = 0;
        if (trace)
            std::printf("open:\n");
        loomwell.navigation().replace(QStringLiteral("/"));
        if (trace)
            std::printf("  the new home screen made in %.1f ms\n", clock.nsecsElapsed() / 1e6);
        QPointer<QQuickItem> opened;
        double shownAt = -1;
        double tagsShownAt = -1;
        runUntilFrame(window, [&] {
            // Looked for until found only, so that the checks cost the frames next to nothing.
            QList<QQuickItem*> lists;
            if (!opened)
                findAll(window->contentItem(), QStringLiteral("chatList"), lists);
            for (QQuickItem* candidate : std::as_const(lists)) {
                if (candidate == previous)
                    continue;
                opened = candidate;
                // Which results are the list's, for the trace.
                QObject::connect(opened->property("model").value<QAbstractItemModel*>(),
                    &QAbstractItemModel::modelReset, opened, [] { workLog.listChanged = true; });
                QObject::connect(opened->property("model").value<QAbstractItemModel*>(),
                    &QAbstractItemModel::rowsInserted, opened, [] { workLog.listChanged = true; });
                QObject::connect(opened->property("model").value<QAbstractItemModel*>(),
                    &QAbstractItemModel::dataChanged, opened, [] { workLog.listChanged = true; });
            }
            if (shownAt < 0 && firstRowShown(opened))
                shownAt = clock.nsecsElapsed() / 1e6;
            if (shownAt >= 0 && firstRowShown(opened, true))
                tagsShownAt = clock.nsecsElapsed() / 1e6;
            return tagsShownAt >= 0;
        });
        list = opened;
        std::printf("open run %d: first row %.1f ms, with its tags %.1f ms\n", run + 1, shownAt,
            tagsShownAt);
        opens << shownAt;
        opensWithTags << tagsShownAt;
        pause(800);
        workLog.since = nullptr;
    }

    // The Chats tab alone, made as the home screen's loader makes it, over the window: the same
    // to the first row drawn without the gallery and settings tabs beside it.
    QList<double> tabOpens;
    QQuickItem* homeTab = list;
    while (homeTab && homeTab->objectName() != QLatin1String("chatsScreen"))
        homeTab = homeTab->parentItem();
    if (!homeTab) {
        std::printf("the Chats tab was not found\n");
        return 1;
    }
    QQmlComponent tabComponent(qmlEngine(homeTab), qmlContext(homeTab)->baseUrl());
    for (int run = 0; run < repetitions; ++run) {
        QElapsedTimer clock;
        clock.start();
        workLog.since = &clock;
        workLog.start = 0;
        if (trace)
            std::printf("Chats tab:\n");
        std::unique_ptr<QObject> made(tabComponent.create());
        auto* tab = qobject_cast<QQuickItem*>(made.get());
        if (!tab) {
            std::printf(
                "the Chats tab could not be made: %s\n", qPrintable(tabComponent.errorString()));
            return 1;
        }
        tab->setParentItem(window->contentItem());
        tab->setSize(window->contentItem()->size());
        tab->setZ(1000);
        tab->setProperty("active", true);
        if (trace)
            std::printf("  made in %.1f ms\n", clock.nsecsElapsed() / 1e6);
        // Shown once the screen has its first answer.
        QPointer<QQuickItem> tabList;
        double shownAt = -1;
        runUntilFrame(window, [&] {
            if (!tabList)
                tabList = findItem(tab, QStringLiteral("chatList"));
            if (firstRowShown(tabList, true))
                shownAt = clock.nsecsElapsed() / 1e6;
            return shownAt >= 0;
        });
        std::printf("Chats tab alone run %d: %.1f ms\n", run + 1, shownAt);
        tabOpens << shownAt;
        made.reset();
        pause(500);
        workLog.since = nullptr;
    }

    ChatListModel* chats = nullptr;
    for (QQuickItem* candidate = list; candidate && !chats; candidate = candidate->parentItem()) {
        if (candidate->objectName() == QLatin1String("chatsScreen"))
            chats
                = qobject_cast<ChatListModel*>(candidate->property("viewModel").value<QObject*>());
    }
    if (!chats) {
        std::printf("the chat list's model was not found\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    ShownProbe probe(window, chats->chats(), clock);

    // One change: from the call to the first frame showing the list as it ends up.
    const auto measure = [&](Timed& timed, const std::function<void()>& change) {
        if (trace)
            std::printf("change:\n");
        const int before = probe.changes();
        workLog.listWork.clear();
        const qint64 start = clock.nsecsElapsed();
        workLog.since = &clock;
        workLog.start = start;
        // A change the model makes at once, without the database, is work of the call itself.
        workLog.listChanged = false;
        change();
        if (workLog.listChanged)
            workLog.listWork << (clock.nsecsElapsed() - start) / 1e6;
        const bool settled = waitSettled(window, probe, before);
        timed.shown << (settled ? (probe.shownAt() - start) / 1e6 : -1);
        if (trace)
            std::printf("  shown at %.1f ms\n", timed.shown.last());
        timed.work << sum(workLog.listWork);
        timed.longest << maximum(workLog.listWork);
    };

    Timed toFolder, toAll, tagOn, tagOff, sorts, grouping;
    for (int run = 0; run < repetitions; ++run) {
        const int folder = 1 + run * 7;
        measure(toFolder, [&] { chats->setFolderFilter(QStringLiteral("folder:%1").arg(folder)); });
        measure(toAll, [&] { chats->setFolderFilter(QStringLiteral("all")); });
        const qint64 tag = 1 + run * 5;
        measure(tagOn, [&] { chats->toggleTagFilter(tag); });
        measure(tagOff, [&] { chats->toggleTagFilter(tag); });
        for (const ChatSortMode mode : { ChatSortMode::titleAsc, ChatSortMode::lastMessage })
            measure(sorts, [&] { chats->setSortMode(int(mode)); });
        measure(grouping, [&] { chats->toggleGroupByFolder(); });
        measure(grouping, [&] { chats->toggleGroupByFolder(); });
    }

    // A new message in the chat at the bottom of the list, stored as the chat screen stores a
    // message: it moves to the top.
    Timed messages;
    QList<double> otherWork;
    MessagesDao& dao = loomwell.context().messagesDao();
    for (int run = 0; run < repetitions; ++run) {
        QAbstractItemModel* rows = chats->chats();
        const qint64 chat = chatIdAt(rows, rows->rowCount() - 1);
        const qint64 order = BlockingWait::wait(dao.getNextSortOrder(chat));
        pause(300);
        workLog.otherWork = 0;
        std::optional<QCoro::Task<qint64>> stored;
        measure(messages, [&] {
            const db::MessagesCompanion message = db::MessagesCompanion::insert(chat,
                QStringLiteral("user"), QStringLiteral("A new line, run %1.").arg(run), order);
            stored.emplace(dao.insertMessage(message));
        });
        otherWork << workLog.otherWork;
        if (chatIdAt(rows, 0) != chat) {
            std::printf("the chat with the new message is not on top\n");
            return 1;
        }
    }

    // Scrolling a screen's height per frame through the list.
    QList<double> intervals;
    QElapsedTimer between;
    const qreal step = list->height();
    for (int frame = 0; frame < 120; ++frame) {
        list->setProperty("contentY", list->property("contentY").toReal() + step);
        between.restart();
        runUntilFrame(window, [] { return true; });
        intervals << between.nsecsElapsed() / 1e6;
    }

    std::printf("open to the first row drawn: median %.1f ms, max %.1f ms; with its tags median "
                "%.1f ms, max %.1f ms\n",
        median(opens), maximum(opens), median(opensWithTags), maximum(opensWithTags));
    std::printf("the Chats tab alone to its first row drawn with its tags: median %.1f ms, max "
                "%.1f ms\n",
        median(tabOpens), maximum(tabOpens));
    report("folder filter, all to one folder", toFolder);
    report("folder filter, back to all", toAll);
    report("tag filter on", tagOn);
    report("tag filter off", tagOff);
    report("sort mode (title A-Z and back)", sorts);
    report("grouping by folder on or off", grouping);
    report("new message in the bottom chat", messages);
    std::printf("new message: UI-thread work on the other results median %.1f ms, max %.1f ms\n",
        median(otherWork), maximum(otherWork));
    std::sort(intervals.begin(), intervals.end());
    std::printf("scrolling a screen per frame: frame median %.1f ms, 95th percentile %.1f ms\n",
        median(intervals), intervals[intervals.size() * 95 / 100]);
    return 0;
}
