// Search across every chat on a library of 1,000,000 messages in 2,000 chats (500 each, every
// tenth reply with a second swipe, 1 % of the messages in Japanese), written straight into the
// tables in one transaction; then the full index build, queries of every kind, and a chat
// import of 10,000 messages with the index following it (SearchService, as in the app) against
// the same import without it.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/schemamigrator.h"
#include "data/database/statement.h"
#include "data/database/timestamp.h"
#include "data/database/transaction.h"
#include "data/parsers/chatimportservice.h"
#include "data/search/searchindex.h"
#include "data/search/searchservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using BlockingWait::wait;

constexpr int chatCount = 2000;
constexpr int messagesPerChat = 500;
constexpr int importMessages = 10000;

// A vocabulary of made-up words, drawn with a skew so that a few are everywhere and most are
// rare, as in real text.
QStringList vocabulary()
{
    static const char* syllables[] = { "ka", "lo", "ri", "mun", "sel", "tar", "vi", "den", "o",
        "bra", "eth", "qui", "zan", "pho", "ly", "gar", "né", "ché", "au", "wil" };
    QStringList words;
    QRandomGenerator random(3);
    while (words.size() < 20000) {
        QString word;
        const int parts = 1 + int(random.bounded(4));
        for (int i = 0; i < parts; ++i)
            word += QString::fromUtf8(syllables[random.bounded(20)]);
        words.append(word);
    }
    return words;
}

QString sentence(QRandomGenerator& random, const QStringList& words, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        const double skew = random.generateDouble();
        out += (i ? QStringLiteral(" ") : QString())
            + words.at(int(skew * skew * skew * words.size()));
    }
    return out + QLatin1Char('.');
}

void buildLibrary(const QString& path)
{
    Connection connection(path);
    connection.setOpenAction(&SchemaMigrator::prepare);
    connection.ensureOpen();
    const QStringList words = vocabulary();
    QRandomGenerator random(5);
    const QString now = Timestamp::now();
    Transaction transaction(connection);
    connection.execute(
        QStringLiteral("INSERT INTO characters (name, created_at) VALUES ('Bench', ?)"), { now });
    Statement chat = connection.prepare(QStringLiteral(
        "INSERT INTO chats (character_id, title, created_at, updated_at) VALUES (1, ?, ?, ?)"));
    Statement message = connection.prepare(
        QStringLiteral("INSERT INTO messages (chat_id, role, content, sort_order, created_at)"
                       " VALUES (?, ?, ?, ?, ?)"));
    Statement swipe = connection.prepare(
        QStringLiteral("INSERT INTO message_alternatives (message_id, alternative_index, content,"
                       " created_at) VALUES (?, ?, ?, ?)"));
    for (int c = 1; c <= chatCount; ++c) {
        chat.bindText(1, QStringLiteral("Chat %1").arg(c)).bindText(2, now).bindText(3, now);
        chat.execute();
        chat.reset();
        for (int m = 0; m < messagesPerChat; ++m) {
            const bool assistant = m % 2 == 1;
            const QString text = random.bounded(100) == 0
                ? QStringLiteral("昨日、東京タワーに行きました。夜景がとても綺麗でした。")
                : sentence(random, words, 20 + int(random.bounded(25)));
            message.bindInt64(1, c)
                .bindText(2, assistant ? QStringLiteral("assistant") : QStringLiteral("user"))
                .bindText(3, text)
                .bindInt64(4, m)
                .bindText(5, now);
            message.execute();
            message.reset();
            if (assistant && m % 20 == 1) {
                const qint64 id = connection.lastInsertRowId();
                for (int a = 0; a < 2; ++a) {
                    swipe.bindInt64(1, id)
                        .bindInt64(2, a)
                        .bindText(3, a == 0 ? text : sentence(random, words, 30))
                        .bindText(4, now);
                    swipe.execute();
                    swipe.reset();
                }
            }
        }
    }
    connection.execute(QStringLiteral("UPDATE chats SET message_count = (SELECT count(*) FROM"
                                      " messages m WHERE m.chat_id = chats.id)"));
    transaction.commit();
}

