// kestrova-demo-site: a small local stand-in for the Kestrova web site, used
// by tests and offline demos. It serves a welcome page, a list page, a
// WordPress-like posts feed and the post submission endpoint.
#include "post_store.h"
#include "recording_server.h"
#include "site.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// parseArgs() spells out the option names on its own, so a new option has to be added there and in
// this text. --help prints it to stdout, usageError() to stderr.
const char* const kUsage =
    "usage: kestrova-demo-site --port N|0 --data DIR [--key KEY | --key-file FILE]\n"
    "                          [--users-file FILE] [--bind ADDR] [--test-hooks]\n"
    "                          [--blocked-prefix URL] [--wordpress-shape] [--verbose]\n"
    "\n"
    "  --port N             port to listen on; 0 picks a free one\n"
    "  --data DIR           directory of posts.json (created and seeded when missing)\n"
    "  --key KEY            submission key expected in the x-api-key header\n"
    "  --key-file FILE      read the submission key from FILE (outer white space trimmed)\n"
    "                       without a key every submission is refused\n"
    "  --users-file FILE    WordPress REST API users, one a line: NAME:ROLE:APPLICATION PASSWORD\n"
    "                       (ROLE editor also makes categories, author publishes,\n"
    "                       contributor writes drafts, subscriber\n"
    "                       nothing); without users every REST write is refused\n"
    "  --bind ADDR          address to bind (default 127.0.0.1)\n"
    "  --test-hooks         enable the /__test/ endpoints (tests only)\n"
    "  --blocked-prefix URL add a link and an embedded frame into URL to the pages\n"
    "  --wordpress-shape    answer as an unmodified WordPress: no /welcome and /list/,\n"
    "                       no strURL meta, slugs from the title\n"
    "  --verbose            one line per request on stderr\n"
    "\n"
    "The first line on stdout is the base address, once the site listens.\n";

// The command line as parseArgs() read it. A port of -1 means "not given", which leaves 0 free for
// "pick one". The optional members tell an option that was left out from one given with an empty
// value.
struct Options {
    int port = -1;
    std::string dataDir;
    std::optional<std::string> key;
    std::optional<std::string> keyFile;
    std::optional<std::string> usersFile;
    std::string bind = "127.0.0.1";
    bool testHooks = false;
    std::string blockedPrefix;
    bool verbose = false;
    bool wordpressShape = false;
};

// Ends the process with status 2, so a script can tell a wrong command line from a failure to
// start, for which main() returns 1.
[[noreturn]] void usageError(const std::string& message)
{
    std::fprintf(stderr, "kestrova-demo-site: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

Options parseArgs(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read it as an option too. The next argument is taken whatever it looks like: "--key
        // --verbose" sets the key to "--verbose".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--port") {
            const std::string v = value();
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            // The empty check is needed because strtol() leaves end at the terminating zero of an
            // empty string, which would pass as port 0. "80x" stops at the x and is refused; a
            // number too large for long comes back as the largest long and fails the range test.
            if (v.empty() || *end != '\0' || p < 0 || p > 65535)
                usageError("--port must be a number from 0 to 65535");
            o.port = static_cast<int>(p);
        } else if (arg == "--data") {
            o.dataDir = value();
        } else if (arg == "--key") {
            o.key = value();
        } else if (arg == "--key-file") {
            o.keyFile = value();
        } else if (arg == "--users-file") {
            o.usersFile = value();
        } else if (arg == "--bind") {
            o.bind = value();
        } else if (arg == "--test-hooks") {
            o.testHooks = true;
        } else if (arg == "--blocked-prefix") {
            o.blockedPrefix = value();
        } else if (arg == "--wordpress-shape") {
            o.wordpressShape = true;
        } else if (arg == "--verbose") {
            o.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            usageError("unknown argument " + arg);
        }
    }
    // Required and conflicting options are checked after the loop, so they may be given in any
    // order.
    if (o.port < 0)
        usageError("--port is required");
    if (o.dataDir.empty())
        usageError("--data is required");
    if (o.key && o.keyFile)
        usageError("give either --key or --key-file, not both");
    return o;
}

std::string trim(const std::string& s)
{
    const char* ws = " \t\r\n\f\v";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return std::string();
    // For " ab\n" b is 1 and the last kept character is at 2, so the length is 2 - 1 + 1 = 2. The
    // early return above covers text of white space alone, where b is npos.
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Turns the bind address into a host a client can connect to. The wildcard addresses stand for
// every interface, so loopback takes their place. An IPv6 address needs brackets, or its colons
// would run into the port: "::1" becomes "[::1]".
std::string hostForUrl(const std::string& bind)
{
    if (bind == "0.0.0.0")
        return "127.0.0.1";
    if (bind == "::")
        return "[::1]";
    if (bind.find(':') != std::string::npos)
        return "[" + bind + "]";
    return bind;
}

} // namespace

