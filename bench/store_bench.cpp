// The chat and message store on a large file: appending to, and reading, a chat of 10,000
// messages, and the chat list over 10,000 chats with folders and tags.
//
// The file is built once, in a temporary folder, before the benchmarks run. The bodies of the
// data-access objects run synchronously on a connection of their own, prepared exactly as the
// app's (write-ahead log, synchronous = FULL), so the append figures include the sync of the
// log at every commit. AppendMessageViaWorker goes through AppDatabase's worker thread like
// the app does, to show what the hop adds.
//
// Before the benchmarks, the program prints EXPLAIN QUERY PLAN for every statement each hot
// operation runs; the statements are captured with sqlite3_trace_v2 while the operation runs
// once, so the plans are those of the real queries, not of copies.
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/chatsdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/schemamigrator.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int messagesInBigChat = 10000;
constexpr int otherMessages = 5000; // spread over the other chats
constexpr int chatCount = 10000;
constexpr int folderCount = 30;
constexpr int tagCount = 12;

struct Store {
    QTemporaryDir dir;
    std::unique_ptr<Connection> connection;
    qint64 bigChat = 0;
    qint64 someFolder = 0;
    qint64 firstTag = 0;
    qint64 secondTag = 0;
    qint64 nextSortOrder = 0;
};

QString words(QRandomGenerator& random, int minLength, int maxLength)
{
    static const QStringList vocabulary = QStringLiteral(
        "the lantern harbor tide whispered across quiet stones while she smiled and asked "
        "about tomorrow ship rain *leans closer* \"really?\" yes of course night market spice")
                                              .split(QLatin1Char(' '));
    const int length = minLength + int(random.bounded(maxLength - minLength + 1));
    QString text;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += vocabulary.at(int(random.bounded(qsizetype(vocabulary.size()))));
    }
    return text;
}

QString stampAt(qint64 secondsFromBase)
{
    static const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    return Timestamp::encode(base.addSecs(secondsFromBase));
}

