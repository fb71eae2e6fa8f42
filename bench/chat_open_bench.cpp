// Opening a chat of 10,000 messages: the time from building the chat screen's message list
// (ChatMessagesModel) to its first page being in the model, and from a write to the list having
// applied it. Both go through AppDatabase's worker thread and the event loop like the app.
//
// The file is built once, in a temporary folder, before the benchmarks run: one chat of 10,000
// messages, every assistant message with three alternatives.
#include "app/chat/chatmessagesmodel.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/statement.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int messageCount = 10000;
constexpr int alternativesPerReply = 3;

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database;
    qint64 chat = 0;
};

QString stampAt(qint64 seconds)
{
    static const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    return Timestamp::encode(base.addSecs(seconds));
}

std::unique_ptr<Store> build()
{
    auto store = std::make_unique<Store>();
    store->database
        = std::make_unique<AppDatabase>(store->dir.filePath(QStringLiteral("loomwell.db")));
    auto body = [](Connection& c) {
        return inTransaction(c, [&c] {
            c.execute(QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                                     "VALUES ('Aria', ?, ?)"),
                { stampAt(0), stampAt(0) });
            const qint64 character = c.lastInsertRowId();
            c.execute(QStringLiteral("INSERT INTO chats (character_id, title, created_at, "
                                     "updated_at) VALUES (?, 'The long one', ?, ?)"),
                { character, stampAt(0), stampAt(0) });
            const qint64 chat = c.lastInsertRowId();
            Statement message = c.prepare(QStringLiteral(
                "INSERT INTO messages (chat_id, role, content, active_alternative_index, "
                "token_count, sort_order, created_at) VALUES (?, ?, ?, 0, ?, ?, ?)"));
            Statement alternative = c.prepare(QStringLiteral(
                "INSERT INTO message_alternatives (message_id, alternative_index, content, "
                "token_count, created_at) VALUES (?, ?, ?, ?, ?)"));
            const QString text = QStringLiteral(
                "*leans closer* The lantern swayed over the harbor while the tide whispered "
                "across the quiet stones. \"Tomorrow, then?\" she asked, smiling.");
            for (int i = 0; i < messageCount; ++i) {
                const bool reply = i % 2 == 1;
                message.reset();
                message.bindAll(
                    { chat, reply ? QStringLiteral("assistant") : QStringLiteral("user"), text, 40,
                        i, stampAt(i * 30) });
                message.execute();
                const qint64 id = c.lastInsertRowId();
                for (int a = 0; reply && a < alternativesPerReply; ++a) {
                    alternative.reset();
                    alternative.bindAll({ id, a, text, 40, stampAt(i * 30) });
                    alternative.execute();
                }
            }
            return chat;
        });
    };
    store->chat = BlockingWait::wait(store->database->run(body));
    return store;
}

std::unique_ptr<Store>& storeHolder()
{
    static std::unique_ptr<Store> store = build();
    return store;
}

// Runs `step`, then the event loop until the model has applied the read that follows it.
template <typename Step> void awaitRefresh(ChatMessagesModel& model, Step step)
{
    QEventLoop loop;
    bool refreshed = false;
    const auto connection
        = QObject::connect(&model, &ChatMessagesModel::refreshed, &loop, [&refreshed, &loop] {
              refreshed = true;
              loop.quit();
          });
    step();
    if (!refreshed)
        loop.exec();
    QObject::disconnect(connection);
}

void awaitRefresh(ChatMessagesModel& model)
{
    awaitRefresh(model, [] {});
}

// From constructing the list to its first page (50 messages) in the model.
void OpenChat(benchmark::State& state)
{
    Store& store = *storeHolder();
    for (auto _ : state) {
        ChatMessagesModel model(*store.database, store.chat);
        awaitRefresh(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(OpenChat)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with every message loaded, as a list without paging would have to.
void OpenChatWhole(benchmark::State& state)
{
    Store& store = *storeHolder();
    for (auto _ : state) {
        ChatMessagesModel model(*store.database, store.chat, messageCount);
        awaitRefresh(model);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(OpenChatWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// An edit of the newest message while the chat is open: the write, then the list re-reading its
// page and applying the change.
void EditWhileOpen(benchmark::State& state)
{
    Store& store = *storeHolder();
    ChatMessagesModel model(*store.database, store.chat);
    awaitRefresh(model);
    const qint64 newest = model.lastMessageId();
    MessagesDao dao(*store.database);
    static int round = 0; // across runs: writing the stored text again changes nothing
    for (auto _ : state) {
        const QString text = QStringLiteral("Edited %1").arg(++round);
        awaitRefresh(model, [&] {
            BlockingWait::wait(
                dao.updateMessageAndActiveAlternative(newest, text, std::nullopt, 3));
        });
    }
}
BENCHMARK(EditWhileOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv); // AppDatabase hands results back through the event loop
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    storeHolder().reset();
    return 0;
}
