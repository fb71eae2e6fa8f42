// The chat service's own work per streamed chunk: separating thinking from the reply
// (StreamedReply: reasoning field and think-tag parser), accumulating both texts and emitting a
// Generating event with the whole texts so far, for a 20,000-character reply delivered one
// character per chunk. The consumer keeps the last event, as the chat state does, so every
// append copies the text it shares with that event. Two points of the reply are measured: its
// first 1,000 chunks and its last 1,000.
#include "domain/services/chatstreamstate.h"
#include "domain/services/streamedreply.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int replyLength = 20000;
constexpr int measured = 1000;

// A reply with a thinking block at its start, as reasoning models write them.
const QString& replyText()
{
    static const QString text = [] {
        QString reply = QStringLiteral("<think>");
        const QString words = QStringLiteral("the lantern over the harbor flickers < 3 times ");
        while (reply.size() < 2000)
            reply += words;
        reply += QStringLiteral("</think>");
        while (reply.size() < replyLength)
            reply += words;
        reply.truncate(replyLength);
        return reply;
    }();
    return text;
}

// Feeds characters [from, to) one per chunk; the last event stays alive until the next one.
void feed(StreamedReply& reply, ChatStreamState& last, int from, int to)
{
    const QString& text = replyText();
    const QString noReasoning;
    for (int i = from; i < to; ++i) {
        if (reply.add(QString(text.at(i)), noReasoning))
            last = ChatStream::Generating { reply.content(), reply.thinking() };
    }
}

void chunksAt(benchmark::State& state, int from)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto reply = std::make_unique<StreamedReply>(true);
        ChatStreamState last;
        feed(*reply, last, 0, from);
        state.ResumeTiming();
        feed(*reply, last, from, from + measured);
        benchmark::DoNotOptimize(last);
        state.PauseTiming();
        reply.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * measured);
    // Seconds per chunk (shown with an SI prefix: "2.5u" is 2.5 µs).
    state.counters["per_chunk"] = benchmark::Counter(
        measured, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ChunksAtStart(benchmark::State& state)
{
    chunksAt(state, 0);
}

void ChunksAtEnd(benchmark::State& state)
{
    chunksAt(state, replyLength - measured);
}

} // namespace

BENCHMARK(ChunksAtStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChunksAtEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
