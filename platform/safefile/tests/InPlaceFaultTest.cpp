// A target the writer must keep (a second hard link, another user's file
// whose owner this user cannot give back) is written in place: each system
// call of that path failed by strace, once and from then on. The target is
// whole under both names after every run (the old file after a failure,
// said with the reason injected; the new one after a success), still one
// file with its owner, and nothing is left beside it.
#include "SafeFile.h"
#include "TestDirs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Bytes that differ from place to place, so that a copy shifted or cut
// shows.
std::string content(size_t size, int seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char('a' + (i * 7 + i / 4096 + size_t(seed) * 11) % 26);
    return s;
}

std::string newContent(size_t size) { return content(size, 2); }

// The calls the in-place path makes on the target's folder.
const char* const kCalls[] = {"openat", "newfstatat", "flock",    "fallocate", "pread64",
                              "pwrite64", "ftruncate", "fsync", "fchown", "fchmod", "rename", "unlink"};

std::string self()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

}  // namespace

// The child: writes ZQ640_INPLACE_SIZE bytes of new content to
// ZQ640_INPLACE_TARGET and says the result on its error output. It leaves
// at once: traced, its leak check at exit cannot run.
TEST(SafeFileInPlaceChild, Write)
{
    const char* target = std::getenv("ZQ640_INPLACE_TARGET");
    if (!target)
        GTEST_SKIP() << "run by SafeFileInPlace under strace";
    std::string error;
    const bool ok = safefile::writeFileAtomically(
        target, newContent(size_t(std::atol(std::getenv("ZQ640_INPLACE_SIZE")))), error);
    const std::string line = "\nRESULT " + (ok ? std::string("ok") : "failed: " + error) + "\n";
    (void)!::write(2, line.data(), line.size());
    std::_Exit(0);
}

namespace {

struct Shape {
    const char* what;
    size_t oldSize, newSize;
    bool foreign;  // another user's, whose owner cannot be given back (else a second hard link)
};

struct Outcome {
    std::string trace, said;
    bool ran = false;
};

// The child under strace with args (its -e options), in folder dir of the
// target; logs in logs.
Outcome traced(const std::string& dir, const std::string& logs, const Shape& shape,
               const std::vector<std::string>& options)
{
    static std::atomic<int> count{0};
    const std::string base = logs + "/run" + std::to_string(++count);
    std::vector<std::string> args = {"strace", "-f", "-qq", "-yy", "-o", base + ".trace"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--", self(), "--gtest_filter=SafeFileInPlaceChild.Write"});
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("ZQ640_INPLACE_TARGET=" + dir + "/target");
    env.push_back("ZQ640_INPLACE_SIZE=" + std::to_string(shape.newSize));
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const std::string errFile = base + ".err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDWR);
        if (err < 0 || null < 0)
            ::_exit(126);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return o;
    o.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    o.trace = readTextFile(base + ".trace");
    const std::string err = readTextFile(errFile);
    const size_t at = err.find("\nRESULT ");
    if (at != std::string::npos)
        o.said = err.substr(at + 8, err.find('\n', at + 8) - at - 8);
    return o;
}

// The target and its second name made as the shape says.
void makeTarget(const TempDir& d, const Shape& shape)
{
    d.write("target", content(shape.oldSize, 1));
    if (shape.foreign)
        ASSERT_EQ(0, ::chown((d / "target").c_str(), 65534, 65534));
    else
        ASSERT_EQ(0, ::link((d / "target").c_str(), (d / "second").c_str()));
}

// The owner this user cannot give back: every fchown refused.
std::vector<std::string> baseOptions(const Shape& shape, const std::string& call)
{
    if (!shape.foreign)
        return {"-e", "trace=" + call};
    return {"-e", "trace=" + call + (call == "fchown" ? "" : ",fchown"), "-e", "inject=fchown:error=EPERM:when=1+"};
}

// For each call, the numbers (in the order strace counts them) of its
// calls on dir.
std::map<std::string, std::vector<int>> callsOn(const std::string& trace, const std::string& dir)
{
    std::map<std::string, std::vector<int>> numbers;
    std::map<std::string, int> counts;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' '), paren = line.find('(');
        if (space == std::string::npos || paren == std::string::npos || paren < space)
            continue;
        size_t from = space;
        while (from < paren && line[from] == ' ')
            ++from;
        const std::string call = line.substr(from, paren - from);
        const int n = ++counts[call];
        if (line.find(dir) != std::string::npos)
            numbers[call].push_back(n);
    }
    return numbers;
}

bool injected(const std::string& trace, const std::string& call)
{
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.find(" " + call + "(") != std::string::npos && line.find("(INJECTED)") != std::string::npos)
            return true;
    return false;
}

struct Fault {
    std::string call, error;
    int n;
    bool persistent;
    std::string text() const
    {
        return call + ":" + error + ":" + std::to_string(n) + (persistent ? "+" : "");
    }
};