int main(int argc, char** argv)
{
    const Options opts = parseArgs(argc, argv);

    std::optional<std::string> key = opts.key;
    if (opts.keyFile) {
        std::ifstream in(*opts.keyFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kestrova-demo-site: cannot read the key file %s\n", opts.keyFile->c_str());
            return 1;
        }
        std::stringstream buf;
        buf << in.rdbuf();
        // Trimming drops the line end that editors leave in a key file; with it the key would not
        // equal the one sent in a header.
        key = trim(buf.str());
    }

    std::vector<demo::WpUser> users;
    if (opts.usersFile) {
        std::ifstream in(*opts.usersFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kestrova-demo-site: cannot read the users file %s\n", opts.usersFile->c_str());
            return 1;
        }
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so the number in the error
            // message is the line an editor shows.
            ++lineNo;
            // getline() removes only the "\n"; the "\r" of a file with Windows line ends would
            // otherwise become part of the password.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (trim(line).empty() || trim(line)[0] == '#')
                continue;
            // Only the first two colons split the line, so a password may hold more of them. In
            // "anna:author:ab cd:ef" a is 4 and b is 11, which gives the role "author" (6
            // characters from 5) and the password "ab cd:ef". With fewer than two colons u stays
            // empty and is refused below.
            const size_t a = line.find(':');
            const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            demo::WpUser u;
            if (b != std::string::npos) {
                u.name = line.substr(0, a);
                u.role = line.substr(a + 1, b - a - 1);
                u.appPassword = line.substr(b + 1);
            }
            if (u.name.empty() || u.appPassword.empty()
                || (u.role != "editor" && u.role != "author" && u.role != "contributor" && u.role != "subscriber")) {
                // One bad line stops the start instead of being skipped. The message names the
                // line by number and leaves out its text, which may hold a password.
                std::fprintf(stderr, "kestrova-demo-site: %s line %d is not NAME:ROLE:PASSWORD with the role "
                                     "editor, author, contributor or subscriber\n", opts.usersFile->c_str(), lineNo);
                return 1;
            }
            users.push_back(std::move(u));
        }
    }

    // Signals are taken by one thread with sigwait; every other thread,
    // including httplib's workers, inherits the blocked mask.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGUSR1);
    // Must come before the first thread is started, since a thread takes over the mask of its
    // creator. A SIGTERM that arrives from here on stays pending until signalThread waits for it.
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    // Without this, writing to a connection the client has closed could end the whole process;
    // ignored, the write fails with an error instead.
    std::signal(SIGPIPE, SIG_IGN);

    // Optional so that it can be built inside the try block and still outlive it.
    std::optional<demo::PostStore> store;
    try {
        store.emplace(opts.dataDir);
    } catch (const demo::StoreError& e) {
        std::fprintf(stderr, "kestrova-demo-site: %s\n", e.what());
        return 1;
    }

    demo::RecordingServer server;
    int port = opts.port;
    // The system's choice replaces the 0 in port, so both the base address and any later
    // bind_to_port() use the real number.
    if (port == 0) {
        port = server.bind_to_any_port(opts.bind);
        if (port < 0) {
            std::fprintf(stderr, "kestrova-demo-site: cannot listen on %s\n", opts.bind.c_str());
            return 1;
        }
    } else if (!server.bind_to_port(opts.bind, port)) {
        std::fprintf(stderr, "kestrova-demo-site: cannot listen on %s port %d\n", opts.bind.c_str(), port);
        return 1;
    }

    demo::SiteConfig config;
    config.baseUrl = "http://" + hostForUrl(opts.bind) + ":" + std::to_string(port);
    config.key = key;
    config.testHooks = opts.testHooks;
    config.blockedPrefix = opts.blockedPrefix;
    config.verbose = opts.verbose;
    config.wordpressShape = opts.wordpressShape;
    config.users = users;
    demo::Site site(server, *store, config);

    // Tells signalThread that no further listen_after_bind() will follow; until then it keeps
    // calling stop().
    std::atomic<bool> listenReturned{false};
    std::thread signalThread([&] {
        int sig = 0;
        sigwait(&sigs, &sig);
        // Comes before stop(), so that when listening returns the loop in main() already sees the
        // shutdown and does not listen again.
        server.beginShutdown();
        // A signal can come before listen_after_bind has started running;
        // stop() does nothing then, so keep asking until it has returned.
        while (!listenReturned) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::printf("%s\n", config.baseUrl.c_str());
    // Stdout to a pipe is buffered in blocks, so without the flush a program waiting for the
    // address would get nothing while the site runs.
    std::fflush(stdout);

    bool ok = server.listen_after_bind();
    // httplib gives up listening on accept errors other than EMFILE (for
    // example a connection aborted while queued); listen again on the same
    // port unless the site is shutting down.
    for (int again = 0; !server.shuttingDown() && again < 100; ++again) {
        std::fprintf(stderr, "kestrova-demo-site: accepting connections failed; listening again\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Asked again because a signal may have come during the pause. The loop makes at most 100
        // rounds, so a port that keeps failing at once is given up after about ten seconds.
        if (server.shuttingDown() || !server.bind_to_port(opts.bind, port))
            break;
        ok = server.listen_after_bind();
    }
    // Set after the last round, not after the first return: a signal that falls between the check
    // above and listen_after_bind() is then still answered by repeated stop() calls.
    listenReturned = true;
    // Wakes signalThread out of sigwait() when listening ended without a signal; otherwise join()
    // would wait for ever. If the thread has already finished, its handle remains valid until the
    // join.
    pthread_kill(signalThread.native_handle(), SIGUSR1);
    signalThread.join();
    // Listening that ended because of a requested shutdown counts as success, whatever
    // listen_after_bind() returned.
    return ok || server.shuttingDown() ? 0 : 1;
}
