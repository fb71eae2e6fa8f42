// Import and export: a 10 MB PNG character card, and a JSONL chat of 10,000 messages with three
// swipes on every assistant message (read, stored in one transaction, and written back out).
//
// Everything goes through the services the app uses, on a database file prepared as the app's
// (write-ahead log, synchronous = FULL), through the database worker thread. The card import
// includes the copy of the 10 MB image into the avatars folder.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/chatexportservice.h"
#include "data/parsers/chatimportservice.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>
#include <zlib.h>

namespace {

using BlockingWait::wait;

constexpr int chatMessages = 10000;

QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += type + data;
    const QByteArray covered = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(covered.constData()),
                              uInt(covered.size()))),
        crc.data());
    return out + crc;
}

// A card shaped like the real ones: header, a large image, then the card text.
QByteArray tenMegabyteCard()
{
    QByteArray pixels(10 * 1024 * 1024, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(pixels.data()), pixels.size() / 4);
    QByteArray card = R"({"spec":"chara_card_v2","spec_version":"2.0","data":{"name":"Bench",)"
                      R"("description":")"
        + QByteArray(20000, 'd') + R"(","character_book":{"entries":[)";
    for (int i = 0; i < 50; ++i)
        card += (i ? "," : "") + QByteArray(R"({"keys":["k"],"content":"lore"})");
    card += "]}}}";
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
        + chunk("IHDR", QByteArray::fromHex("00000800000005000802000000")) + chunk("IDAT", pixels)
        + chunk("tEXt", "chara" + QByteArray(1, '\0') + card.toBase64()) + chunk("IEND", {});
}

QByteArray bigChat()
{
    QByteArray text
        = R"({"user_name":"User","character_name":"Bench","create_date":"2025-03-01@17h04m","chat_metadata":{"title":"Big"}})";
    const QByteArray sentence = "*leans closer* \"Tell me about the harbor,\" she said, and the "
                                "lantern light moved across the quiet stones. ";
    for (int i = 0; i < chatMessages; ++i) {
        const QByteArray body = sentence.repeated(3 + i % 4);
        if (i % 2 == 0) {
            text += "\n{\"name\":\"User\",\"is_user\":true,\"mes\":\""
                + body.toPercentEncoding(" *,.") + "\",\"send_date\":\"2025-03-01T17:05:00.000\"}";
        } else {
            const QByteArray swipe = body.toPercentEncoding(" *,.");
            text += "\n{\"name\":\"Bench\",\"is_user\":false,\"mes\":\"" + swipe
                + "\",\"send_date\":\"2025-03-01T17:05:01.000\",\"swipe_id\":1,\"swipes\":[\""
                + swipe + "\",\"" + swipe + " b\",\"" + swipe
                + " c\"],\"extra\":{\"loomwell_thinking\":\"hm\"}}";
        }
    }
    return text;
}

// CPU time of the whole process (every thread, the database worker included), in ms.
double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Reports the process's CPU time per iteration as `all_cpu_ms`: on a shared machine wall time
// also counts waiting for a core, and the "CPU" column counts only the calling thread.
class ProcessCpu {
public:
    explicit ProcessCpu(benchmark::State& state)
        : m_state(state)
        , m_start(processCpuMs())
    {
    }
    ~ProcessCpu()
    {
        m_state.counters["all_cpu_ms"] = benchmark::Counter((processCpuMs() - m_start)
            / double(std::max<benchmark::IterationCount>(m_state.iterations(), 1)));
    }

private:
    benchmark::State& m_state;
    double m_start;
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppContext> app;
    QString cardPath;
    QString chatPath;
    qint64 character = 0;
    qint64 chat = 0;

    Fixture()
    {
        app = std::make_unique<AppContext>(
            std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("bench.db"))));
        cardPath = write(QStringLiteral("card.png"), tenMegabyteCard());
        chatPath = write(QStringLiteral("chat.jsonl"), bigChat());
        character = wait(app->characterImportService().importFromPath(cardPath));
        chat = wait(app->chatImportService().persistImport(
            ChatImportService::parseFile(chatPath), character));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void ImportPngCard10MB(benchmark::State& state)
{
    Fixture& f = fixture();
    const ProcessCpu cpu(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(f.app->characterImportService().importFromPath(f.cardPath)));
}
BENCHMARK(ImportPngCard10MB)->Unit(benchmark::kMillisecond);

// The file read and stored in one go: messages are stored while later lines are read.
void ImportChat10000Messages(benchmark::State& state)
{
    Fixture& f = fixture();
    const ProcessCpu cpu(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            wait(f.app->chatImportService().importFile(f.chatPath, f.character)));
}
BENCHMARK(ImportChat10000Messages)->Unit(benchmark::kMillisecond);

// The same with the previous import's checkpoint finished when the import starts, as for a
// single file. That wait happens here outside the timed part; its CPU time still counts in
// all_cpu_ms.
void ImportChatIdleWorker10000Messages(benchmark::State& state)
{
    Fixture& f = fixture();
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        state.PauseTiming();
        wait(f.app->database().checkpointSettled());
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            wait(f.app->chatImportService().importFile(f.chatPath, f.character)));
    }
}
BENCHMARK(ImportChatIdleWorker10000Messages)->Unit(benchmark::kMillisecond);

// The same in the two steps of the import dialog, where the user picks the character after the
// file has been read: the whole parse first, then the store.
void ImportChatParsedFirst10000Messages(benchmark::State& state)
{
    Fixture& f = fixture();
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        ChatParseResult parsed = ChatImportService::parseFile(f.chatPath);
        benchmark::DoNotOptimize(
            wait(f.app->chatImportService().persistImport(std::move(parsed), f.character)));
    }
}
BENCHMARK(ImportChatParsedFirst10000Messages)->Unit(benchmark::kMillisecond);

void ExportChat10000Messages(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath(QStringLiteral("out.jsonl"));
    const ProcessCpu cpu(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(f.app->chatExportService().exportToPath(f.chat, out)));
}
BENCHMARK(ExportChat10000Messages)->Unit(benchmark::kMillisecond);

// The export without the file: reading the chat back and writing its bytes.
void ExportChatText10000Messages(benchmark::State& state)
{
    Fixture& f = fixture();
    const ProcessCpu cpu(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(f.app->chatExportService().exportToUtf8(f.chat)));
}
BENCHMARK(ExportChatText10000Messages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
