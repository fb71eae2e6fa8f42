// Opening a chat of 10,000 messages in the running app: the time from asking the navigator for
// the chat screen to the first frame that shows the newest message at the bottom of the list.
// It is a plain Qt program (it needs the window and its frame clock) and prints one line per
// figure. See README.md.
#include "../tests/support/onboardedstart.h"
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/daos/messagesdao.h"
#include "domain/entities/characterentity.h"
#include "domain/repositories/characterrepository.h"
#include "framewait.h"
#include "ui/loomwellapplication.h"
#include "ui/navigation.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

using namespace FrameWait;

namespace {

// CHAT_OPEN_BENCH_MESSAGES sets another length, to tell the chat's share from the screen's.
const int messageCount = qEnvironmentVariableIsSet("CHAT_OPEN_BENCH_MESSAGES")
    ? qEnvironmentVariableIntValue("CHAT_OPEN_BENCH_MESSAGES")
    : 10000;
constexpr int alternativesPerReply = 3;
constexpr int repetitions = 7;
const QString newestMarker = QStringLiteral("Message %1.").arg(messageCount - 1);

// Messages of a few lengths, with the role-play and Markdown a model writes.
QString messageText(int i)
{
    static const QStringList tails {
        QStringLiteral("*She nods.* \"Tomorrow, then.\""),
        QStringLiteral("The lantern swayed over the harbor while the tide whispered across the "
                       "quiet stones, and somewhere a bell counted the hour."),
        QStringLiteral("- the map\n- the lamp\n- **the key**\n\n> Keep the light burning."),
        QStringLiteral("A longer answer. ").repeated(12),
    };
    return QStringLiteral("Message %1. ").arg(i) + tails[i % tails.size()];
}

qint64 buildChat(AppContext& context)
{
    const qint64 character
        = BlockingWait::wait(context.characterRepository().createCharacter(CharacterEntity({
            .name = QStringLiteral("Aria"),
            .description = QStringLiteral("A lighthouse keeper."),
        })));
    QList<db::MessagesCompanion> messages;
    QMap<int, QList<db::MessageAlternativesCompanion>> alternatives;
    for (int i = 0; i < messageCount; ++i) {
        const bool reply = i % 2 == 1;
        messages << db::MessagesCompanion::insert(
            0, reply ? QStringLiteral("assistant") : QStringLiteral("user"), messageText(i), i);
        for (int a = 0; reply && a < alternativesPerReply; ++a)
            alternatives[i] << db::MessageAlternativesCompanion::insert(0, a, messageText(i));
    }
    return BlockingWait::wait(context.messagesDao().batchInsertChatWithMessages(
        db::ChatsCompanion::insert(character), messages, alternatives));
}

// The newest message's row, when it is made and lies inside the list's visible area. Only the
// list's rows are looked at, so that the check costs the frames it watches next to nothing.
bool newestShown(QQuickItem* list)
{
    auto* rows = list->property("contentItem").value<QQuickItem*>();
    if (!rows)
        return false;
    for (QQuickItem* row : rows->childItems()) {
        if (!row->property("content").toString().startsWith(newestMarker))
            continue;
        // A row stands in for its bubble until the list is at its end.
        if (!findItem(row, QStringLiteral("messageBubble")))
            return false;
        const QRectF shown = row->mapRectToItem(list, row->boundingRect());
        return shown.height() > 0 && shown.top() >= 0 && shown.bottom() <= list->height() + 1;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QTemporaryDir home;
    LoomwellApplication loomwell(home.path());
    if (!OnboardedStart::start(loomwell))
        return 1;
    QQuickWindow* window = loomwell.window();
    window->requestActivate();
    runUntilFrame(window, [window] { return window->isExposed(); });

    QElapsedTimer building;
    building.start();
    const qint64 chat = buildChat(loomwell.context());
    std::printf("chat of %d messages stored in %lld ms\n", messageCount, building.elapsed());

    QList<double> times;
    for (int run = 0; run < repetitions; ++run) {
        QElapsedTimer clock;
        double listAt = -1;
        double shownAt = -1;
        QPointer<QQuickItem> list;
        clock.start();
        loomwell.navigation().push(QStringLiteral("/chat/%1").arg(chat));
        // Checked on the GUI thread right after each swap: the frame just shown is the one
        // whose items the check sees, give or take the frame being prepared.
        runUntilFrame(window, [&] {
            if (!list)
                list = findItem(window->contentItem(), QStringLiteral("messageList"));
            if (list && listAt < 0)
                listAt = clock.nsecsElapsed() / 1e6;
            if (list && newestShown(list))
                shownAt = clock.nsecsElapsed() / 1e6;
            return shownAt >= 0;
        });
        if (shownAt < 0) {
            std::printf("run %d: the newest message never showed\n", run + 1);
            return 1;
        }
        std::printf("run %d: list on screen after %.1f ms, newest message after %.1f ms\n", run + 1,
            listAt, shownAt);
        times << shownAt;

        loomwell.navigation().pop();
        runUntilFrame(window, [&] { return !list; });
        pause(500);
    }
    // The first run also pays for compiling the screen's components once.
    std::sort(times.begin() + 1, times.end());
    std::printf("open to newest message shown: first %.1f ms, later runs median %.1f ms, max "
                "%.1f ms\n",
        times.first(), times[1 + (times.size() - 1) / 2], times.last());
    return 0;
}
