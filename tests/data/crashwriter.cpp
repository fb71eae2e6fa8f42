// Child process of tst_crashdurability and tst_snapshots: writes through the app's own database
// stack until it is killed.
//
//     loomwell_crashwriter DBPATH START
//     loomwell_crashwriter DBPATH snapshot
//
// Write number n (n = START, START + 1, ...) stores the key crash_<n>, or, when n % 5 == 4, the
// keys crash_<n>_0 .. crash_<n>_3 in one transaction. n is printed on its own line only after
// the awaited write has returned, so every number on stdout is a write the app considers
// committed. The test recomputes the values with the same rules (keep the two in step).
//
// With `snapshot`, it takes a snapshot of the library and stops inside the copy of the database,
// once "copying" is printed, so the test can kill a snapshot half-way through.
//
//     loomwell_crashwriter DBPATH --card CARDPATH
//
// Imports the character card at CARDPATH again and again through the app's import service,
// printing the number of imports done after each one has returned.

#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "crashpayload.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/settingsdao.h"
#include "data/parsers/characterimportservice.h"
#include "data/snapshots/snapshotstore.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <cstdio>
#include <exception>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

namespace {

QCoro::Task<void> writeUntilKilled(SettingsDao& settings, qint64 start)
{
    for (qint64 number = start;; ++number) {
        const QStringList keys = CrashPayload::keysFor(number);
        if (CrashPayload::isBatch(number)) {
            QList<std::pair<QString, QJsonValue>> values;
            for (int part = 0; part < keys.size(); ++part)
                values.append({ keys.at(part), CrashPayload::valueFor(number, part) });
            co_await settings.setValues(std::move(values));
        } else {
            co_await settings.setValue(keys.first(), CrashPayload::valueFor(number, 0));
        }
        // One write(2) per line, flushed at once: the test reads whatever reached the pipe
        // before the kill.
        std::printf("%lld\n", static_cast<long long>(number));
        if (std::fflush(stdout) != 0)
            co_return; // nobody is listening any more
    }
}

int stopInsideSnapshot(AppDatabase& database)
{
    const SnapshotStore store(database.path());
    auto body = [store](Connection& connection) {
        // Called while the copy runs; it never returns.
        sqlite3_progress_handler(
            connection.handle(), 1,
            [](void*) -> int {
                std::puts("copying");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            },
            nullptr);
        store.take(connection, QStringLiteral("Daily"));
    };
    BlockingWait::wait(database.run(body));
    return 0;
}

QCoro::Task<void> importUntilKilled(CharacterImportService& cards, QString card)
{
    for (qint64 imported = 1;; ++imported) {
        co_await cards.importFromPath(card);
        std::printf("%lld\n", static_cast<long long>(imported));
        if (std::fflush(stdout) != 0)
            co_return;
    }
}

int importCards(const QString& databasePath, const QString& card)
{
    AppContext app(std::make_unique<AppDatabase>(databasePath));
    try {
        BlockingWait::wait(app.database().open());
        BlockingWait::wait(importUntilKilled(app.characterImportService(), card));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crashwriter: importing failed: %s\n", error.what());
        return 4;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(2) == QLatin1String("--card"))
        return importCards(arguments.at(1), arguments.at(3));
    bool startOk = false;
    const bool snapshot = arguments.size() == 3 && arguments.at(2) == QLatin1String("snapshot");
    const qint64 start = arguments.size() == 3 ? arguments.at(2).toLongLong(&startOk) : 0;
    if (!startOk && !snapshot) {
        std::fprintf(stderr,
            "usage: loomwell_crashwriter DBPATH START|snapshot\n"
            "       loomwell_crashwriter DBPATH --card CARDPATH\n");
        return 2;
    }

    AppDatabase database(arguments.at(1));
    try {
        BlockingWait::wait(database.open());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crashwriter: opening %s failed: %s\n", qPrintable(arguments.at(1)),
            error.what());
        return 3;
    }

    if (snapshot)
        return stopInsideSnapshot(database);
    SettingsDao settings(database);
    try {
        BlockingWait::wait(writeUntilKilled(settings, start));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crashwriter: writing failed: %s\n", error.what());
        return 4;
    }
    return 0;
}
