// Start-up time and memory: spawns loomwell_startup_child once per iteration and times the wall
// clock from the spawn to the child's "first-frame" line. The child's own figures come along as
// counters: rss_MB / hwm_MB (VmRSS / VmHWM about 500 ms after the first frame), child_ms (first
// frame counted from the kernel's process start time) and the steps of its start sequence.
//
// StartupCold gives every iteration a new, empty documents folder, so the database is created;
// StartupWarm starts again and again on one folder whose database already exists.
//
// The child is found next to this program (set at build time); LOOMWELL_STARTUP_CHILD overrides
// it. It inherits the environment, so QT_QPA_PLATFORM chooses the platform being measured.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int iterations = 10;
constexpr auto childTimeout = std::chrono::seconds(60);

struct ChildRun {
    double wallMs = 0; // spawn to the first-frame line, as seen from here
    double childMs = 0; // the child's own process-start to first frame
    double mainMs = 0, appMs = 0, startMs = 0, frameMs = 0; // its steps
    double rssKb = 0, hwmKb = 0;
    std::string error; // empty when the run went through
};

std::string childPath()
{
    if (const char* path = std::getenv("LOOMWELL_STARTUP_CHILD"); path && *path)
        return path;
    return LOOMWELL_STARTUP_CHILD;
}

// A private scratch folder per benchmark, removed when it goes.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "loomwell-startup.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_root = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        if (!m_root.empty())
            fs::remove_all(m_root, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool ok() const { return !m_root.empty(); }
    fs::path newDocuments()
    {
        fs::path path = m_root / ("documents-" + std::to_string(m_next++));
        fs::create_directory(path);
        return path;
    }
    fs::path log() const { return m_root / "child-stderr.log"; }

private:
    fs::path m_root;
    int m_next = 0;
};

std::string lastLineOf(const fs::path& file)
{
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty())
            last = line;
    }
    return last;
}

// Reads "key=value" pairs off a steps line.
double stepValue(const std::string& line, const std::string& key)
{
    const auto at = line.find(key + '=');
    return at == std::string::npos ? 0 : std::strtod(line.c_str() + at + key.size() + 1, nullptr);
}

ChildRun runChild(const fs::path& documents, const fs::path& log)
{
    ChildRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        run.error = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Qt's chatter goes to a file, so it neither garbles the table nor costs terminal time.
    posix_spawn_file_actions_addopen(
        &actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const std::string program = childPath();
    const std::string folder = documents.string();
    std::vector<char*> argv { const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()),
        nullptr };

    pid_t pid = 0;
    const auto spawnedAt = Clock::now();
    const int spawnError
        = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawnError != 0) {
        close(out[0]);
        run.error = "cannot start " + program + ": " + std::strerror(spawnError);
        return run;
    }

    std::string pending;
    bool framed = false, measured = false;
    const auto deadline = spawnedAt + childTimeout;
    while (!measured) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd poller { out[0], POLLIN, 0 };
        const int ready = poll(&poller, 1, int(std::max<long long>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            run.error = "the child gave no first frame and memory figure in time";
            kill(pid, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const auto readAt = Clock::now();
        pending.append(buffer, size_t(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            if (key == "first-frame" && !framed) {
                framed = true;
                run.wallMs = std::chrono::duration<double, std::milli>(readAt - spawnedAt).count();
                fields >> run.childMs;
            } else if (key == "steps") {
                run.mainMs = stepValue(line, "exec-to-main");
                run.appMs = stepValue(line, "app");
                run.startMs = stepValue(line, "start");
                run.frameMs = stepValue(line, "to-frame");
            } else if (key == "rss") {
                fields >> run.rssKb >> run.hwmKb;
                measured = true;
            }
        }
    }
    close(out[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (run.error.empty() && !(framed && measured)) {
        run.error = "the child ended early";
        if (WIFEXITED(status))
            run.error += " (exit " + std::to_string(WEXITSTATUS(status)) + ")";
        else if (WIFSIGNALED(status))
            run.error += " (signal " + std::to_string(WTERMSIG(status)) + ")";
    }
    if (!run.error.empty()) {
        if (const std::string said = lastLineOf(log); !said.empty())
            run.error += ": " + said;
    }
    return run;
}

void report(benchmark::State& state, const std::vector<ChildRun>& runs)
{
    if (runs.empty())
        return;
    double worst = 0;
    ChildRun sum;
    for (const ChildRun& run : runs) {
        worst = std::max(worst, run.wallMs);
        sum.childMs += run.childMs;
        sum.mainMs += run.mainMs;
        sum.appMs += run.appMs;
        sum.startMs += run.startMs;
        sum.frameMs += run.frameMs;
        sum.rssKb += run.rssKb;
        sum.hwmKb += run.hwmKb;
    }
    const double count = double(runs.size());
    state.counters["worst_ms"] = worst;
    state.counters["child_ms"] = sum.childMs / count;
    state.counters["main_ms"] = sum.mainMs / count;
    state.counters["app_ms"] = sum.appMs / count;
    state.counters["start_ms"] = sum.startMs / count;
    state.counters["frame_ms"] = sum.frameMs / count;
    state.counters["rss_MB"] = sum.rssKb / count / 1024.0;
    state.counters["hwm_MB"] = sum.hwmKb / count / 1024.0;
}

// Runs the child once untimed and then once per iteration. `documentsFor` gives the folder of
// each run: a new one for a cold start, the same one for a warm start. The untimed run warms the
// page, font and shader caches, so the first measured run is no different from the last.
template <typename DocumentsFor>
void measureStarts(benchmark::State& state, Scratch& scratch, DocumentsFor documentsFor)
{
    if (const ChildRun first = runChild(documentsFor(), scratch.log()); !first.error.empty()) {
        state.SkipWithError(first.error.c_str());
        return;
    }
    std::vector<ChildRun> runs;
    for (auto _ : state) {
        const ChildRun run = runChild(documentsFor(), scratch.log());
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            break;
        }
        state.SetIterationTime(run.wallMs / 1000.0);
        runs.push_back(run);
    }
    report(state, runs);
}

void StartupCold(benchmark::State& state)
{
    Scratch scratch;
    if (!scratch.ok()) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    measureStarts(state, scratch, [&scratch] { return scratch.newDocuments(); });
}

void StartupWarm(benchmark::State& state)
{
    Scratch scratch;
    if (!scratch.ok()) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    // The untimed run creates the database the measured ones open.
    const fs::path documents = scratch.newDocuments();
    measureStarts(state, scratch, [&documents] { return documents; });
}

} // namespace

BENCHMARK(StartupCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
BENCHMARK(StartupWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);

BENCHMARK_MAIN();
