// Shows two programs taking turns on the device through the hand-over.
//
//   zq640-handover low              the application's side: holds the device
//                                   whenever nobody asks for it
//   zq640-handover high [--hold MS] the DAW-host extension's side: takes the
//                                   device and gives it back after MS
//                                   milliseconds, or at the end of input
//
// Both run until the end of input (Ctrl-D), SIGINT or SIGTERM.
#include "WriteAll.h"
#include "XJSwitcherHandler.h"
#include "XJSwitcherHigh.h"
#include "XJSwitcherLow.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Stays at -1 until main opens it. onQuitSignal writes to the second end and waitForQuit polls the
// first, which turns a signal into something poll can wait for.
int gQuitPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    // A signal handler may only use async-signal-safe calls, and write is one. The byte is never
    // read back, so once a signal has come the pipe stays readable and waitForQuit answers at
    // once, even if the signal arrived before the wait began.
    const char c = 'q';
    const ssize_t n = write(gQuitPipe[1], &c, 1);
    (void)n;
}

void say(const std::string& text)
{
    // The newline is joined on first, so the whole line goes out through a single WriteAll call
    // without a stdio buffer in between.
    WriteAll(STDOUT_FILENO, text + "\n");
}

long long nowMs()
{
    timespec t{};
    // The monotonic clock does not jump when the wall clock is set, so deadlines and measured
    // times stay right.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Waits for the end of input or a quit signal; with timeoutMs >= 0 at most
// that long. True when asked to quit.
bool waitForQuit(long long timeoutMs)
{
    // Here -1 stands for no deadline; a real deadline is never negative, since the monotonic time
    // is not.
    const long long end = timeoutMs >= 0 ? nowMs() + timeoutMs : -1;
    bool inputOpen = true;
    for (;;) {
        pollfd fds[2] = {{gQuitPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // Worked out anew on each pass, so input or an interrupted poll does not lengthen the
        // hold. Without a deadline it is -1, which makes poll wait indefinitely; a hold of 0
        // returns before polling.
        const long long left = end < 0 ? -1 : end - nowMs();
        if (end >= 0 && left <= 0)
            return false;
        // After the end of input only the pipe is polled, because a closed stdin would be ready
        // each time and make the loop spin. The cast fits: parseMs allows at most 86400000.
        const int n = poll(fds, inputOpen ? 2 : 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (fds[0].revents & POLLIN))
            return true;
        // A closed pipe or terminal may report a hang-up without POLLIN, so that too leads to the
        // read that detects the end.
        if (inputOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[256];
            // What is typed is thrown away; only the end of input or a read error counts.
            const ssize_t r = read(STDIN_FILENO, buf, sizeof buf);
            if (r == 0 || (r < 0 && errno != EINTR)) {
                if (end < 0)
                    return true;
                inputOpen = false;  // with a hold time, the time decides
            }
        }
    }
}

class PrintingHandler : public CXJSwitcherHandler {
public:
    void WillGetMutex() override { say("low: waiting for the device"); }
    void DidGetMutex() override { say("low: device granted"); }
    void WillReleaseMutex() override { say("low: giving the device up"); }
    void DidReleaseMutex() override { say("low: device given up"); }
};

int runLow()
{
    CXJSwitcherLow low;
    if (!low.IsUsable()) {
        say("low: the hand-over cannot be used (see the message above)");
        return 1;
    }
    low.Start(new PrintingHandler);
    waitForQuit(-1);
    // Called before the last message, so "stopped" is printed only after TermThread has returned.
    low.TermThread();
    say("low: stopped");
    return 0;
}

int runHigh(long long holdMs)
{
    CXJSwitcherHigh high;
    if (!high.IsUsable()) {
        say("high: the hand-over cannot be used (see the message above)");
        return 1;
    }
    const long long start = nowMs();
    const int r = high.Begin();
    // r is filled in a statement of its own, so the second nowMs() is read after Begin has
    // returned and the difference is the time spent in it.
    say("high: Begin answered " + std::to_string(r) + " after " + std::to_string(nowMs() - start) + " ms");
    if (r != 0) {
        say("high: the device is not available");
        return 1;
    }
    say("high: device taken over");
    waitForQuit(holdMs);
    return 0;  // the destructor gives the device back
}

const char kSynopsis[] =
    "usage: zq640-handover low\n"
    "       zq640-handover high [--hold MS]\n";

// Returns the exit status 2 so that main can complain and leave in one statement; failures while
// running give 1.
int usage(const std::string& complaint)
{
    std::fprintf(stderr, "zq640-handover: %s\n%sTry 'zq640-handover --help' for more.\n", complaint.c_str(),
                 kSynopsis);
    return 2;
}

void help()
{
    std::printf("%s"
                "Takes turns on the device with the other programs of this user through the hand-over.\n"
                "Runs until the end of input (Ctrl-D), SIGINT or SIGTERM.\n"
                "  low          the application's side: hold the device whenever nobody asks for it\n"
                "  high         the DAW-host extension's side: take the device, give it back at the end\n"
                "  --hold MS    with high: give the device back after MS milliseconds (0..86400000)\n"
                "               instead of at the end of input\n"
                "  -h, --help   print this help and exit\n",
                kSynopsis);
}

bool parseMs(const char* text, long long* ms)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // errno catches numbers too large for long long, end == text catches text without digits, and
    // *end catches a tail: "1500ms" stops at the m and is refused. *ms is written only on success.
    if (errno || end == text || *end || v < 0 || v > 24LL * 3600 * 1000)
        return false;
    *ms = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Help is looked for in every position before anything else is checked, so "high --hold -h"
    // prints help rather than a complaint.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help();
            return 0;
        }
    }
    if (argc < 2)
        return usage("low or high is needed");
    const std::string mode = argv[1];
    long long holdMs = -1;
    if (mode != "low" && mode != "high")
        return usage("low or high, not " + mode);
    // Only high takes --hold; "low --hold 5" falls through to the next branch and is reported as
    // an unknown option.
    if (mode == "high" && argc >= 3 && std::strcmp(argv[2], "--hold") == 0) {
        if (argc < 4)
            return usage("--hold needs a time in milliseconds");
        if (!parseMs(argv[3], &holdMs))
            return usage(std::string("--hold: milliseconds 0..86400000, not ") + argv[3]);
        if (argc > 4)
            return usage(std::string("unknown argument ") + argv[4]);
    } else if (argc > 2) {
        return usage(std::string(argv[2][0] == '-' ? "unknown option " : "unknown argument ") + argv[2]);
    }

    // The pipe must exist before the handlers are installed, since they write to it.
    if (pipe2(gQuitPipe, O_CLOEXEC) != 0)
        return 1;
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    if (mode == "low")
        return runLow();
    // runHigh's local object is destroyed on its return, so the message below comes after the
    // destructor has run.
    const int rc = runHigh(holdMs);
    if (rc == 0)
        say("high: device given back");
    return rc;
}
