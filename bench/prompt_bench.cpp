// The prompt engine on a large chat: loading the history of 10,000 stored messages, lorebook
// activation over three active lorebooks of 100 entries each, and building the context with an
// 8,000-token budget for history and card (context window 9,280, reply 1,280).
//
// The file is built once, in a temporary folder, before the benchmarks run. Everything goes
// through the app's own service graph (AppContext over AppDatabase and its worker thread), as a
// send does: the figures include the hop to the worker and back.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"
#include "data/repositories/entityconversions.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/contextbuilder.h"
#include "domain/services/lorebookservice.h"
#include "domain/services/tokencounter.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int messageCount = 10000;
constexpr int entriesPerBook = 100;
constexpr int contextMaxTokens = 9280;
constexpr int maxTokens = 1280;

// Splits the text once, on first use, and hands out the same list afterwards. The split is on
// single spaces, so "*leans" and "closer*" are two separate words and "\"really?\"" keeps its
// quotes.
const QStringList& vocabulary()
{
    static const QStringList words = QStringLiteral(
        "the lantern harbor tide whispered across quiet stones while she smiled and asked "
        "about tomorrow ship rain *leans closer* \"really?\" yes of course night market spice")
                                         .split(QLatin1Char(' '));
    return words;
}

// Draws a target length in characters, then appends random words until the text reaches it. Words
// are not cut, so the result can pass maxLength: with a target of 300 and 299 characters so far, a
// space and "whispered" bring it to 309.
QString words(QRandomGenerator& random, int minLength, int maxLength)
{
    // bounded() excludes its upper limit; the + 1 makes maxLength itself a possible target.
    const int length = minLength + int(random.bounded(maxLength - minLength + 1));
    QString text;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += vocabulary().at(int(random.bounded(qsizetype(vocabulary().size()))));
    }
    return text;
}

// Members are destroyed in reverse order, so app, which holds the database open, goes before dir,
// whose destructor deletes the folder. Keep dir declared first.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppContext> app;
    // Row ids, zero until build() has inserted the character and the chat; the helpers below pass
    // them to the services.
    qint64 character = 0;
    qint64 chat = 0;
};

// Invented place names used as keys, a few of which the messages mention.
QString placeName(int book, int entry)
{
    // The "x" keeps the two numbers apart: book 1 with entry 12 gives "place1x12", book 11 with
    // entry 2 would give "place11x2".
    return QStringLiteral("place%1x%2").arg(book).arg(entry);
}