QByteArray importFile()
{
    const QStringList words = vocabulary();
    QRandomGenerator random(9);
    QByteArray text
        = R"({"user_name":"User","character_name":"Bench","create_date":"2025-03-01@17h04m","chat_metadata":{"title":"Big"}})";
    for (int i = 0; i < importMessages; ++i) {
        text += "\n{\"name\":\"" + QByteArray(i % 2 ? "Bench" : "User")
            + "\",\"is_user\":" + (i % 2 ? "false" : "true") + ",\"mes\":\""
            + sentence(random, words, 20 + int(random.bounded(25))).toUtf8()
            + "\",\"send_date\":\"2025-03-01T17:05:00.000\"}";
    }
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    QString databasePath;
    QString indexPath;
    QString importPath;

    Fixture()
    {
        databasePath = dir.filePath(QStringLiteral("loomwell.db"));
        indexPath = SearchIndex::indexPathFor(databasePath);
        buildLibrary(databasePath);
        importPath = dir.filePath(QStringLiteral("import.jsonl"));
        QFile file(importPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(importFile()) <= 0)
            qFatal("cannot write the import file");
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The first build of the index over the whole library, in the slices the app uses.
void BuildIndex1MMessages(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(f.indexPath + QLatin1String(suffix));
        SearchIndex index(f.databasePath, f.indexPath);
        while (index.sync(20000)) { }
    }
    state.counters["index_mb"] = double(QFile(f.indexPath).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BuildIndex1MMessages)->Unit(benchmark::kSecond)->Iterations(1);

const char* const queries[] = {
    nullptr, // a rare word: one from the far end of the vocabulary
    "ka", // the prefix of thousands of words
    "selmun tarvi", // two words, both must match
    "néché", // accented, folded
    "東京タワー", // trigrams
    "東京", // two characters: read through the texts with such scripts
    "zzzz", // nothing
};

void Query1MMessages(benchmark::State& state)
{
    Fixture& f = fixture();
    SearchIndex index(f.databasePath, f.indexPath);
    while (index.sync(20000)) { }
    const char* const given = queries[state.range(0)];
    const QString query = given ? QString::fromUtf8(given) : vocabulary().at(19000);
    qsizetype found = 0;
    for (auto _ : state)
        found = index.search(query).size();
    state.SetLabel(query.toStdString());
    state.counters["hits"] = double(found);
}
BENCHMARK(Query1MMessages)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Opening the built index as the app does at each start: the check of its pages, its word
// tables and every chat's digest, then a sync that finds nothing to read.
void OpenWholeIndex1MMessages(benchmark::State& state)
{
    Fixture& f = fixture();
    {
        SearchIndex index(f.databasePath, f.indexPath);
        while (index.sync(20000)) { }
    }
    for (auto _ : state) {
        SearchIndex index(f.databasePath, f.indexPath);
        if (index.sync(20000) || !index.isWhole())
            qFatal("the index was not whole");
    }
}
BENCHMARK(OpenWholeIndex1MMessages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same queries answered by reading the library itself, as while the index is rebuilt or
// cannot be written.
void QueryLibrary1MMessages(benchmark::State& state)
{
    Fixture& f = fixture();
    SearchIndex index(f.databasePath, f.indexPath);
    const char* const given = queries[state.range(0)];
    const QString query = given ? QString::fromUtf8(given) : vocabulary().at(19000);
    qsizetype found = index.search(query).size(); // opens (and checks) the index, not filled
    if (index.isWhole())
        qFatal("the index answered");
    for (auto _ : state)
        found = index.search(query).size();
    state.SetLabel(query.toStdString());
    state.counters["hits"] = double(found);
}
BENCHMARK(QueryLibrary1MMessages)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// The import of a 10,000-message chat into the large library, with (1) or without (0) the index
// following it: the index reads the new chat on its own thread once the import has committed.
// `caught_up_ms` is the time from the start of the import until the index has the chat.
void ImportAlongsideIndex(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool indexed = state.range(0) == 1;
    AppContext app(std::make_unique<AppDatabase>(f.databasePath));
    wait(app.database().open());
    const qint64 character = 1;
    std::unique_ptr<SearchService> search;
    if (indexed) {
        search = std::make_unique<SearchService>(app.database());
        QSignalSpy ready(search.get(), &SearchService::indexUpdated);
        ready.wait(600000);
    }
    double caughtUp = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const qint64 chat = wait(app.chatImportService().importFile(f.importPath, character));
        benchmark::DoNotOptimize(chat);
        if (search) {
            state.PauseTiming();
            // Searches are answered after the syncs asked for before them: this one's answer
            // means the imported chat is in the index.
            QCoro::Task<QList<SearchHit>> probe = search->search(QStringLiteral("kaloritar"));
            benchmark::DoNotOptimize(wait(std::move(probe)));
            caughtUp += double(clock.elapsed());
            state.ResumeTiming();
        }
        state.PauseTiming();
        wait(app.database().checkpointSettled());
        state.ResumeTiming();
    }
    if (indexed)
        state.counters["caught_up_ms"] = caughtUp / double(state.iterations());
}
BENCHMARK(ImportAlongsideIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