void build(Store& store)
{
    QRandomGenerator random(20251215);
    Connection& c = *store.connection;
    inTransaction(c, [&] {
        QList<qint64> characters;
        for (int i = 0; i < 50; ++i) {
            c.execute(QStringLiteral("INSERT INTO characters (name, created_at, imported_at) "
                                     "VALUES (?, ?, ?)"),
                { QStringLiteral("Character %1").arg(i), stampAt(0), stampAt(0) });
            characters << c.lastInsertRowId();
        }
        QList<qint64> folders;
        for (int i = 0; i < folderCount; ++i) {
            // A third of the folders sit inside another one.
            const QVariant parent = i % 3 == 2 ? QVariant(folders.at(i - 1)) : QVariant();
            c.execute(QStringLiteral("INSERT INTO chat_folders (name, parent_folder_id, "
                                     "created_at, updated_at) VALUES (?, ?, ?, ?)"),
                { QStringLiteral("Folder %1").arg(i), parent, stampAt(0), stampAt(0) });
            folders << c.lastInsertRowId();
        }
        QList<qint64> tags;
        for (int i = 0; i < tagCount; ++i) {
            c.execute(QStringLiteral("INSERT INTO chat_tags (name, created_at, updated_at) "
                                     "VALUES (?, ?, ?)"),
                { QStringLiteral("tag %1").arg(i), stampAt(0), stampAt(0) });
            tags << c.lastInsertRowId();
        }
        store.someFolder = folders.at(4);
        store.firstTag = tags.at(0);
        store.secondTag = tags.at(1);

        Statement chat = c.prepare(QStringLiteral(
            "INSERT INTO chats (character_id, folder_id, title, created_at, updated_at, "
            "last_message_at, message_count) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Statement tag = c.prepare(QStringLiteral(
            "INSERT INTO chat_tag_assignments (chat_id, tag_id, assigned_at) VALUES (?, ?, ?)"));
        const qint64 year = 365 * 24 * 3600;
        for (int i = 0; i < chatCount; ++i) {
            const qint64 created = random.bounded(year);
            const qint64 updated = created + random.bounded(year / 4);
            // One chat in six has no message yet.
            const bool hasMessages = random.bounded(6) != 0;
            chat.reset();
            chat.bindAll({ characters.at(int(random.bounded(characters.size()))),
                random.bounded(10) < 4 ? QVariant()
                                       : QVariant(folders.at(int(random.bounded(folderCount)))),
                words(random, 8, 40), stampAt(created), stampAt(updated),
                hasMessages ? QVariant(stampAt(updated)) : QVariant(),
                hasMessages ? qint64(random.bounded(200)) : qint64(0) });
            chat.execute();
            const qint64 chatId = c.lastInsertRowId();
            QList<qint64> chosen;
            const int tagsOnChat = int(random.bounded(4));
            while (chosen.size() < tagsOnChat) {
                const qint64 t = tags.at(int(random.bounded(tagCount)));
                if (!chosen.contains(t))
                    chosen << t;
            }
            for (const qint64 t : chosen) {
                tag.reset();
                tag.bindAll({ chatId, t, stampAt(created) });
                tag.execute();
            }
        }

        c.execute(QStringLiteral("INSERT INTO chats (character_id, title, created_at, updated_at) "
                                 "VALUES (?, 'The long one', ?, ?)"),
            { characters.first(), stampAt(0), stampAt(0) });
        store.bigChat = c.lastInsertRowId();
        Statement message = c.prepare(QStringLiteral(
            "INSERT INTO messages (chat_id, role, content, active_alternative_index, token_count, "
            "sort_order, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        Statement alternative = c.prepare(QStringLiteral(
            "INSERT INTO message_alternatives (message_id, alternative_index, content, "
            "token_count, created_at) VALUES (?, ?, ?, ?, ?)"));
        qint64 ownMessages = 0;
        // Other chats get messages in between, as when the user switches chats, so the long
        // chat's rows are spread over the table instead of lying side by side.
        const qint64 otherChats = store.bigChat - 1;
        for (int i = 0; i < messagesInBigChat + otherMessages; ++i) {
            const bool own = i % 3 != 2;
            const bool assistant = i % 2 == 0;
            if (!own) {
                message.reset();
                message.bindAll({ 1 + random.bounded(otherChats), QStringLiteral("user"),
                    words(random, 40, 300), 0, 20, i, stampAt(year + i * 40) });
                message.execute();
                continue;
            }
            const int alternatives = assistant ? 1 + int(random.bounded(2)) : 0;
            QStringList texts;
            for (int a = 0; a < qMax(1, alternatives); ++a)
                texts << words(random, assistant ? 200 : 40, assistant ? 900 : 300);
            const int active = alternatives > 0 ? alternatives - 1 : 0;
            message.reset();
            message.bindAll({ store.bigChat,
                assistant ? QStringLiteral("assistant") : QStringLiteral("user"), texts.at(active),
                active, texts.at(active).size() / 4, ownMessages++, stampAt(year + i * 40) });
            message.execute();
            const qint64 messageId = c.lastInsertRowId();
            for (int a = 0; a < alternatives; ++a) {
                alternative.reset();
                alternative.bindAll(
                    { messageId, a, texts.at(a), texts.at(a).size() / 4, stampAt(year + i * 40) });
                alternative.execute();
            }
        }
        store.nextSortOrder = ownMessages;
        c.execute(QStringLiteral("UPDATE chats SET message_count = ?, last_message_at = "
                                 "(SELECT MAX(created_at) FROM messages WHERE chat_id = ?) "
                                 "WHERE id = ?"),
            { ownMessages, store.bigChat, store.bigChat });
    });
}