// Fills the empty database with one character, persona and chat, then the messages and lorebooks.
// Needs f.app to be set. The card and persona are made on the calling thread, the rest in a single
// job handed to the database.
void build(Fixture& f)
{
    // The fixed seed gives the same sequence of draws on each run, which keeps figures comparable.
    // Adding or removing a draw changes the texts generated after it.
    QRandomGenerator random(20261215);
    CharacterEntity card({ .name = QStringLiteral("Aria"),
        .description = words(random, 1800, 2200),
        .personality = words(random, 300, 400),
        .scenario = words(random, 400, 500),
        .exampleDialogs = QStringLiteral("<START>\n{{user}}: ") + words(random, 100, 200)
            + QStringLiteral("\n{{char}}: ") + words(random, 400, 600)
            + QStringLiteral("\n<START>\n{{user}}: ") + words(random, 100, 200)
            + QStringLiteral("\n{{char}}: ") + words(random, 400, 600),
        .systemPrompt
        = QStringLiteral("You are {{char}}, talking with {{user}}. ") + words(random, 300, 400),
        .postHistoryInstructions = QStringLiteral("Stay in character as {{char}}.") });
    PersonaEntity persona(
        { .name = QStringLiteral("Sam"), .description = words(random, 200, 300) });

    // Captures f, random, card and persona by reference, so the job must be finished before
    // build() returns; the wait at the end ensures that.
    auto body = [&](Connection& c) {
        // One transaction spans the more than 10,000 inserts, so they are not committed one by
        // one.
        Transaction transaction(c);
        // The character and persona go in first because the chat row needs both ids, and the third
        // lorebook needs the character's.
        f.character = TableWriter::insert(
            c, QStringLiteral("characters"), EntityConversions::toNewRow(card));
        const qint64 personaId = TableWriter::insert(
            c, QStringLiteral("personas"), EntityConversions::toNewRow(persona));
        f.chat = TableWriter::insert(c, QStringLiteral("chats"),
            EntityConversions::toNewRow(ChatEntity(
                { .characterId = f.character, .personaId = personaId, .title = "Long" })));
        for (int i = 0; i < messageCount; ++i) {
            // Even positions are the user's and odd ones the assistant's, so the chat opens with a
            // user message and ends, at 9,999, with a longer assistant one.
            const bool user = i % 2 == 0;
            QString text = user ? words(random, 40, 300) : words(random, 200, 900);
            // Positions 3, 13, 23 and so on are odd, so the macro lands in 1,000 assistant
            // messages and in none of the user's.
            if (i % 10 == 3) // a macro now and then, so some messages are expanded
                text += QStringLiteral(" {{user}}");
            // Multiples of 50 are even, so 200 user messages name a place. The draw stops at entry
            // 39, which leaves entries 40 to 99 of each book unmentioned by messages.
            if (i % 50 == 0) // now and then a place is mentioned
                text += QLatin1Char(' ')
                    + placeName(int(random.bounded(3)), int(random.bounded(40)));
            MessagesDao::insertMessage(c,
                db::MessagesCompanion::insert(
                    f.chat, user ? QStringLiteral("user") : QStringLiteral("assistant"), text, i));
        }
        // Three books: linked to the chat, global, and the character's own.
        for (int book = 0; book < 3; ++book) {
            LorebookEntity lorebook({ .name = QStringLiteral("Book %1").arg(book),
                .isGlobal = book == 1,
                .scanDepth = 10,
                .tokenBudget = 1000,
                .ttl = 3,
                .recursiveScanning = book == 2 });
            // The entity with the character set is assigned back, and this has to happen before
            // the row is inserted below.
            if (book == 2)
                lorebook = lorebook.withCharacterId(f.character);
            const qint64 bookId = TableWriter::insert(
                c, QStringLiteral("lorebooks"), EntityConversions::toNewRow(lorebook));
            // The link row refers to the book by id, so it can only be written after the book's
            // insert.
            if (book == 0) {
                c.execute(QStringLiteral("INSERT INTO chat_lorebook_links (chat_id, lorebook_id) "
                                         "VALUES (?, ?)"),
                    { f.chat, bookId });
            }
            for (int e = 0; e < entriesPerBook; ++e) {
                // Each content ends with the first key of the next entry, and entry 99 wraps to
                // entry 0, so a book forms a closed ring that the recursive one can follow. The
                // flags come from e: entry 10 has priority 3, is selective, is not constant and
                // sits at before_char. Each book has 20 selective entries and 2 constant ones. The
                // secondary key "lantern" is a vocabulary word, so it turns up often in the
                // messages.
                LorebookEntryEntity entry({ .lorebookId = bookId,
                    .name = placeName(book, e),
                    .keys = { placeName(book, e), QStringLiteral("Key %1-%2").arg(book).arg(e) },
                    .secondaryKeys = { QStringLiteral("lantern") },
                    .content = words(random, 100, 600) + QLatin1Char(' ')
                        + placeName(book, (e + 1) % entriesPerBook),
                    .isEnabled = true,
                    .insertionOrder = e,
                    .priority = e % 7,
                    .selective = e % 5 == 0,
                    .constant = e < 2,
                    .position
                    = e % 2 ? QStringLiteral("after_char") : QStringLiteral("before_char") });
                TableWriter::insert(
                    c, QStringLiteral("lorebook_entries"), EntityConversions::toNewRow(entry));
            }
        }
        transaction.commit();
    };
    // Blocks until the job is done; after this f.character and f.chat hold their ids.
    BlockingWait::wait(f.app->database().run(body));
}

// Owned here so main() can close the database and remove the file before it returns.
std::unique_ptr<Fixture>& fixtureHolder()
{
    // Stays empty until fixture() is first called, so the reset in main() does nothing if no
    // benchmark ran.
    static std::unique_ptr<Fixture> holder;
    return holder;
}

Fixture& fixture()
{
    // The initializer runs once, so repeated runs of a benchmark share one database. Callers ask
    // for the fixture ahead of their timed loop, which keeps the build out of the figures. The
    // holder owns the object and this is a bare pointer to it: fixture() must not be called after
    // main() has reset the holder.
    static Fixture* instance = [] {
        auto* f = (fixtureHolder() = std::make_unique<Fixture>()).get();
        f->app = std::make_unique<AppContext>(
            std::make_unique<AppDatabase>(f->dir.filePath(QStringLiteral("prompt.db"))));
        build(*f);
        return f;
    }();
    return *instance;
}

// Waits for the stored rows, then converts them to entities on the calling thread, so benchmarks
// that time this count both parts.
QList<MessageEntity> loadHistory(Fixture& f)
{
    return EntityConversions::toEntities(
        BlockingWait::wait(f.app->messagesDao().getMessagesForChat(f.chat)));
}

// Runs the lorebook matching for the fixture's chat and waits for it. Some callers read the
// optional without testing it, so they depend on the fixture's books yielding a result.
std::optional<LorebookMatchResult> activate(Fixture& f, const QList<MessageEntity>& history)
{
    return BlockingWait::wait(
        f.app->lorebookService().getMatchesForChat(f.chat, history, f.character));
}