// What is wrong after a run with fault f; empty when all holds.
std::vector<std::string> judged(const TempDir& d, const Shape& shape, const Fault& f, const Outcome& o)
{
    std::vector<std::string> bad;
    const std::string old = content(shape.oldSize, 1), fresh = newContent(shape.newSize);
    const std::string now = readTextFile(d / "target");
    if (now != old && now != fresh)
        bad.push_back("the target is neither the old file nor the new one (" + std::to_string(now.size()) + " bytes)");
    struct stat target {};
    ::stat((d / "target").c_str(), &target);
    if (!shape.foreign) {
        struct stat second {};
        if (::stat((d / "second").c_str(), &second) != 0 || second.st_ino != target.st_ino)
            bad.push_back("the second name no longer leads to the target");
        else if (readTextFile(d / "second") != now)
            bad.push_back("the second name holds other bytes");
    } else if (target.st_uid != 65534 || target.st_gid != 65534) {
        bad.push_back("the target's owner changed");
    }
    if (o.said == "ok" && now != fresh)
        bad.push_back("a success, but the target is not the new file");
    if (o.said.compare(0, 8, "failed: ") == 0) {
        if (now != old)
            bad.push_back("a failure, but the target is not the old file");
        const int e = f.error == "ENOSPC" ? ENOSPC : EIO;
        if (o.said.find(std::strerror(e)) == std::string::npos)
            bad.push_back("the reason said is not the one injected");
    }
    if (o.said.empty())
        bad.push_back("the child said nothing");
    // A temporary whose removal failed is left for the next writer.
    std::set<std::string> names = folderEntries(d.path());
    for (auto it = names.begin(); it != names.end();)
        it = f.call == "unlink" && it->find(".part") != std::string::npos ? names.erase(it) : std::next(it);
    const std::set<std::string> expected =
        shape.foreign ? std::set<std::string>{"target"} : std::set<std::string>{"target", "second"};
    if (names != expected)
        bad.push_back("other names in the folder than the target's");
    return bad;
}

}  // namespace

TEST(SafeFileInPlace, EveryFailedCallLeavesTheTargetWholeUnderEachName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file is made by root";
    if (::system("strace -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    const Shape shapes[] = {
        {"a linked file made longer", 3000, 9000, false},
        {"a linked file made shorter", 9000, 3000, false},
        {"another user's file made longer", 3000, 9000, true},
    };
    std::string calls;
    for (const char* c : kCalls)
        calls += (calls.empty() ? "" : ",") + std::string(c);
    TempDir logs;
    std::mutex lock;
    std::vector<std::string> failures;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // A clean run: the new file under both names, and the calls it makes.
        std::map<std::string, std::vector<int>> numbers;
        {
            TempDir d;
            makeTarget(d, shape);
            if (HasFatalFailure())
                return;
            std::vector<std::string> options = baseOptions(shape, calls);
            const Outcome clean = traced(d.path(), logs.path(), shape, options);
            ASSERT_TRUE(clean.ran) << clean.said;
            ASSERT_EQ("ok", clean.said);
            for (const std::string& b : judged(d, shape, Fault{"", "", 0, false}, clean))
                ADD_FAILURE() << "clean: " << b;
            numbers = callsOn(clean.trace, d.path());
            ASSERT_TRUE(numbers.count("pwrite64")) << "the in-place path was not taken:\n" << clean.trace;
        }
        std::vector<Fault> faults;
        for (const auto& [call, ns] : numbers) {
            if (shape.foreign && call == "fchown")
                continue;
            for (int n : ns)
                for (const bool persistent : {false, true}) {
                    faults.push_back(Fault{call, "EIO", n, persistent});
                    if (call == "fallocate" || call == "pwrite64")
                        faults.push_back(Fault{call, "ENOSPC", n, persistent});
                }
        }
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int j = 0; j < 4; ++j)
            workers.emplace_back([&] {
                for (size_t i; (i = next++) < faults.size();) {
                    const Fault& f = faults[i];
                    TempDir d;
                    makeTarget(d, shape);
                    std::vector<std::string> options = baseOptions(shape, f.call);
                    options.push_back("-e");
                    options.push_back("inject=" + f.call + ":error=" + f.error + ":when=" + std::to_string(f.n) +
                                      (f.persistent ? "+" : ""));
                    const Outcome o = traced(d.path(), logs.path(), shape, options);
                    std::vector<std::string> bad = judged(d, shape, f, o);
                    if (!injected(o.trace, f.call))
                        bad.push_back("the call failed was not reached");
                    if (bad.empty())
                        continue;
                    std::lock_guard<std::mutex> hold(lock);
                    std::string line = std::string(shape.what) + ", " + f.text() + " (said: " + o.said + "):";
                    for (const std::string& b : bad)
                        line += "\n  " + b;
                    failures.push_back(line);
                }
            });
        for (std::thread& w : workers)
            w.join();
        std::printf("%s: %zu faults\n", shape.what, faults.size());
    }
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}

// A file larger than one move between the temporary and the target, cut by
// the size limit in the middle of its new bytes: the old bytes already
// replaced go back, and the target is the old file under both names.
TEST(SafeFileInPlace, AWriteFailedPastItsFirstPiecesPutsEveryOldByteBack)
{
    TempDir d;
    const std::string old = content(9 << 20, 1), fresh = newContent(20 << 20);
    d.write("target", old);
    ASSERT_EQ(0, ::link((d / "target").c_str(), (d / "second").c_str()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        safefile::ignoreFileSizeSignal();
        safefile::AtomicFile file;
        std::string error;
        if (!file.open(d / "target", error))
            ::_exit(3);
        for (size_t done = 0; done < fresh.size();) {
            const ssize_t n = ::write(file.fd(), fresh.data() + done, fresh.size() - done);
            if (n <= 0)
                ::_exit(3);
            done += size_t(n);
        }
        // Past the old size, within the new: the copy into the target
        // fails after its first pieces went in.
        struct rlimit limit = {12 << 20, 12 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = file.commit(error);
        ::_exit(written ? 1 : error.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: written past the limit, 2: failed without its reason, 3: the test's own";
    EXPECT_TRUE(readTextFile(d / "target") == old) << "the target is not the old file";
    EXPECT_TRUE(readTextFile(d / "second") == old) << "the second name is not the old file";
    EXPECT_EQ((std::set<std::string>{"target", "second"}), folderEntries(d.path()));
}
