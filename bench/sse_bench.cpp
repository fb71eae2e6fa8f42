// Reading a streamed completion: StreamingHandler::parseSSEStream over a recorded 10 MB stream
// of small deltas (about 150 bytes per event), fed in network-sized pieces. This is the whole
// reading path of a streamed reply: UTF-8 decoding, line splitting, JSON decoding and building
// the chunk records. Bytes per second is Google Benchmark's "bytes_per_second".
#include "data/api/models/chatcompletionchunk.h"
#include "data/api/streaminghandler.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr qsizetype streamBytes = 10 * 1000 * 1000;

// One recorded stream: a role event, deltas of one to three words (some with non-ASCII text and
// escapes, as replies have), a finish event and [DONE], with a keep-alive comment now and then.
const QByteArray& recordedStream()
{
    static const QByteArray stream = [] {
        const QStringList words = QStringLiteral(
            "the lantern harbor tide whispered across quiet stones while she smiled and asked "
            "about tomorrow ship rain *leans closer* \\\"really?\\\" yes of course night market "
            "café naïve — 夜 市 \\n\\n spice")
                                      .split(QLatin1Char(' '));
        QRandomGenerator random(42);
        const QByteArray head = R"(data: {"id":"c-9xQ2","object":"chat.completion.chunk",)"
                                R"("created":1765782000,"model":"m-1","choices":[{"index":0,)";
        QByteArray out = head
            + R"("delta":{"role":"assistant","content":""},"finish_reason":null}]})"
              "\n\n";
        int events = 0;
        while (out.size() < streamBytes) {
            QString delta;
            const int count = 1 + int(random.bounded(3));
            for (int i = 0; i < count; ++i)
                delta += QLatin1Char(' ') + words[int(random.bounded(qsizetype(words.size())))];
            out += head + R"("delta":{"content":")" + delta.toUtf8()
                + R"("},"finish_reason":null}]})"
                  "\n\n";
            if (++events % 500 == 0)
                out += ": keep-alive\n\n";
        }
        out += head
            + R"("delta":{},"finish_reason":"stop"}]})"
              "\n\ndata: [DONE]\n\n";
        return out;
    }();
    return stream;
}

QList<QByteArray> pieces(qsizetype size)
{
    const QByteArray& stream = recordedStream();
    QList<QByteArray> result;
    for (qsizetype at = 0; at < stream.size(); at += size)
        result.append(stream.mid(at, size));
    return result;
}

QCoro::AsyncGenerator<QByteArray> replay(const QList<QByteArray>& recorded)
{
    for (QByteArray piece : recorded)
        co_yield piece;
}

// The source never waits, so the whole stream is read before this returns.
QCoro::Task<void> drain(
    QCoro::AsyncGenerator<ChatCompletionChunk> chunks, qint64& count, qint64& text)
{
    auto chunk = co_await chunks.begin();
    while (chunk != chunks.end()) {
        ++count;
        if (!(*chunk).choices.isEmpty())
            text += (*chunk).choices.first().delta.content.value_or(QString()).size();
        co_await ++chunk;
    }
}

void ParseSSEStream(benchmark::State& state)
{
    const QList<QByteArray> recorded = pieces(state.range(0));
    qint64 events = 0;
    for (auto _ : state) {
        qint64 count = 0;
        qint64 text = 0;
        drain(StreamingHandler::parseSSEStream(replay(recorded)), count, text);
        benchmark::DoNotOptimize(text);
        events = count;
    }
    state.SetBytesProcessed(state.iterations() * recordedStream().size());
    state.counters["events"] = double(events);
    // Seconds per event (printed with an SI prefix: "2u" is 2 µs).
    state.counters["per_event"] = benchmark::Counter(double(events),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Pieces of 1,400 bytes (one TCP segment each) and 16 KiB (what a busy connection delivers).
BENCHMARK(ParseSSEStream)->Arg(1400)->Arg(16 * 1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const QByteArray& stream = recordedStream();
    std::printf("recorded stream: %lld bytes\n", static_cast<long long>(stream.size()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
