// Start-up time: from process start to the welcome page's load finished, for
// kestrova_app and for a bare QWebEngineView program loading the same page,
// and the memory of each process tree (its PSS, WebEngine's helper processes
// included) at that moment. Both run against the local demo site.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts each program as a child process with its output on pipes and stops the clock when a
// marker line turns up on its stderr. startOnce does one such run in a fixed order: spawn, wait
// for the marker, take the time, read the memory, stop the child. The benchmarks share one demo
// site process, started by the first call of site() and stopped at exit, whose printed base
// address goes into the arguments and the app's marker. Children inherit this process's environ,
// which is how AppHome points them at its folders.
extern char** environ;

namespace {

// A running child and the read ends of its two pipes. The value -1 means there is none, and stop
// relies on that to skip it.
struct Child {
    pid_t pid = -1;
    int errFd = -1;
    int outFd = -1;
};

// args[0] must be a path, as posix_spawn does not search PATH. The caller owns the result and has
// to hand it to stop.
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
    // argv only borrows the characters of args, which stay alive until posix_spawn has returned.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        std::abort();
    posix_spawn_file_actions_destroy(&fa);
    // The parent gives up its write ends; while it held them, read would never report the end of
    // the output after the child is gone.
    close(errPipe[1]);
    close(outPipe[1]);
    c.errFd = errPipe[0];
    c.outFd = outPipe[0];
    return c;
}

// Reads `fd` until a line containing `marker` appears; false on timeout or end.
bool waitFor(int fd, const std::string& marker, int timeoutMs, std::string* lineOut = nullptr)
{
    std::string buffer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The deadline may pass between the loop's test and this line; a negative timeout would
        // make poll wait for ever, so it is cut to 0.
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now())
                                 .count());
        if (poll(&p, 1, left > 0 ? left : 0) <= 0)
            continue;
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
        size_t pos;
        // A read can end in the middle of a line. Only whole lines are taken out and compared; the
        // rest stays in buffer until the next chunk completes it.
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

// Blocks until the child has ended, so nothing of it runs beside the next measurement. The reset
// at the end makes a second call do nothing.
void stop(Child& c)
{
    if (c.pid > 0) {
        kill(c.pid, SIGTERM);
        int status;
        waitpid(c.pid, &status, 0);
    }
    if (c.errFd >= 0)
        close(c.errFd);
    if (c.outFd >= 0)
        close(c.outFd);
    c = Child{};
}

struct Site {
    Child child;
    std::string base;
    std::string dataDir;
    Site()
    {
        // mkdtemp writes the folder's name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/kestrova-bench-XXXXXX";
        dataDir = mkdtemp(tmpl);
        child = spawn({KESTROVA_DEMO_SITE_BIN, "--port", "0", "--data", dataDir, "--key", "bench-key"});
        std::string line;
        char buf[256];
        // The first stdout line is the base address.
        ssize_t n = 0;
        // Waits without a timeout until the server has printed a full line or closed its stdout.
        while (line.find('\n') == std::string::npos && (n = read(child.outFd, buf, sizeof buf)) > 0)
            line.append(buf, size_t(n));
        base = line.substr(0, line.find('\n'));
    }
    ~Site()
    {
        // The server goes first, as it still uses the folder that is deleted next.
        stop(child);
        std::filesystem::remove_all(dataDir);
    }
};

Site& site()
{
    static Site s;
    return s;
}

// The PSS of a process and of every process below it, in KiB.
long treePssKb(pid_t pid)
{
    long kb = 0;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        // The match is anchored at the line's start and includes the colon, so "Pss_Anon:" does
        // not count. For "Pss:  1234 kB", stol skips the blanks and stops before the unit, which
        // gives 1234.
        if (line.rfind("Pss:", 0) == 0)
            kb += std::stol(line.substr(4));
    }
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // The kernel lists children under the thread that created them, so every thread is visited. A
    // process that ends meanwhile adds 0 for what can no longer be read: the error code keeps the
    // iterator from throwing.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;)
            kb += treePssKb(child);
    }
    return kb;
}

struct Start {
    bool ok = false;
    double seconds = 0;
    long pssKb = 0;
};

Start startOnce(const std::vector<std::string>& args, const std::string& marker)
{
    Start s;
    const auto start = std::chrono::steady_clock::now();
    Child c = spawn(args);
    s.ok = waitFor(c.errFd, marker, 60000);
    // Taken before the walk through /proc and before stop, so neither counts as start-up time. The
    // memory has to be read while the child is still alive.
    const auto end = std::chrono::steady_clock::now();
    s.seconds = std::chrono::duration<double>(end - start).count();
    if (s.ok)
        s.pssKb = treePssKb(c.pid);
    stop(c);
    return s;
}

