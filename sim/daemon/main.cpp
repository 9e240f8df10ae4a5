// zq640-devsim: a simulated ZQ640 on a Unix socket, and its control command.
//
//   zq640-devsim [--socket PATH] [--rate HZ] [--unplugged] [--seed N] [--writes-kept N]
//   zq640-devsim ctl [--socket PATH] COMMAND...      (`ctl help` lists them)
#include "ControlClient.h"
#include "ControlCommands.h"
#include "DevSimWire.h"
#include "Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Non-null only while the handlers are installed: main sets it after listen() succeeds and clears
// it once the default actions are back. onSignal relies on this and makes no null check.
devsim::Server* gServer = nullptr;

void onSignal(int) { gServer->signalStop(); }

const char kSynopsis[] =
    "usage: zq640-devsim [--socket PATH] [--rate HZ] [--unplugged] [--seed N] [--writes-kept N]\n"
    "       zq640-devsim ctl [--socket PATH] COMMAND...\n";

void help()
{
    // The arguments follow the order of the conversions in the text: synopsis, default socket
    // path, upper bound of writes, command list. A line moved in the text moves its argument too.
    std::printf("%s"
                "A simulated ZQ640 on a Unix socket; ctl sends one command to it, as its front panel.\n"
                "  --socket PATH     the socket (default: $ZQ640_DEVSIM_SOCKET, the plug-in's too, else\n"
                "                    %s)\n"
                "  --rate HZ         the sample rate it starts at: 44100, 48000, 88200 or 96000\n"
                "  --unplugged       start with the USB cable out (`ctl plug` puts it in)\n"
                "  --seed N          the seed of the faults' random choices (0..4294967295)\n"
                "  --writes-kept N   keep only the last N writes of the host for `ctl writes` (1..%lu)\n"
                "  ctl COMMAND...    send one control command (below) to the simulator and print its answer\n"
                "  -h, --help        print this help and exit\n"
                "Control commands (zq640-devsim ctl COMMAND):\n%s",
                kSynopsis, devsim::defaultSocketPath().c_str(),
                static_cast<unsigned long>(devsim::TrafficLog::kMaxWrites), devsim::controlHelp());
}

// Returns 2 so that callers can end with `return usage(...)`. Exit status 2 means a wrong command
// line, 1 a failure to start, reach the simulator or carry out a command.
int usage(const std::string& complaint, bool control = false)
{
    std::fprintf(stderr, "zq640-devsim: %s\n%s", complaint.c_str(), kSynopsis);
    std::fprintf(stderr, control ? "Try 'zq640-devsim ctl help' for every command.\n"
                                 : "Try 'zq640-devsim --help' for more.\n");
    return 2;
}

// Takes a whole decimal number up to max and writes *out only on success. The test of *end refuses
// trailing text such as "48000x"; the test of *s is needed for an empty argument, where strtoul
// stops at once and *end is zero as well.
bool parseNumber(const char* s, unsigned long max, unsigned long* out)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(s, &end, 10);
    if (!*s || *end || v > max)
        return false;
    *out = v;
    return true;
}

