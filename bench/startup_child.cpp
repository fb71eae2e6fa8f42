// The app's start sequence, stopped after its first frame, for the start-up benchmark:
// loomwell_startup_child DOCUMENTS_DIR [SETTLE_MS] [--profile]
//
// Prints, one line each, flushed as they happen:
//   first-frame <ms since process start> <ms since main()>
//   steps exec-to-main=<ms> app=<ms> start=<ms> to-frame=<ms>
//   rss <VmRSS kB> <VmHWM kB>
// The first line is written from the thread that swapped the frame, so a parent reading the pipe
// sees it as soon as the frame is up. The memory line follows after the event loop has run for
// SETTLE_MS (500 by default), then the program quits.
//
// With --profile, the program also prints where the time and the memory went: a "mark" line per
// step (ms since main, VmRSS), the render thread's milestones, the split of resident memory and
// the mappings holding most of it.
#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"
#include "ui/loomwellapplication.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

double bootClockMs()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The process start from /proc/self/stat (field 22, in clock ticks since boot), in ms on the
// boot clock. Only as fine as a tick (10 ms on most kernels); negative when unreadable.
double processStartMs()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The command name (field 2) may hold spaces; the fields after it are counted from its ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    for (int index = 3; index <= 22 && rest >> field; ++index) {
        if (index == 22)
            return double(std::stoull(field)) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }
    return -1;
}

long statusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ':';
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// Resident kB per mapped file (anonymous mappings under their bracketed names), largest first.
std::vector<std::pair<long, std::string>> residentByMapping()
{
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, long> byName;
    std::string current;
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            byName[current] += std::strtol(line.c_str() + 4, nullptr, 10);
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode [name]"; field lines have a
        // "Key:" with no '-' before the first space.
        const auto space = line.find(' ');
        const auto dash = line.find('-');
        if (dash == std::string::npos || space == std::string::npos || dash > space)
            continue;
        std::istringstream header(line);
        std::string range, perms, offset, device, inode;
        header >> range >> perms >> offset >> device >> inode;
        std::getline(header >> std::ws, current);
        if (current.empty())
            current = "[anonymous]";
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [name, kilobytes] : byName)
        sorted.emplace_back(kilobytes, name);
    std::sort(sorted.rbegin(), sorted.rend());
    return sorted;
}

// Milestones of a --profile run, from any thread.
class Marks {
public:
    explicit Marks(const QElapsedTimer& sinceMain)
        : m_sinceMain(sinceMain)
    {
    }

    void add(const char* name)
    {
        const double ms = double(m_sinceMain.nsecsElapsed()) / 1e6;
        const long rss = statusKilobytes("VmRSS");
        const std::lock_guard lock(m_mutex);
        m_marks.push_back({ name, ms, rss });
    }

    void print()
    {
        const std::lock_guard lock(m_mutex);
        for (const Mark& mark : m_marks)
            std::printf("mark %-18s %8.1f ms %8.1f MB\n", mark.name, mark.ms, mark.rssKb / 1024.0);
    }

private:
    struct Mark {
        const char* name;
        double ms;
        long rssKb;
    };
    const QElapsedTimer& m_sinceMain;
    std::mutex m_mutex;
    std::vector<Mark> m_marks;
};

void printMemorySplit()
{
    std::printf("memory rss=%ld kB anon=%ld kB file=%ld kB shmem=%ld kB threads=%ld\n",
        statusKilobytes("VmRSS"), statusKilobytes("RssAnon"), statusKilobytes("RssFile"),
        statusKilobytes("RssShmem"), statusKilobytes("Threads"));
    const auto mappings = residentByMapping();
    for (size_t index = 0; index < mappings.size() && index < 15; ++index)
        std::printf("mapping %8ld kB %s\n", mappings[index].first, mappings[index].second.c_str());
}

// Marks the first-run guide done, then ends the run.
QCoro::Task<void> markOnboarded(LoomwellApplication& loomwell, QGuiApplication& app)
{
    try {
        co_await loomwell.context().settingsNotifier().setOnboardingCompleted();
    } catch (...) {
        std::fprintf(stderr, "the guide could not be marked done\n");
    }
    app.quit();
}

} // namespace

int main(int argc, char* argv[])
{
    const double mainAtMs = bootClockMs();
    QElapsedTimer sinceMain;
    sinceMain.start();
    Marks marks(sinceMain);

    QGuiApplication app(argc, argv);
    const qint64 appMs = sinceMain.elapsed();
    QStringList args = app.arguments();
    const bool profile = args.removeAll(QStringLiteral("--profile")) > 0;
    if (args.size() < 2) {
        std::fprintf(
            stderr, "usage: loomwell_startup_child DOCUMENTS_DIR [SETTLE_MS] [--profile]\n");
        return 2;
    }
    const int settleMs = args.size() > 2 ? args.at(2).toInt() : 500;
    if (profile)
        marks.add("gui-application");

    LoomwellApplication loomwell(args.at(1));
    QQuickWindow* window = loomwell.start() ? loomwell.window() : nullptr;
    if (profile)
        marks.add("started");
    const qint64 startedMs = sinceMain.elapsed();
    if (!window) {
        std::fprintf(stderr, "the window did not load\n");
        return 1;
    }

    if (profile) {
        // The render thread's milestones, each taken once.
        auto once = [&marks](const char* name) {
            return [&marks, name, seen = std::make_shared<std::atomic_bool>(false)] {
                if (!seen->exchange(true))
                    marks.add(name);
            };
        };
        QObject::connect(window, &QQuickWindow::sceneGraphInitialized, window,
            once("scenegraph-ready"), Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, once("first-sync"),
            Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterRendering, window, once("first-render"),
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, once("first-swap"), Qt::DirectConnection);
    }

    std::atomic_bool framed = false;
    // Direct: with the threaded render loop the swap happens on the render thread, and waiting
    // for the GUI thread to come round would add its latency to the figure.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (framed.exchange(true))
                return;
            const double frameAtMs = bootClockMs();
            const qint64 frameMs = sinceMain.elapsed();
            const double startMs = processStartMs();
            std::printf("first-frame %.1f %.1f\n", startMs >= 0 ? frameAtMs - startMs : -1.0,
                frameAtMs - mainAtMs);
            std::printf("steps exec-to-main=%.1f app=%lld start=%lld to-frame=%lld\n",
                startMs >= 0 ? mainAtMs - startMs : -1.0, static_cast<long long>(appMs),
                static_cast<long long>(startedMs - appMs),
                static_cast<long long>(frameMs - startedMs));
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                &app,
                [&app, &loomwell, &marks, settleMs, profile] {
                    QTimer::singleShot(settleMs, &app, [&app, &loomwell, &marks, profile] {
                        if (profile) {
                            marks.add("settled");
                            marks.print();
                            printMemorySplit();
                        }
                        std::printf(
                            "rss %ld %ld\n", statusKilobytes("VmRSS"), statusKilobytes("VmHWM"));
                        std::fflush(stdout);
                        // The next start on these documents (a warm one) is a returning
                        // user's: past the first-run guide, on home.
                        markOnboarded(loomwell, app);
                    });
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);

    return app.exec();
}
