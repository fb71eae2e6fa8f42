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

// A chat file as another program writes it, shaped like real ones: 10,000 messages of 100 to
// 800 characters with Markdown (emphasis, quotes, lists, the odd code span), about 5 % of the
// replies with 2 to 4 swipes, dates in the display form ("June 19, 2023 2:20pm"), and the
// keys such files carry beside the ones read (about 7 MB).
QByteArray realShapedChat()
{
    QRandomGenerator random(11);
    const QList<QByteArray> words { "the", "lantern", "harbor", "quiet", "stones", "she", "said",
        "and", "moved", "across", "light", "a", "of", "to", "river", "over", "soft", "wind",
        "\u00e9t\u00e9", "caf\u00e9", "old", "bridge", "night", "remember", "you", "we", "it" };
    const auto sentence = [&] {
        QByteArray out;
        const int count = 6 + int(random.bounded(12));
        for (int i = 0; i < count; ++i) {
            QByteArray word = words.at(int(random.bounded(words.size())));
            switch (random.bounded(40)) {
            case 0:
                word = "**" + word + "**";
                break;
            case 1:
                word = "*" + word + "*";
                break;
            case 2:
                word = "`" + word + "`";
                break;
            default:
                break;
            }
            out += (i ? " " : "") + word;
        }
        return out + (random.bounded(5) == 0 ? "?" : ".");
    };
    const auto body = [&] {
        // The last piece runs past the length: the texts come out at 100 to 800 characters.
        const int length = 100 + int(random.bounded(560));
        QByteArray out;
        while (out.size() < length) {
            switch (random.bounded(8)) {
            case 0:
                out += "\\n\\n*" + sentence() + "*";
                break;
            case 1:
                out += " \\\"" + sentence() + "\\\"";
                break;
            case 2:
                out += "\\n- " + sentence() + "\\n- " + sentence();
                break;
            case 3:
                out += "\\n> " + sentence();
                break;
            default:
                out += (out.isEmpty() ? "" : " ") + sentence();
                break;
            }
        }
        return out;
    };
    static const char* const months[] = { "January", "February", "March", "April", "May", "June",
        "July", "August", "September", "October", "November", "December" };
    QDateTime time(QDate(2023, 6, 19), QTime(14, 20));
    const auto shown = [&] {
        const int hour = time.time().hour() % 12 == 0 ? 12 : time.time().hour() % 12;
        return QByteArray(months[time.date().month() - 1]) + ' '
            + QByteArray::number(time.date().day()) + ", " + QByteArray::number(time.date().year())
            + ' ' + QByteArray::number(hour) + ':'
            + QByteArray::number(time.time().minute()).rightJustified(2, '0')
            + (time.time().hour() < 12 ? "am" : "pm");
    };

    QByteArray text
        = R"({"user_name":"Rob","character_name":"Bench","create_date":"2023-06-19@14h20m05s","chat_metadata":{"integrity":"0b7c1d2e-3f40-4a5b-8c6d-7e8f90a1b2c3","chat_id_hash":8960180917006247,"note_prompt":"","note_interval":1,"note_position":1,"note_depth":4,"note_role":0,"timedWorldInfo":{"sticky":{},"cooldown":{}},"tainted":true}})";
    for (int i = 0; i < chatMessages; ++i) {
        time = time.addSecs(30 + random.bounded(600));
        const QByteArray date = shown();
        if (i % 2 == 0) {
            text += "\n{\"name\":\"Rob\",\"is_user\":true,\"is_system\":false,\"send_date\":\""
                + date + "\",\"mes\":\"" + body()
                + "\",\"extra\":{\"isSmallSys\":false,\"token_count\":"
                + QByteArray::number(40 + random.bounded(200))
                + "},\"force_avatar\":\"User Avatars/user-default.png\"}";
            continue;
        }
        const int swipes = random.bounded(20) == 0 ? 2 + int(random.bounded(3)) : 1;
        QList<QByteArray> texts;
        for (int s = 0; s < swipes; ++s)
            texts << body();
        const int shownSwipe = int(random.bounded(swipes));
        QByteArray line
            = "\n{\"name\":\"Bench\",\"is_user\":false,\"is_system\":false,\"send_date\":\"" + date
            + "\",\"mes\":\"" + texts.at(shownSwipe)
            + "\",\"extra\":{\"api\":\"openai\",\"model\":\"gpt-4o-mini\",\"reasoning\":\"\","
              "\"token_count\":"
            + QByteArray::number(40 + random.bounded(200))
            + "},\"gen_started\":\"2023-06-19T12:20:05.123Z\",\"gen_finished\":"
              "\"2023-06-19T12:20:09.456Z\"";
        if (swipes == 1) {
            text += line + "}";
            continue;
        }
        line += ",\"swipe_id\":" + QByteArray::number(shownSwipe) + ",\"swipes\":[";
        for (int s = 0; s < swipes; ++s)
            line += (s ? ",\"" : "\"") + texts.at(s) + "\"";
        line += "],\"swipe_info\":[";
        for (int s = 0; s < swipes; ++s) {
            line += QByteArray(s ? "," : "") + "{\"send_date\":\"" + date
                + "\",\"gen_started\":\"2023-06-19T12:20:05.123Z\",\"gen_finished\":\"2023-06-"
                  "19T12:20:09.456Z\",\"extra\":{\"api\":\"openai\",\"model\":\"gpt-4o-mini\"}}";
        }
        text += line + "]}";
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
    QString realChatPath;
    qint64 character = 0;
    qint64 chat = 0;

    Fixture()
    {
        app = std::make_unique<AppContext>(
            std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("bench.db"))));
        cardPath = write(QStringLiteral("card.png"), tenMegabyteCard());
        chatPath = write(QStringLiteral("chat.jsonl"), bigChat());
        realChatPath = write(QStringLiteral("real.jsonl"), realShapedChat());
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

// Imports `path` with the previous import's checkpoint finished when each import starts, as for
// a single file. That wait happens outside the timed part; its CPU time still counts in
// all_cpu_ms.
void importWithIdleWorker(benchmark::State& state, const QString& path)
{
    Fixture& f = fixture();
    const ProcessCpu cpu(state);
    for (auto _ : state) {
        state.PauseTiming();
        wait(f.app->database().checkpointSettled());
        state.ResumeTiming();
        benchmark::DoNotOptimize(wait(f.app->chatImportService().importFile(path, f.character)));
    }
}

// A file shaped like those other programs write (display-form dates, keys not read, few
// swipes).
void ImportRealShapedChat10000Messages(benchmark::State& state)
{
    importWithIdleWorker(state, fixture().realChatPath);
}
BENCHMARK(ImportRealShapedChat10000Messages)->Unit(benchmark::kMillisecond);

void ImportChatIdleWorker10000Messages(benchmark::State& state)
{
    importWithIdleWorker(state, fixture().chatPath);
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
    // `--write-real-chat PATH` only writes the real-shaped chat file, for timing the
    // command-line import of it.
    if (argc == 3 && qstrcmp(argv[1], "--write-real-chat") == 0) {
        QFile file(QString::fromLocal8Bit(argv[2]));
        const QByteArray bytes = realShapedChat();
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
    }
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