// Expects the arguments after "ctl". --socket counts only in front of the command, because from
// the first other word on everything belongs to the command.
int runControl(int argc, char** argv)
{
    std::string socket = devsim::clientSocketPath();
    int i = 0;
    if (i < argc && std::strcmp(argv[i], "--socket") == 0) {
        if (i + 1 >= argc)
            return usage("--socket needs a path", true);
        socket = argv[i + 1];
        i += 2;
    }
    std::string command;
    // Words are joined by single spaces into one line, so the shell's grouping is lost: `ctl "a b"
    // c` sends "a b c".
    for (; i < argc; ++i)
        command += (command.empty() ? "" : " ") + std::string(argv[i]);
    if (command.empty())
        return usage("a command is needed", true);
    // The commands are listed without asking the simulator.
    if (command == "help" || command == "--help" || command == "-h") {
        std::printf("usage: zq640-devsim ctl [--socket PATH] COMMAND...\n"
                    "  --socket PATH   the simulator's socket (default: as the simulator's own)\n"
                    "  -h, --help      print this help and exit\n"
                    "Commands:\n%s",
                    devsim::controlHelp());
        return 0;
    }
    devsim::ControlReply reply;
    std::string error;
    if (!devsim::sendControl(socket, command, reply, &error)) {
        std::fprintf(stderr, "zq640-devsim: %s\n", error.c_str());
        return 1;
    }
    if (reply.wrong) {
        // The command's own usage when the simulator gave one, else ctl's.
        const bool withUsage = reply.text.find("usage: ") != std::string::npos;
        std::fprintf(stderr, "zq640-devsim: %s\n%sTry 'zq640-devsim ctl help' for every command.\n",
                     reply.text.c_str(), withUsage ? "" : "usage: zq640-devsim ctl [--socket PATH] COMMAND...\n");
        return 2;
    }
    // A successful command with nothing to say prints no line; a failed one without text still
    // shows in the exit status.
    if (!reply.text.empty())
        std::fprintf(reply.ok ? stdout : stderr, "%s%s\n", reply.ok ? "" : "zq640-devsim: ", reply.text.c_str());
    return reply.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "ctl") == 0)
        return runControl(argc - 2, argv + 2);

    devsim::ServerOptions options;
    options.socketPath = devsim::clientSocketPath();
    // Help is looked for in a pass of its own, so it wins over a wrong option anywhere on the
    // line, and even over a value: `--socket --help` prints the help.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help();
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        unsigned long n = 0;
        const bool valued = a == "--socket" || a == "--rate" || a == "--writes-kept" || a == "--seed";
        // Checked once here, so that the branches below may read argv[i + 1] without a bound check
        // of their own.
        if (valued && i + 1 >= argc)
            return usage(a + " needs a value");
        if (a == "--socket") {
            options.socketPath = argv[++i];
        } else if (a == "--rate") {
            // The limit of 32 bits comes first: it keeps the cast from cutting a larger number
            // down to a rate that would pass.
            if (!parseNumber(argv[i + 1], 0xFFFFFFFFul, &n) || devsim::sampleRateCode(static_cast<uint32_t>(n)) < 0)
                return usage(std::string("--rate: 44100, 48000, 88200 or 96000, not ") + argv[i + 1]);
            options.sampleRate = static_cast<uint32_t>(n);
            ++i;
        } else if (a == "--writes-kept") {
            if (!parseNumber(argv[i + 1], devsim::TrafficLog::kMaxWrites, &n) || n == 0)
                return usage("--writes-kept: 1.." + std::to_string(devsim::TrafficLog::kMaxWrites) + ", not " +
                             argv[i + 1]);
            options.writesKept = n;
            ++i;
        } else if (a == "--unplugged") {
            options.plugged = false;
        } else if (a == "--seed") {
            if (!parseNumber(argv[i + 1], 0xFFFFFFFFul, &n))
                return usage(std::string("--seed: 0..4294967295, not ") + argv[i + 1]);
            options.faultSeed = static_cast<uint32_t>(n);
            ++i;
        } else {
            return usage((a[0] == '-' ? "unknown option " : "unknown argument ") + a);
        }
    }

    devsim::Server server(options);
    std::string error;
    if (!server.listen(&error)) {
        std::fprintf(stderr, "zq640-devsim: %s\n", error.c_str());
        return 1;
    }
    // The pointer must be set before the first sigaction, since a signal may arrive as soon as the
    // handler is in place.
    gServer = &server;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Without this, writing to a socket whose client has gone would kill the process instead of
    // returning an error.
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("zq640-devsim: a ZQ640 at %u Hz, %s, on %s\n", options.sampleRate,
                options.plugged ? "plugged in" : "unplugged", options.socketPath.c_str());
    // run() blocks until the simulator stops, and stdout is buffered when it is a pipe or a file:
    // a script waiting for this line would not see it without the flush.
    std::fflush(stdout);
    const int rc = server.run();
    // The default actions return before gServer is cleared; in the other order a late signal would
    // call through a null pointer.
    sa.sa_handler = SIG_DFL;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    gServer = nullptr;
    return rc;
}