// LOOMWELL_BENCH_CACHE_KB=N gives the benchmark's connections a page cache of N KiB instead of
// SQLite's default 2 MB, to see how much of a figure is pages read again from the OS.
void applyCacheSize(Connection& c)
{
    const int kib = qEnvironmentVariableIntValue("LOOMWELL_BENCH_CACHE_KB");
    if (kib > 0)
        c.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

// Owned here so main() can remove the file before it returns.
std::unique_ptr<Store>& storeHolder()
{
    static std::unique_ptr<Store> holder;
    return holder;
}

Store& store()
{
    static Store* instance = [] {
        auto* s = (storeHolder() = std::make_unique<Store>()).get();
        // LOOMWELL_BENCH_KEEP=1 leaves the file behind, for a look with the sqlite3 shell.
        if (qEnvironmentVariableIntValue("LOOMWELL_BENCH_KEEP") == 1) {
            s->dir.setAutoRemove(false);
            std::printf(
                "Database: %s\n\n", qPrintable(s->dir.filePath(QStringLiteral("store.db"))));
        }
        s->connection = std::make_unique<Connection>(s->dir.filePath(QStringLiteral("store.db")));
        s->connection->setOpenAction(&SchemaMigrator::prepare);
        s->connection->ensureOpen();
        applyCacheSize(*s->connection);
        build(*s);
        return s;
    }();
    return *instance;
}

db::MessagesCompanion nextMessage(Store& s)
{
    return db::MessagesCompanion::insert(s.bigChat, QStringLiteral("user"),
        QStringLiteral("She steps onto the pier and looks back at the lantern, waiting."),
        s.nextSortOrder++);
}

struct ListCase {
    const char* name;
    ChatFolderFilter folder;
    ChatSortMode mode;
    QList<qint64> tags;
};

QList<ListCase> listCases(const Store& s)
{
    return {
        { "all, lastMessage", ChatFolderFilter::all(), ChatSortMode::lastMessage, {} },
        { "all, updated", ChatFolderFilter::all(), ChatSortMode::updated, {} },
        { "all, titleAsc", ChatFolderFilter::all(), ChatSortMode::titleAsc, {} },
        { "folder, created", ChatFolderFilter::folder(s.someFolder), ChatSortMode::created, {} },
        { "unfiled, lastMessage", ChatFolderFilter::unfiled(), ChatSortMode::lastMessage, {} },
        { "all, lastMessage, 2 tags", ChatFolderFilter::all(), ChatSortMode::lastMessage,
            { s.firstTag, s.secondTag } },
        { "folder, titleDesc, 1 tag", ChatFolderFilter::folder(s.someFolder),
            ChatSortMode::titleDesc, { s.firstTag } },
    };
}

// --- query plans ------------------------------------------------------------------------------

int captureStatement(unsigned type, void* context, void* statement, void*)
{
    if (type != SQLITE_TRACE_STMT)
        return 0;
    auto* captured = static_cast<QStringList*>(context);
    const QString sql
        = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified();
    static const QStringList kinds { "SELECT", "INSERT", "UPDATE", "DELETE" };
    for (const QString& kind : kinds) {
        if (sql.startsWith(kind, Qt::CaseInsensitive) && !captured->contains(sql))
            captured->append(sql);
    }
    return 0;
}

void printPlans(Connection& c, const char* operation, const std::function<void()>& run)
{
    QStringList captured;
    sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &captureStatement, &captured);
    run();
    sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
    std::printf("%s\n", operation);
    for (const QString& sql : captured) {
        std::printf("  %s\n", qPrintable(sql));
        Statement plan = c.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QHash<qint64, int> depth;
        while (plan.step()) {
            const int level = depth.value(plan.int64(1), 0) + 1;
            depth.insert(plan.int64(0), level);
            std::printf("  %*s%s\n", level * 2, "", qPrintable(plan.text(3)));
        }
    }
    std::printf("\n");
}

void printAllPlans()
{
    Store& s = store();
    Connection& c = *s.connection;
    printPlans(c, "insertMessage (one append, with the metadata refresh)",
        [&] { MessagesDao::insertMessage(c, nextMessage(s)); });
    printPlans(c, "getMessagesForChat", [&] { MessagesDao::getMessagesForChat(c, s.bigChat); });
    printPlans(c, "getLatestMessagesForChat",
        [&] { MessagesDao::getLatestMessagesForChat(c, s.bigChat, 100); });
    for (const ListCase& list : listCases(s)) {
        printPlans(c, qPrintable(QStringLiteral("watchWithFilter body: %1").arg(list.name)),
            [&] { ChatsDao::getWithFilter(c, list.folder, list.mode, list.tags); });
    }
    std::fflush(stdout);
}

// --- benchmarks ---------------------------------------------------------------------------------

// Takes the messages an append benchmark added away again, so every benchmark sees the chat
// at 10,000 messages.
void trimBigChat(Store& s)
{
    s.connection->execute(
        QStringLiteral("DELETE FROM messages WHERE chat_id = ? AND sort_order >= ?"),
        { s.bigChat, messagesInBigChat });
    s.nextSortOrder = messagesInBigChat;
}

void AppendMessage(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state)
        benchmark::DoNotOptimize(MessagesDao::insertMessage(*s.connection, nextMessage(s)));
    trimBigChat(s);
}
BENCHMARK(AppendMessage)->Unit(benchmark::kMillisecond);

// The same append without the metadata refresh: the insert and the synced commit alone.
void AppendWithoutRefresh(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        benchmark::DoNotOptimize(inTransaction(*s.connection, [&] {
            return TableWriter::insert(*s.connection, QStringLiteral("messages"), nextMessage(s));
        }));
    }
    trimBigChat(s);
}
BENCHMARK(AppendWithoutRefresh)->Unit(benchmark::kMillisecond);

