// Start-up time: from process start to the welcome page's load finished, for
// kestrova_app and for a bare QWebEngineView program loading the same page.
// Both run against the local demo site.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Launches each program as a child process and takes the time from just before the spawn until a
// marker line shows up on the child's stderr. One demo site process serves all runs; it starts on
// first use, while the arguments are prepared and no clock is running, and is stopped when the
// benchmark exits. Children inherit this process's environment through environ, which is how the
// app gets its own config and data directories.
extern char** environ;

namespace {

// A plain handle without a destructor: whoever holds it must pass it to stop() once. The value -1
// marks a field that owns nothing.
struct Child {
    pid_t pid = -1;
    int errFd = -1;
    int outFd = -1;
};

// Starts args[0], which must be a path as PATH is not searched, with stdout and stderr going into
// pipes. The argv pointers borrow from args, which outlives the call. Failure aborts the
// benchmark.
Child spawn(const std::vector<std::string>& args)
{
    int errPipe[2];
    int outPipe[2];
    if (pipe(errPipe) != 0 || pipe(outPipe) != 0)
        std::abort();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_addclose(&fa, errPipe[0]);
    posix_spawn_file_actions_addclose(&fa, outPipe[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write ends, or reading would never report the end after the child
    // exits.
    close(errPipe[1]);
    close(outPipe[1]);
    c.errFd = errPipe[0];
    c.outFd = outPipe[0];
    return c;
}

// Reads `fd` until a line containing `marker` appears; false on timeout or end.
bool waitFor(int fd, const std::string& marker, int timeoutMs, std::string* lineOut = nullptr)
{
    // Local to the call: whatever was read beyond the matching line is gone for a later call.
    std::string buffer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
        // The time left is clamped to 0 because poll takes a negative timeout as endless. A
        // timeout or an interrupted call goes back to the deadline check.
        if (poll(&p, 1, left > 0 ? left : 0) <= 0)
            continue;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
        size_t pos;
        // One read may bring several lines or part of one; an unfinished tail stays in the buffer
        // until its newline arrives.
        while ((pos = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, pos);
            buffer.erase(0, pos + 1);
            if (line.find(marker) != std::string::npos) {
                if (lineOut)
                    *lineOut = line;
                return true;
            }
        }
    }
    return false;
}

void stop(Child& c)
{
    // The check matters: kill with pid -1 would signal every process the user may signal. Waiting
    // reaps the child, so the next start does not overlap with it.
    if (c.pid > 0) {
        kill(c.pid, SIGTERM);
        int status;
        waitpid(c.pid, &status, 0);
    }
    if (c.errFd >= 0)
        close(c.errFd);
    if (c.outFd >= 0)
        close(c.outFd);
    // Cleared, so a second stop does nothing.
    c = Child{};
}

struct Site {
    Child child;
    std::string base;
    std::string dataDir;
    Site()
    {
        // A writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/kestrova-bench-XXXXXX";
        dataDir = mkdtemp(tmpl);
        child = spawn({KESTROVA_DEMO_SITE_BIN, "--port", "0", "--data", dataDir, "--key", "bench-key"});
        std::string line;
        char buf[256];
        // The first stdout line is the base address.
        ssize_t n = 0;
        // The address may come in pieces, so reading goes on to the newline or the end of the
        // output.
        while (line.find('\n') == std::string::npos && (n = read(child.outFd, buf, sizeof buf)) > 0)
            line.append(buf, size_t(n));
        base = line.substr(0, line.find('\n'));
    }
    ~Site()
    {
        // The server must be gone before its data directory is removed.
        stop(child);
        std::filesystem::remove_all(dataDir);
    }
};

Site& site()
{
    static Site s;
    return s;
}

void runStartup(benchmark::State& state, const std::vector<std::string>& args, const std::string& marker)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Child c = spawn(args);
        const bool ok = waitFor(c.errFd, marker, 60000);
        // Taken before stop, so the child's shutdown does not count.
        const auto end = std::chrono::steady_clock::now();
        stop(c);
        if (!ok) {
            state.SkipWithError("the page did not finish loading");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void BM_KestrovaAppStartup(benchmark::State& state)
{
    const std::string welcome = site().base + "/welcome";
    char tmpl[] = "/tmp/kestrova-bench-home-XXXXXX";
    // Made once per call, so its iterations share it and later starts find whatever earlier ones
    // left there.
    const std::string home = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // The marker holds the full address, so a finish reported for an unrelated page does not end
    // the timing.
    runStartup(state, {KESTROVA_APP_BIN, "--site", site().base}, "Page finished loading: " + welcome);
    std::filesystem::remove_all(home);
}

void BM_BareWebViewStartup(benchmark::State& state)
{
    runStartup(state, {KESTROVA_BARE_WEBVIEW_BIN, site().base + "/welcome"}, "bare view finished");
}

} // namespace

// Benchmarks run in the order registered, so the two programs alternate and each gets two sets of
// five starts. Comparing the sets shows effects of order, such as file caches still cold in the
// first.
BENCHMARK(BM_BareWebViewStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KestrovaAppStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareWebViewStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KestrovaAppStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
