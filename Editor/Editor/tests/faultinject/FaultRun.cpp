#include "FaultRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace faultinject {

const char* const kCalls[] = {"openat",    "read",     "pread64",   "write",     "pwrite64", "fsync",
                              "fdatasync", "rename",   "renameat",  "renameat2", "ftruncate", "fallocate",
                              "fchown",    "fchmod",   "linkat",    "unlink",    "unlinkat", "mmap",
                              "mkdir",     "mkdirat",  "sendto"};
const size_t kCallCount = sizeof kCalls / sizeof kCalls[0];

namespace {

std::string joined(const char* const* names, size_t count)
{
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += (i ? "," : "") + std::string(names[i]);
    return s;
}

std::string injection(const Fault& f)
{
    const std::string what = f.kind == "short" ? "retval=0" : "error=" + f.kind;
    return f.call + ":" + what + ":when=" + std::to_string(f.n) + (f.persistent ? "+" : "");
}

// The process tracing pid, or 0.
pid_t tracerOf(pid_t pid)
{
    const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("TracerPid:");
    return at == std::string::npos ? 0 : static_cast<pid_t>(std::atoi(status.c_str() + at + 10));
}

bool reap(pid_t pid, int& status, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return true;
        if (r < 0 && errno != EINTR)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool writeFile(const std::string& path, const std::string& data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
    return bool(f);
}

Outcome runTraced(const Command& command, const std::string& cwd, const std::string& logBase, Tracing tracing,
                  const Fault& fault, int boundSeconds, const Trigger& termWhen, int termGraceSeconds)
{
    const std::string outFile = logBase + ".out", errFile = logBase + ".err", traceFile = logBase + ".trace";
    Outcome o;
    const pid_t parent = getpid();
    // Everything the children need is made before the fork (the test has
    // other threads: no allocation after it).
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    for (const std::string& e : command.env) {
        const std::string name = e.substr(0, e.find('=') + 1);
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&](const std::string& x) { return x.compare(0, name.size(), name) == 0; }),
                          environment.end());
        environment.push_back(e);
    }
    // A persistent fault and a count keep strace attached to the end, and
    // the leak check cannot run under ptrace (it stops the world with it):
    // it would end the program with its own status. Every transient run is
    // detached once its fault came, and keeps the leak check with the
    // suppressions of the test's environment. Only the check at the exit
    // goes: without the leak check at all, the sanitizer makes other calls
    // as it starts, and the calls counted would not be the calls failed.
    // Both options: the optimised build has LeakSanitizer alone, which
    // reads its own. An option's first entry is the one read, so each is
    // replaced whole.
    if (tracing == Tracing::Count || (tracing == Tracing::Inject && fault.persistent)) {
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
            const char* was = std::getenv(name);
            const std::string prefix = std::string(name) + "=";
            environment.erase(std::remove_if(environment.begin(), environment.end(),
                                             [&](const std::string& x) { return x.compare(0, prefix.size(), prefix) == 0; }),
                              environment.end());
            environment.push_back(prefix + (was && *was ? std::string(was) + ":" : std::string()) + "leak_check_at_exit=0");
        }
    }
    std::vector<char*> envp, argv;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    for (const std::string& a : command.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string stdinPath = command.stdinFile.empty() ? "/dev/null" : command.stdinFile;
    // The program stops itself before its exec, so that strace can attach
    // first: attached (not started) by strace, it is only detached, never
    // killed, when strace is interrupted.
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int in = ::open(stdinPath.c_str(), O_RDONLY);
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // strace is a sibling, not a parent: let it attach where only
        // parents may (Yama's ptrace scope 1).
        if (tracing != Tracing::None) {
            prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
            raise(SIGSTOP);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0)
        return o;
    int status = 0;
    bool ended = false;
    pid_t strace = -1;
    if (tracing != Tracing::None) {
        if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
            ended = true;
        } else {
            std::vector<std::string> args = {"strace", "-f", "-q", "-yy", "-o", traceFile, "-p", std::to_string(pid),
                                             "-e"};
            if (tracing == Tracing::Count) {
                args.push_back("trace=" + joined(kCalls, kCallCount));
            } else {
                args.push_back("trace=" + fault.call);
                args.push_back("-e");
                // Held a while after the failed call, so that strace is gone
                // before the program ends: the leak check cannot run traced.
                // A persistent fault fails every later call: no delay.
                args.push_back("inject=" + injection(fault) + (fault.persistent ? "" : ":delay_exit=8s"));
            }
            std::vector<char*> v;
            for (const std::string& a : args)
                v.push_back(const_cast<char*>(a.c_str()));
            v.push_back(nullptr);
            strace = fork();
            if (strace == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                const int null = ::open("/dev/null", O_RDWR);
                dup2(null, 0);
                dup2(null, 1);
                execvp(v[0], v.data());
                _exit(127);
            }
            const auto attachBound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (tracerOf(pid) <= 0 && std::chrono::steady_clock::now() < attachBound)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::kill(pid, SIGCONT);
        }
    }
    const auto detach = [&] {
        if (strace <= 0)
            return;
        ::kill(strace, SIGINT);
        int s = 0;
        if (!reap(strace, s, 10000)) {
            ::kill(strace, SIGKILL);
            reap(strace, s, 5000);
        }
        strace = -1;
    };
    // The failed call shows in strace's log as it happens.
    std::ifstream log;
    std::string seen;
    const auto injectedYet = [&] {
        if (!log.is_open())
            log.open(traceFile, std::ios::binary);
        char buf[65536];
        while (log.good()) {
            log.read(buf, sizeof buf);
            seen.append(buf, size_t(log.gcount()));
        }
        log.clear();
        const bool found = seen.find("(INJECTED)") != std::string::npos;
        // Only the unfinished last line is kept.
        const size_t cut = seen.rfind('\n');
        if (!found && cut != std::string::npos)
            seen.erase(0, cut + 1);
        return found;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    auto lastLook = std::chrono::steady_clock::now();
    while (!ended) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        const auto now = std::chrono::steady_clock::now();
        if (tracing == Tracing::Inject && !fault.persistent && strace > 0 && injectedYet())
            detach();
        // Before a SIGTERM strace leaves unless the failed call may still
        // come (on the way out); a counting run counts to the end.
        if (termWhen && !o.termSent && now - lastLook > std::chrono::milliseconds(200)) {
            lastLook = now;
            if (termWhen()) {
                ::kill(pid, SIGTERM);
                o.termSent = true;
                deadline = std::chrono::steady_clock::now() + std::chrono::seconds(termGraceSeconds);
            }
        }
        if (now > deadline) {
            o.hung = true;
            if (!o.termSent) {
                ::kill(pid, SIGTERM);
                o.termSent = true;
                deadline = now + std::chrono::seconds(termGraceSeconds);
            } else {
                ::killpg(pid, SIGKILL);
                reap(pid, status, 10000);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Whatever the program left running in its group, and strace.
    ::killpg(pid, SIGKILL);
    if (strace > 0) {
        int s = 0;
        if (!reap(strace, s, 10000)) {
            ::kill(strace, SIGKILL);
            reap(strace, s, 5000);
        }
    }
    if (WIFEXITED(status))
        o.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        o.signal = WTERMSIG(status);
    o.out = readFile(outFile);
    o.trace = readFile(traceFile);
    // The first failed calls (a persistent fault fails many).
    std::istringstream t(o.trace);
    int injectedLines = 0;
    for (std::string line; std::getline(t, line);)
        if (line.find("(INJECTED)") != std::string::npos && ++injectedLines <= 8)
            o.injected += line.substr(0, 300) + "\n";
    // A leak check that could not run because strace was still there (the
    // failed call never came) is no finding.
    std::istringstream err(readFile(errFile));
    for (std::string line; std::getline(err, line);) {
        if (line.find("LeakSanitizer has encountered a fatal error") != std::string::npos ||
            line.find("LeakSanitizer does not work under ptrace") != std::string::npos ||
            line.find("HINT: For debugging, try setting environment variable LSAN_OPTIONS") != std::string::npos) {
            o.leakCheckSkipped = true;
            continue;
        }
        o.err += line + "\n";
    }
    return o;
}

bool touchesFiles(const std::string& line, const std::vector<std::string>& watched, bool everything)
{
    // Every call is one on a file: no anonymous memory (the allocator's),
    // nothing of the kernel's (/proc, /sys, /dev, pipes and sockets).
    bool touches = everything && line.find("MAP_ANONYMOUS") == std::string::npos &&
                   line.find("</proc/") == std::string::npos && line.find("</sys/") == std::string::npos &&
                   line.find("</dev/") == std::string::npos && line.find("\"/proc/") == std::string::npos &&
                   line.find("\"/sys/") == std::string::npos && line.find("\"/dev/") == std::string::npos &&
                   line.find("<pipe:") == std::string::npos && line.find("<socket:") == std::string::npos &&
                   line.find("<anon_inode:") == std::string::npos && line.find("<TCP") == std::string::npos &&
                   line.find("<UNIX") == std::string::npos;
    for (const std::string& w : watched)
        touches = touches || line.find(w) != std::string::npos;
    return touches;
}

std::map<std::string, std::set<int>> callNumbers(const std::string& trace, const std::vector<std::string>& watched,
                                                 bool everything)
{
    static const std::regex start(R"(^(\d+)\s+([a-z0-9_]+)\()");
    std::map<std::string, std::set<int>> numbers;
    std::map<std::pair<std::string, std::string>, int> counts;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, start))
            continue;
        const int n = ++counts[{m[1].str(), m[2].str()}];
        const bool touches = touchesFiles(line, watched, everything);
        if (touches)
            numbers[m[2].str()].insert(n);
    }
    return numbers;
}

std::map<std::string, std::string> filesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string rel = pending.back();
        pending.pop_back();
        DIR* d = ::opendir((folder + "/" + rel).c_str());
        if (!d)
            continue;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string r = rel.empty() ? name : rel + "/" + name;
            struct stat st {};
            if (::lstat((folder + "/" + r).c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                pending.push_back(r);
            else if (S_ISREG(st.st_mode))
                files[r] = readFile(folder + "/" + r);
            else
                files[r] = "<not a regular file>";
        }
        ::closedir(d);
    }
    return files;
}

}  // namespace faultinject
