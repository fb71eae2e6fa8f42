// Frame times while a long reply streams into the real streaming-text view: a 20,000-character
// Markdown reply arrives in 100-character chunks, 200 chunks a second, each time as the whole
// text so far (as the chat service delivers it). See README.md.
#include "core/utils/markdownrenderer.h"
#include "core/utils/streamingmarkdown.h"
#include "screens/chat/chattext.h"
#include "screens/chat/markdownblocksmodel.h"
#include "theme/bundledfonts.h"
#include "theme/theme.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <numeric>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

constexpr int replyLength = 20000;
constexpr int chunkLength = 100;
constexpr int chunkIntervalMs = 5;

// A reply of the kind a model writes: prose with emphasis, headings, lists, quotes and code.
QString makeReply()
{
    const QStringList pieces {
        QStringLiteral("## Chapter %1\n\n"),
        QStringLiteral("She pushed the door open. *The hinges groaned* and a draught of cold air "
                       "carried the smell of **old paper** and candle wax into the hall. "
                       "\"Is anyone here?\" she called, and waited for the echo to die.\n\n"),
        QStringLiteral("- the lantern, still warm\n- a ledger with `%1` pages torn out\n"
                       "- footprints leading to the stairs\n\n"),
        QStringLiteral("> Whoever keeps the tower keeps the town.\n\n"),
        QStringLiteral("```\nentry %1: the tide came in at dusk\nentry: no ships\n```\n\n"),
        QStringLiteral("1. Climb the stairs\n2. Light the lamp\n3. Wait\n\n"),
    };
    QString reply;
    for (int i = 0; reply.size() < replyLength; ++i)
        reply += pieces[i % pieces.size()].contains(QLatin1String("%1"))
            ? pieces[i % pieces.size()].arg(i)
            : pieces[i % pieces.size()];
    reply.truncate(replyLength);
    return reply;
}

