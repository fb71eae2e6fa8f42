// Snapshots of a large library: taking one (the copy with VACUUM INTO, the avatars and the
// synced manifest), restoring one (the file swap), and what a write on the worker waits while a
// snapshot runs on it.
//
// The library is built once, in a temporary folder: 2,000 chats with 100,000 messages of about
// 300 characters (about 45 MB) and 200 characters with a 100 KB avatar each.
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/schemamigrator.h"
#include "data/database/transaction.h"
#include "data/snapshots/snapshotstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int characterCount = 200;
constexpr int chatCount = 2000;
constexpr int messageCount = 100000;

struct Library {
    QTemporaryDir dir;
    QString path;
};

Library& library()
{
    static Library* built = [] {
        auto* made = new Library;
        made->path = made->dir.filePath(QStringLiteral("loomwell.db"));
        Connection connection(made->path);
        connection.setOpenAction(&SchemaMigrator::prepare);
        connection.ensureOpen();
        QDir().mkpath(made->dir.filePath(QStringLiteral("avatars")));
        const QByteArray avatar(100 * 1024, 'x');
        const QString text = QString(300, QLatin1Char('w'));
        Transaction transaction(connection);
        for (int i = 1; i <= characterCount; ++i) {
            const QString file = made->dir.filePath(QStringLiteral("avatars/%1.png").arg(i));
            QFile out(file);
            if (out.open(QIODevice::WriteOnly))
                out.write(avatar);
            connection.execute(QStringLiteral("INSERT INTO characters (name, avatar_path, "
                                              "created_at, imported_at) VALUES (?, ?, 0, 0)"),
                { QStringLiteral("C%1").arg(i), file });
        }
        for (int i = 1; i <= chatCount; ++i) {
            connection.execute(QStringLiteral("INSERT INTO chats (character_id, created_at, "
                                              "updated_at) VALUES (?, 0, 0)"),
                { 1 + i % characterCount });
        }
        for (int i = 0; i < messageCount; ++i) {
            connection.execute(
                QStringLiteral("INSERT INTO messages (chat_id, role, content, "
                               "sort_order, created_at) VALUES (?, 'user', ?, ?, 0)"),
                { 1 + i % chatCount, text, i });
        }
        transaction.commit();
        return made;
    }();
    return *built;
}

void TakeSnapshot(benchmark::State& state)
{
    Library& lib = library();
    const SnapshotStore store(lib.path);
    Connection connection(lib.path);
    connection.ensureOpen();
    for (auto _ : state) {
        const SnapshotInfo info = store.take(connection, QStringLiteral("bench"));
        state.PauseTiming();
        state.counters["MB"] = double(info.sizeBytes) / (1024 * 1024);
        QDir(store.directory()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(TakeSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5);

void RestoreSnapshot(benchmark::State& state)
{
    Library& lib = library();
    const SnapshotStore store(lib.path);
    SnapshotInfo info;
    {
        Connection connection(lib.path);
        connection.ensureOpen();
        info = store.take(connection, QStringLiteral("bench"));
    }
    for (auto _ : state)
        store.restoreFiles(info.id);
    QDir(store.directory()).removeRecursively();
}
BENCHMARK(RestoreSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5);

// The worker runs one job at a time: a message saved while a snapshot is being copied waits
// for the copy. This is the wait, from handing the write over to its completion.
void WriteBehindSnapshot(benchmark::State& state)
{
    Library& lib = library();
    const SnapshotStore store(lib.path);
    AppDatabase database(lib.path);
    BlockingWait::wait(database.open());
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto snapshot = store.takeOn(database, QStringLiteral("bench"));
        auto write = [](Connection& connection) {
            connection.execute(QStringLiteral("UPDATE chats SET title = 'x' WHERE id = 1"), {});
        };
        BlockingWait::wait(database.run(write));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        BlockingWait::wait(std::move(snapshot));
        state.PauseTiming();
        QDir(store.directory()).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(WriteBehindSnapshot)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    library();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