void AppendMessageViaWorker(benchmark::State& state)
{
    Store& s = store();
    AppDatabase database(s.dir.filePath(QStringLiteral("store.db")));
    MessagesDao dao(database);
    auto configure = [](Connection& c) { applyCacheSize(c); };
    BlockingWait::wait(database.run(configure));
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockingWait::wait(dao.insertMessage(nextMessage(s))));
    database.close();
    trimBigChat(s);
}
BENCHMARK(AppendMessageViaWorker)->Unit(benchmark::kMillisecond);

void LoadAllMessages(benchmark::State& state)
{
    Store& s = store();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<db::Message> messages
            = MessagesDao::getMessagesForChat(*s.connection, s.bigChat);
        rows = messages.size();
        benchmark::DoNotOptimize(messages.constData());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(LoadAllMessages)->Unit(benchmark::kMillisecond);

void LoadLatest100(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        const QList<db::Message> messages
            = MessagesDao::getLatestMessagesForChat(*s.connection, s.bigChat, 100);
        benchmark::DoNotOptimize(messages.constData());
    }
}
BENCHMARK(LoadLatest100)->Unit(benchmark::kMillisecond);

void ChatList(benchmark::State& state)
{
    Store& s = store();
    const ListCase list = listCases(s).at(int(state.range(0)));
    state.SetLabel(list.name);
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<db::Chat> chats
            = ChatsDao::getWithFilter(*s.connection, list.folder, list.mode, list.tags);
        rows = chats.size();
        benchmark::DoNotOptimize(chats.constData());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(ChatList)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Where the chat list's time goes, for the README: the same statement as "all, updated" (the
// fixed text of that sort mode) stepped with every column read as its stored value, without
// turning rows into records; and one time stamp decoded the way the records do it, three per
// chat.
void ChatListStatementOnly(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        Statement statement = s.connection->prepare(
            QStringLiteral("SELECT * FROM chats ORDER BY updated_at DESC, id DESC"));
        qsizetype bytes = 0;
        while (statement.step()) {
            for (int i = 0; i < statement.columnCount(); ++i)
                bytes += statement.value(i).toString().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ChatListStatementOnly)->Unit(benchmark::kMillisecond);

// What the list would cost with two changes below the data-access objects, tried here without
// making them: time stamps in the app's own form ("2025-01-01T00:00:00.000Z") parsed at fixed
// positions instead of by regular expression, and columns read by position instead of being
// looked up by name for every field of every row.
QDateTime fastDecode(const QString& text)
{
    if (text.size() != 24 || text.at(10) != QLatin1Char('T') || text.at(23) != QLatin1Char('Z'))
        return Timestamp::decode(text);
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i)
            value = value * 10 + text.at(i).digitValue();
        return value;
    };
    return QDateTime(QDate(number(0, 4), number(5, 2), number(8, 2)),
        QTime(number(11, 2), number(14, 2), number(17, 2), number(20, 3)), Qt::UTC);
}

void ChatListFastRows(benchmark::State& state)
{
    Store& s = store();
    for (auto _ : state) {
        Statement statement = s.connection->prepare(
            QStringLiteral("SELECT * FROM chats ORDER BY updated_at DESC, id DESC"));
        QList<db::Chat> chats;
        while (statement.step()) {
            db::Chat chat;
            chat.id = statement.int64(0);
            chat.characterId = statement.int64(1);
            if (!statement.isNull(2))
                chat.personaId = statement.int64(2);
            if (!statement.isNull(3))
                chat.systemPromptId = statement.int64(3);
            if (!statement.isNull(4))
                chat.folderId = statement.int64(4);
            chat.title = statement.text(5);
            chat.createdAt = fastDecode(statement.text(6));
            chat.updatedAt = fastDecode(statement.text(7));
            if (!statement.isNull(8))
                chat.lastMessageAt = fastDecode(statement.text(8));
            chat.messageCount = statement.int64(9);
            chats.append(chat);
        }
        benchmark::DoNotOptimize(chats.constData());
    }
}
BENCHMARK(ChatListFastRows)->Unit(benchmark::kMillisecond);

void DecodeTimestamp(benchmark::State& state)
{
    const QString text = stampAt(123456);
    for (auto _ : state)
        benchmark::DoNotOptimize(Timestamp::decode(text));
}
BENCHMARK(DecodeTimestamp);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv); // AppDatabase hands results back through the event loop
    printAllPlans();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    storeHolder().reset();
    return 0;
}