// CPU time of the calling thread, or of the whole process (every thread, llvmpipe's too).
double cpuMs(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Stats {
    double mean = 0;
    double p50 = 0;
    double p99 = 0;
    double max = 0;
    int over = 0;
    int count = 0;
};

Stats stats(QList<double> values, double limit = 16.0)
{
    Stats s;
    s.count = int(values.size());
    if (values.isEmpty())
        return s;
    std::sort(values.begin(), values.end());
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / values.size();
    s.p50 = values[values.size() / 2];
    s.p99 = values[std::min(values.size() - 1, qsizetype(values.size() * 0.99))];
    s.max = values.last();
    s.over
        = int(std::count_if(values.begin(), values.end(), [limit](double v) { return v > limit; }));
    return s;
}

void print(const char* name, const Stats& s, double limit = 16.0)
{
    std::printf("%-34s n=%5d  mean %6.2f  p50 %6.2f  p99 %6.2f  max %6.2f ms  >%.0f ms: %d\n", name,
        s.count, s.mean, s.p50, s.p99, s.max, limit, s.over);
}

// The renderer alone: whole-text renders per chunk versus the streaming renderer.
void rendererFigures(const QString& reply)
{
    const InlineCodeStyle style { QStringLiteral("#ffd4a24c"), QStringLiteral("#80101010") };
    QElapsedTimer timer;
    QList<double> whole;
    QList<double> streamed;
    StreamingMarkdown streaming(style);
    for (int end = chunkLength; end <= reply.size(); end += chunkLength) {
        const QString prefix = reply.left(end);
        timer.start();
        const auto full = renderMarkdown(prefix, style);
        whole << timer.nsecsElapsed() / 1e6;
        timer.start();
        const auto& incremental = streaming.update(prefix);
        streamed << timer.nsecsElapsed() / 1e6;
        if (incremental != full)
            std::printf("MISMATCH at %d\n", end);
    }
    print("render whole text per chunk", stats(whole));
    print("streaming renderer per chunk", stats(streamed));
    std::printf("%-34s %.1f ms vs %.1f ms over %d chunks\n", "total whole vs streaming",
        std::accumulate(whole.begin(), whole.end(), 0.0),
        std::accumulate(streamed.begin(), streamed.end(), 0.0), int(whole.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Theme theme(LoomwellThemeId::standard);
    ChatText chatText(&theme);
    BundledFonts::load({ theme.uiFont(), theme.chatFont() });
    Theme::setInstance(&theme);
    ChatText::setInstance(&chatText);

    const QString reply = makeReply();
    rendererFigures(reply);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
        import QtQuick
        import Loomwell
        Window {
            width: 480; height: 900; visible: true; color: Theme.scaffoldBg
            property alias streamed: view.text
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: view.height + 24
                // Follows the end of the reply, as the chat does while streaming.
                contentY: Math.max(0, contentHeight - height)
                StreamingText { id: view; x: 12; y: 12; width: 420 }
            }
        })");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    window->requestActivate();

    QElapsedTimer clock;
    clock.start();
    QMutex mutex;
    qint64 frameStart = -1;
    qint64 lastSwap = -1;
    QList<double> frameTimes; // start of the frame on the GUI thread → swap
    QList<double> intervals; // swap → swap
    QList<double> setTextTimes;
    QList<double> renderThreadCpu; // render thread CPU from sync to swap, per frame
    double renderThreadStart = -1;
    bool streaming = false;
    double guiCpuStart = 0;
    double processCpuStart = 0;
    double guiCpu = 0;
    double processCpu = 0;
    int framesWhileStreaming = 0;

    QObject::connect(
        window, &QQuickWindow::afterAnimating, window,
        [&] {
            QMutexLocker lock(&mutex);
            if (frameStart < 0)
                frameStart = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] { renderThreadStart = cpuMs(CLOCK_THREAD_CPUTIME_ID); }, Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            QMutexLocker lock(&mutex);
            const qint64 now = clock.nsecsElapsed();
            if (streaming && renderThreadStart >= 0)
                renderThreadCpu << cpuMs(CLOCK_THREAD_CPUTIME_ID) - renderThreadStart;
            renderThreadStart = -1;
            if (streaming) {
                ++framesWhileStreaming;
                if (frameStart >= 0)
                    frameTimes << (now - frameStart) / 1e6;
                if (lastSwap >= 0)
                    intervals << (now - lastSwap) / 1e6;
            }
            lastSwap = now;
            frameStart = -1;
        },
        Qt::DirectConnection);

    // With STREAM_BENCH_STATIC set the whole reply is shown at once and the same second is
    // measured with only the cursor pulsing: the cost of drawing, without any streaming.
    const bool staticBaseline = qEnvironmentVariableIsSet("STREAM_BENCH_STATIC");
    // The chat has shown messages before a reply streams, so every kind of block has been
    // created once: warm up with the first part of the reply, then start from nothing.
    window->setProperty("streamed", reply.left(2000));
    double showWholeMs = 0;
    QTimer::singleShot(300, &app, [&] {
        QElapsedTimer cost;
        cost.start();
        window->setProperty("streamed", staticBaseline ? reply : QString());
        showWholeMs = cost.nsecsElapsed() / 1e6;
    });
    qsizetype sent = 0;
    QTimer chunks;
    chunks.setTimerType(Qt::PreciseTimer);
    chunks.setInterval(chunkIntervalMs);
    // How often the rows caught up with the text: at most once per frame is the aim.
    int rowRenders = 0;
    if (auto* model = window->findChild<MarkdownBlocksModel*>()) {
        QObject::connect(model, &MarkdownBlocksModel::rendered, [&] {
            if (streaming)
                ++rowRenders;
        });
        // For comparison: rows paced by the model's own timer instead of by swapped frames.
        if (qEnvironmentVariableIsSet("STREAM_BENCH_TIMER_PACED"))
            model->setWindow(nullptr);
    }
    QObject::connect(&chunks, &QTimer::timeout, [&] {
        sent = std::min(reply.size(), sent + chunkLength);
        QElapsedTimer cost;
        cost.start();
        if (!staticBaseline)
            window->setProperty("streamed", reply.left(sent));
        setTextTimes << cost.nsecsElapsed() / 1e6;
        if (sent >= reply.size()) {
            chunks.stop();
            QTimer::singleShot(500, &app, [&] {
                {
                    QMutexLocker lock(&mutex);
                    streaming = false;
                    guiCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID) - guiCpuStart;
                    processCpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;
                }
                // Unlocked: quitting closes the window, which waits for the render thread.
                app.quit();
            });
        }
    });
    // Start once the window is up and the fonts are warm.
    QTimer::singleShot(1000, &app, [&] {
        QMutexLocker lock(&mutex);
        guiCpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        processCpuStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        streaming = true;
        chunks.start();
    });
    app.exec();

    std::printf("platform %s, %d chunks of %d characters every %d ms\n",
        qPrintable(QGuiApplication::platformName()), int(setTextTimes.size()), chunkLength,
        chunkIntervalMs);
    if (staticBaseline)
        std::printf("%-34s %.1f ms\n", "whole reply shown at once", showWholeMs);
    print("setText (GUI thread)", stats(setTextTimes));
    print("frame: animate to swap", stats(frameTimes));
    // At 60 Hz a frame is due every 16.7 ms; an interval past 25 ms means a frame was missed.
    print("frame interval: swap to swap", stats(intervals, 25.0), 25.0);
    print("render thread CPU, sync to swap", stats(renderThreadCpu));
    // CPU time is what the frames cost whatever else the machine is doing; wall times above
    // also count waiting for a core.
    const int frames = std::max(1, framesWhileStreaming);
    std::printf("%-34s GUI thread %.2f ms, whole process %.2f ms over %d frames\n",
        "CPU per frame while streaming", guiCpu / frames, processCpu / frames, frames);
    std::printf("%-34s %d over %d frames\n", "rows caught up with the text", rowRenders, frames);
    return 0;
}
