// CPU the idle home screen costs with each theme's animated background: the app runs in a
// 420x860 window for a few seconds and the process's CPU time (every thread, the renderer's
// included) is divided by the wall time. Also with the window hidden (the app inactive) and with
// reduced animations, where nothing should move.
#include "../tests/support/onboardedstart.h"
#include "app/appcontext.h"
#include "app/settings/reduceanimationsnotifier.h"
#include "core/constants/loomwellthemeid.h"
#include "core/utils/blockingwait.h"
#include "ui/loomwellapplication.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

enum class Mode { running, inactive, reduced };

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void idleHome(benchmark::State& state, LoomwellThemeId theme, Mode mode)
{
    for (auto _ : state) {
        QTemporaryDir documents;
        LoomwellApplication app(documents.path());
        OnboardedStart::start(app);
        app.theme().setTheme(LoomwellThemeIds::name(theme));
        QQuickWindow* window = app.window();
        window->resize(420, 860);
        window->requestActivate();
        if (mode == Mode::reduced)
            BlockingWait::wait(app.context().reduceAnimationsNotifier().toggle());
        QTest::qWait(1000); // start-up and the first frames are not idle time
        if (mode == Mode::inactive) {
            window->hide();
            QTest::qWait(300);
        }
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(4000);
        const double cpu = processCpuSeconds() - cpuBefore;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_pct"] = 100.0 * cpu / seconds;
    }
}

void registerAll()
{
    struct Case {
        const char* name;
        LoomwellThemeId theme;
    };
    const Case themes[] = { { "standard", LoomwellThemeId::standard },
        { "scanLines", LoomwellThemeId::neonCircuit }, { "sakuraPetals", LoomwellThemeId::hanami },
        { "candleFlicker", LoomwellThemeId::emberSanctum },
        { "nebula", LoomwellThemeId::astralGrimoire } };
    for (const Case& c : themes) {
        for (const auto& [suffix, mode] :
            { std::pair { "", Mode::running }, std::pair { "/inactive", Mode::inactive },
                std::pair { "/reduced", Mode::reduced } }) {
            if (c.theme == LoomwellThemeId::standard && mode != Mode::running)
                continue;
            benchmark::RegisterBenchmark((std::string("IdleHome/") + c.name + suffix).c_str(),
                [theme = c.theme, mode = mode](
                    benchmark::State& state) { idleHome(state, theme, mode); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