void runStartup(benchmark::State& state, const std::vector<std::string>& args, const std::string& marker)
{
    for (auto _ : state) {
        const Start s = startOnce(args, marker);
        if (!s.ok) {
            state.SkipWithError("the page did not finish loading");
            return;
        }
        state.SetIterationTime(s.seconds);
    }
}

// A fresh configuration and data folder for the app, so it starts as on a
// new machine.
struct AppHome {
    std::string home;
    AppHome()
    {
        char tmpl[] = "/tmp/kestrova-bench-home-XXXXXX";
        home = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    }
    ~AppHome() { std::filesystem::remove_all(home); }
};

std::vector<std::string> appArgs()
{
    // Evaluated before startOnce is entered, so starting the site on the first call is not part of
    // a measured time.
    return {KESTROVA_APP_BIN, "--site", site().base};
}
std::string appMarker()
{
    return "Page finished loading: " + site().base + "/welcome";
}
std::vector<std::string> bareArgs()
{
    return {KESTROVA_BARE_WEBVIEW_BIN, site().base + "/welcome"};
}

void BM_KestrovaAppStartup(benchmark::State& state)
{
    // Has to exist before the first spawn, since its constructor sets the variables the child
    // inherits.
    AppHome home;
    runStartup(state, appArgs(), appMarker());
}

void BM_BareWebViewStartup(benchmark::State& state)
{
    runStartup(state, bareArgs(), "bare view finished");
}

// Sorts a copy, so the caller's vector keeps its iteration order, which setRatioCounters needs for
// its pairs. values must not be empty. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The ratio of the medians, and the smallest and largest ratio of one run
// of the app to the bare view's run beside it: the spread a loaded machine
// gives the figure.
void setRatioCounters(benchmark::State& state, const std::string& name, const std::vector<double>& app,
                      const std::vector<double>& bare)
{
    // Index i must mean the same iteration in both vectors. With app {900, 1100, 1000} and bare
    // {600, 500, 800} the pairs are 1.5, 2.2 and 1.25, while the ratio of the medians is 1000 /
    // 600, about 1.67.
    std::vector<double> pairs;
    for (size_t i = 0; i < app.size(); ++i)
        pairs.push_back(app[i] / bare[i]);
    state.counters[name] = median(app) / median(bare);
    state.counters[name + "_min"] = *std::min_element(pairs.begin(), pairs.end());
    state.counters[name + "_max"] = *std::max_element(pairs.begin(), pairs.end());
}

// The app and the bare view started in turn, each iteration one of each
// (which goes first alternates): the app's median time and memory over the
// bare view's.
void BM_StartupAgainstBareView(benchmark::State& state)
{
    AppHome home;
    std::vector<double> appMs, bareMs, appPssMb, barePssMb;
    for (auto _ : state) {
        Start app, bare;
        // The size is the number of finished iterations: the bare view goes first in iterations 0,
        // 2, 4 and the app in 1, 3, 5.
        if (appMs.size() % 2 == 0) {
            bare = startOnce(bareArgs(), "bare view finished");
            app = startOnce(appArgs(), appMarker());
        } else {
            app = startOnce(appArgs(), appMarker());
            bare = startOnce(bareArgs(), "bare view finished");
        }
        if (!app.ok || !bare.ok) {
            state.SkipWithError("a page did not finish loading");
            return;
        }
        appMs.push_back(app.seconds * 1000);
        bareMs.push_back(bare.seconds * 1000);
        appPssMb.push_back(double(app.pssKb) / 1024);
        barePssMb.push_back(double(bare.pssKb) / 1024);
        // The reported time is the app's alone; the bare view shows up only in the counters.
        state.SetIterationTime(app.seconds);
    }
    state.counters["app_ms"] = median(appMs);
    state.counters["bare_ms"] = median(bareMs);
    setRatioCounters(state, "time_ratio", appMs, bareMs);
    state.counters["app_pss_mb"] = median(appPssMb);
    state.counters["bare_pss_mb"] = median(barePssMb);
    setRatioCounters(state, "pss_ratio", appPssMb, barePssMb);
}

} // namespace

// UseManualTime reports what SetIterationTime was given, which leaves out stopping the child and
// reading its memory.
BENCHMARK(BM_BareWebViewStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KestrovaAppStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BareWebViewStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KestrovaAppStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_StartupAgainstBareView)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
