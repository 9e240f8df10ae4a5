// One run of a staged program under strace, with at most one of its system
// calls made to fail, and what the run left: its exit, its output, the calls
// it made, the files of its folder.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace faultinject {

// The calls a scenario's run may see fail, each a system call of its own
// (strace counts every system call apart); sendto is the device port's
// write (the driver's socket).
extern const char* const kCalls[];
extern const size_t kCallCount;

// What a failed call returns: an error, or for the writes a count of 0 (a
// write that took none of its bytes). Transient: the Nth call fails once;
// persistent: from the Nth call on, every call of that kind fails.
struct Fault {
    std::string call;  // empty: a clean run
    std::string kind;  // "EIO", "ENOSPC", "EACCES" or "short"
    int n = 0;         // the Nth call of that kind, in each thread
    bool persistent = false;
    // "call:kind:N", with "+" after N when persistent.
    std::string text() const
    {
        return call.empty() ? "clean" : call + ":" + kind + ":" + std::to_string(n) + (persistent ? "+" : "");
    }
};

struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // NAME=VALUE added to the test's own
    std::string stdinFile;         // empty: /dev/null
};

// When the harness ends the program with SIGTERM, or 0 for never (it ends
// by itself). Polled during the run with the run's folder.
using Trigger = std::function<bool()>;

struct Outcome {
    bool hung = false;       // did not end within the bound (SIGTERM, then SIGKILL)
    bool termSent = false;
    int exitCode = -1;       // -1 when ended by a signal
    int signal = 0;
    std::string out, err;    // the program's output and error output
    std::string trace;       // strace's log
    std::string injected;    // the trace line of the call that failed, if any
    // The program ended still traced (the failed call never came, or a
    // counting run): its leak check could not run.
    bool leakCheckSkipped = false;
};

enum class Tracing {
    None,    // the program alone (its leak check runs at its exit)
    Count,   // every call of kCalls traced, descriptors shown as paths
    Inject,  // the fault's call traced and failed; strace leaves once it failed
             // (a transient fault) or stays to the end (a persistent one)
};

// Runs command in folder cwd, under strace unless tracing is None: strace
// attaches to the program before its exec and, with a fault, leaves right
// after the failed call, so that the program's own leak check runs at its
// exit. A persistent fault keeps strace to the end: the program's leak
// check is off for it (it cannot run traced). Its output, error output and strace's log go to logBase.out, .err
// and .trace. boundSeconds bounds the run; termWhen, when set, is polled and
// SIGTERM sent to the program once it holds; after a SIGTERM the program has
// termGraceSeconds to end, else it is taken as hung and killed.
Outcome runTraced(const Command& command, const std::string& cwd, const std::string& logBase, Tracing tracing,
                  const Fault& fault, int boundSeconds, const Trigger& termWhen, int termGraceSeconds);

// A clean run's counting trace: every call of kCalls, with descriptors shown
// as paths. For each call, the numbers N (per thread, as strace counts) at
// which a call touching one of `watched` (path prefixes) happened; with
// everything, all numbers reached.
// Whether a trace line is a call on one of watched (path prefixes), or with
// everything on any file.
bool touchesFiles(const std::string& line, const std::vector<std::string>& watched, bool everything);

std::map<std::string, std::set<int>> callNumbers(const std::string& trace, const std::vector<std::string>& watched,
                                                 bool everything);

// The regular files below folder (relative paths) with their content.
std::map<std::string, std::string> filesBelow(const std::string& folder);

std::string readFile(const std::string& path);
bool writeFile(const std::string& path, const std::string& data);

}  // namespace faultinject