// Gathers what buildContext() needs without touching the database, so it can be prepared once or
// repeated inside a timed loop.
ContextBuilder::Inputs inputs(const ResolvedChatContext& context,
    const QList<MessageEntity>& history, const std::optional<LorebookMatchResult>& lore)
{
    ContextBuilder::Inputs in;
    in.cardFormatter = context.prompt.cardFormatter;
    in.character = context.character;
    in.history = history;
    in.lorebookResult = lore;
    in.persona = context.persona;
    in.preHistory = context.prompt.preHistory;
    in.postHistory = context.prompt.postHistory;
    // Both limits come from the constants above, not from the resolved context, so the budget
    // stays fixed at 9,280 - 1,280 = 8,000.
    in.contextMaxTokens = contextMaxTokens;
    in.maxTokens = maxTokens;
    return in;
}

ResolvedChatContext resolve(Fixture& f)
{
    return BlockingWait::wait(f.app->chatContextResolver().resolveChat(f.chat));
}

void BuildContext(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<MessageEntity> history = loadHistory(f);
    const ContextBuilder::Inputs in = inputs(resolve(f), history, activate(f, history));
    // Declared outside the loop so that the counters can be read from the last build once timing
    // has ended.
    ContextBuildResult result;
    for (auto _ : state) {
        result = f.app->contextBuilder().buildContext(in);
        benchmark::DoNotOptimize(result.messages.constData());
    }
    state.counters["messages"] = double(result.messages.size());
    state.counters["tokens"] = double(TokenCounter::countMessagesTokens(result.messages));
    state.counters["lore_entries"] = double(in.lorebookResult->matchedEntries.size());
}
// buildContext() runs on the calling thread, so the default CPU time fits. The benchmarks that
// wait for the worker use UseRealTime(), since the calling thread's CPU time would miss the work
// done there.
BENCHMARK(BuildContext)->Unit(benchmark::kMillisecond);

// The prompt inspector's build: the same work plus the report.
void BuildContextWithReport(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<MessageEntity> history = loadHistory(f);
    const ContextBuilder::Inputs in = inputs(resolve(f), history, activate(f, history));
    for (auto _ : state) {
        // A new report for each iteration, so entries do not pile up and its creation and
        // destruction are part of the time.
        PromptReport report;
        const ContextBuildResult result = f.app->contextBuilder().buildContext(in, &report);
        benchmark::DoNotOptimize(report.leftOut.constData());
        benchmark::DoNotOptimize(result.messages.constData());
    }
}
BENCHMARK(BuildContextWithReport)->Unit(benchmark::kMillisecond);

// The inspector's activation: every entry explained, nothing written.
void ExplainedActivation(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<MessageEntity> history = loadHistory(f);
    for (auto _ : state) {
        const LorebookService::ExplainedMatches explained
            = BlockingWait::wait(f.app->lorebookService().explainMatchesForChat(
                f.chat, history, f.character, true, true));
        benchmark::DoNotOptimize(explained.entries.constData());
    }
}
BENCHMARK(ExplainedActivation)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // The list is destroyed at the end of each iteration, so freeing 10,000 entities is timed
        // too.
        const QList<MessageEntity> history = loadHistory(f);
        benchmark::DoNotOptimize(history.constData());
    }
}
BENCHMARK(LoadHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

void Activation(benchmark::State& state)
{
    Fixture& f = fixture();
    // Loaded once, ahead of the loop, so only the matching and its wait are measured.
    const QList<MessageEntity> history = loadHistory(f);
    for (auto _ : state) {
        const auto lore = activate(f, history);
        benchmark::DoNotOptimize(lore->matchedEntries.constData());
    }
}
BENCHMARK(Activation)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a send costs between storing the user message and handing the prompt to the client.
void LoadActivateBuild(benchmark::State& state)
{
    Fixture& f = fixture();
    // Resolved once, so the time for looking up the character, persona and prompt settings is not
    // included.
    const ResolvedChatContext context = resolve(f);
    for (auto _ : state) {
        // The order is fixed by the data: activation scans the history, and the build takes both.
        const QList<MessageEntity> history = loadHistory(f);
        const auto lore = activate(f, history);
        const ContextBuildResult result
            = f.app->contextBuilder().buildContext(inputs(context, history, lore));
        benchmark::DoNotOptimize(result.messages.constData());
    }
}
BENCHMARK(LoadActivateBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize() has removed the flags it knows, so anything left is a mistake; leaving here
    // avoids building the database for nothing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv); // AppDatabase hands results back through the event loop
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the last benchmark and precede the return, while the QCoreApplication still
    // exists; left to static destruction, the fixture would outlive it.
    fixtureHolder().reset();
    return 0;
}
