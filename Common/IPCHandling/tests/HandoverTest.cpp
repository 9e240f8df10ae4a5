#include "IpcTestSupport.h"
#include "Peer.h"
#include "RecordingHandler.h"
#include "XJNames.h"
#include "XJSwitcherHigh.h"
#include "XJSwitcherLow.h"
#include "ZQ640Device.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ipctest::Peer;
using ipctest::RecordedHolder;
using ipctest::RecordingHandler;
using ipctest::SemValue;
using ipctest::Stopwatch;

namespace {

// The names are shared with the other program of the hand-over.
TEST(HandoverNames, AreTheMakersPrefixWithTheObjectsTail)
{
    const std::string prefix = ZQ640Device::kMakerPrefix;
    const std::string suffix = ipctest::Suffix();
    EXPECT_EQ(XJNames::HandoverMutex(), prefix + ".zq640.async" + suffix);
    EXPECT_EQ(XJNames::HandoverEvent(), prefix + ".zq640.event" + suffix);
    EXPECT_EQ(XJNames::AcknowledgeEvent(), prefix + ".zq640.asyncevt" + suffix);
    EXPECT_EQ(XJNames::CrashMarkSegment(), "/" + prefix + ".zq640.pid_sh" + suffix);
    EXPECT_EQ(XJNames::CrashMarkGuard(), "/" + prefix + ".zq640.shmutx" + suffix);
}

class Handover : public ipctest::HandoverFixture {
protected:
    std::optional<int> mutexCount() { return SemValue(XJNames::HandoverMutex()); }
    std::optional<int> eventCount() { return SemValue(XJNames::HandoverEvent()); }

    // A low side in another program, holding the device.
    void startLowPeer(Peer& low, const std::string& how = "")
    {
        ASSERT_TRUE(low.started());
        ASSERT_EQ(low.ask("low-start " + how, "ok"), "ok");
        ASSERT_EQ(low.expect("cb DidGetMutex"), "cb DidGetMutex");
        ASSERT_EQ(RecordedHolder(), low.pid());
    }

    static std::vector<std::string> callbacks(const Peer& p)
    {
        std::vector<std::string> out;
        for (const auto& l : p.lines())
            if (l.compare(0, 3, "cb ") == 0)
                out.push_back(l.substr(3));
        return out;
    }
};

TEST_F(Handover, HighSideAloneTakesTheDeviceAtOnceAndConsumesItsOwnRequest)
{
    {
        CXJSwitcherHigh high;
        const Stopwatch w;
        EXPECT_EQ(high.Begin(), 0);
        EXPECT_LT(w.seconds(), 1.0);
        EXPECT_TRUE(high.IsTaken());
        EXPECT_EQ(RecordedHolder(), getpid());
        EXPECT_EQ(eventCount(), 0);
        EXPECT_EQ(mutexCount(), 0);
        // Asking again while holding keeps the device.
        EXPECT_EQ(high.Begin(), 0);
        EXPECT_EQ(mutexCount(), 0);
    }
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(RecordedHolder(), std::nullopt);
}

TEST_F(Handover, LowSideGivesTheDeviceToTheHighSideAndGetsItBack)
{
    Peer low(IPC_PEER, {});
    startLowPeer(low);
    {
        CXJSwitcherHigh high;
        const Stopwatch w;
        ASSERT_EQ(high.Begin(), 0);
        EXPECT_LT(w.seconds(), 2.0);
        EXPECT_EQ(RecordedHolder(), getpid());
        // After its pause the low side waits for the mutex again and does
        // not get it.
        low.drain(0.8);
        EXPECT_EQ(callbacks(low), (std::vector<std::string>{"WillGetMutex", "DidGetMutex", "WillReleaseMutex",
                                                             "DidReleaseMutex", "WillGetMutex"}));
    }
    EXPECT_EQ(low.expect("cb DidGetMutex", 3), "cb DidGetMutex");
    EXPECT_EQ(RecordedHolder(), low.pid());
    EXPECT_EQ(mutexCount(), 0);
    EXPECT_EQ(eventCount(), 0);
}

TEST_F(Handover, LowSideThatNeverLetsGoMakesBeginAnswerOneAfterThreeSeconds)
{
    Peer low(IPC_PEER, {});
    startLowPeer(low, "stuck");
    {
        CXJSwitcherHigh high;
        const Stopwatch w;
        EXPECT_EQ(high.Begin(), 1);
        EXPECT_GE(w.seconds(), 2.95);
        EXPECT_LT(w.seconds(), 4.5);
        EXPECT_FALSE(high.IsTaken());
    }
    // The failed side gave back nothing it did not hold.
    EXPECT_EQ(mutexCount(), 0);
    EXPECT_EQ(RecordedHolder(), low.pid());

    // Once it wakes it gives the device up and, with nobody waiting, takes it back.
    EXPECT_EQ(low.ask("unstick", "ok"), "ok");
    EXPECT_EQ(low.expect("cb DidReleaseMutex"), "cb DidReleaseMutex");
    EXPECT_EQ(low.expect("cb DidGetMutex"), "cb DidGetMutex");
    EXPECT_EQ(RecordedHolder(), low.pid());
}

TEST_F(Handover, BeginRecoversFromALowSideKilledWhileHoldingTheDevice)
{
    Peer low(IPC_PEER, {});
    startLowPeer(low);
    low.kill(SIGKILL);
    ASSERT_EQ(mutexCount(), 0);

    CXJSwitcherHigh high;
    const Stopwatch w;
    EXPECT_EQ(high.Begin(), 0);
    EXPECT_LT(w.seconds(), 1.0);
    EXPECT_EQ(RecordedHolder(), getpid());
    EXPECT_EQ(mutexCount(), 0);
}

TEST_F(Handover, StartRecoversFromAHighSideKilledWhileHoldingTheDevice)
{
    Peer high(IPC_PEER, {});
    ASSERT_EQ(high.ask("high-begin", "begin").substr(0, 7), "begin 0");
    high.kill(SIGKILL);

    RecordingHandler::Log log;
    CXJSwitcherLow low;
    low.Start(new RecordingHandler(log));
    EXPECT_TRUE(log.waitFor("DidGetMutex", 1, 2));
    EXPECT_EQ(RecordedHolder(), getpid());
    EXPECT_EQ(mutexCount(), 0);
}

TEST_F(Handover, HighSidesCheckingAtOnceFreeADeadHoldersDeviceOnlyOnce)
{
    {
        Peer dead(IPC_PEER, {});
        ASSERT_EQ(dead.ask("high-begin", "begin").substr(0, 7), "begin 0");
        dead.kill(SIGKILL);
    }
    std::vector<std::unique_ptr<Peer>> sides;
    for (int i = 0; i < 4; ++i) {
        sides.push_back(std::make_unique<Peer>(IPC_PEER, std::vector<std::string>{}));
        ASSERT_EQ(sides.back()->ask("pid", "pid"), "pid " + std::to_string(sides.back()->pid()));
    }
    for (auto& s : sides)
        s->send("high-begin");
    int winners = 0;
    for (auto& s : sides) {
        const std::string answer = s->expect("begin", 8);
        ASSERT_FALSE(answer.empty());
        winners += answer.compare(0, 7, "begin 0") == 0;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(mutexCount(), 0);
}

TEST_F(Handover, WithoutAHandoverMutexNeitherSideReportsTheDevice)
{
    // A folder where the semaphore would be: the name cannot be made or
    // opened.
    const std::string blocker = ipctest::semPath(XJNames::HandoverMutex());
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    {
        CXJSwitcherHigh high;
        const Stopwatch w;
        EXPECT_EQ(high.Begin(), 1);
        EXPECT_LT(w.seconds(), 1.0);

        RecordingHandler::Log log;
        CXJSwitcherLow low;
        low.Start(new RecordingHandler(log));
        EXPECT_TRUE(log.waitFor("WillGetMutex"));
        EXPECT_FALSE(log.waitFor("DidGetMutex", 1, 0.7));
        const Stopwatch stop;
        low.TermThread();
        EXPECT_LT(stop.seconds(), 1.0);
        EXPECT_EQ(RecordedHolder(), std::nullopt);
    }
    rmdir(blocker.c_str());
}

TEST_F(Handover, TwoProgramsTakeTurns)
{
    Peer low(HANDOVER_TOOL, {"low"});
    ASSERT_EQ(low.expect("low: device granted"), "low: device granted");
    // Begin waits 3 s for the low side at the most; on a loaded machine the
    // low side may let go later. High then says the device is not available
    // and the low side, asked all the same, gives it up and takes it back:
    // the turn is asked for again.
    bool taken = false;
    for (int attempt = 0; attempt < 5 && !taken; ++attempt) {
        Peer high(HANDOVER_TOOL, {"high", "--hold", "500"});
        const std::string begin = high.expect("high: Begin answered", 30);
        ASSERT_FALSE(begin.empty()) << "high never asked";
        EXPECT_EQ(low.expect("low: giving the device up", 30), "low: giving the device up");
        if (begin.rfind("high: Begin answered 0 ", 0) != 0) {
            EXPECT_EQ(high.expect("high: the device is not available"), "high: the device is not available");
            EXPECT_EQ(high.wait(), 1);
            ASSERT_EQ(low.expect("low: device granted", 30), "low: device granted") << "not taken back after " << begin;
            continue;
        }
        taken = true;
        EXPECT_EQ(high.expect("high: device taken over"), "high: device taken over");
        EXPECT_EQ(high.expect("high: device given back"), "high: device given back");
        EXPECT_EQ(high.wait(), 0);
    }
    EXPECT_TRUE(taken) << "five turns asked for, none given";
    EXPECT_EQ(low.expect("low: device granted"), "low: device granted");
    low.closeInput();
    EXPECT_EQ(low.expect("low: stopped"), "low: stopped");
    EXPECT_EQ(low.wait(), 0);
    EXPECT_EQ(mutexCount(), 1);
}

TEST(HandoverTool, RefusesBadArguments)
{
    const std::vector<std::vector<std::string>> cases = {
        {}, {"middle"}, {"low", "extra"}, {"high", "--hold"}, {"high", "--hold", "soon"}, {"high", "--hold", "-5"},
        {"high", "--wait", "5"}};
    for (const auto& args : cases) {
        Peer tool(HANDOVER_TOOL, args);
        EXPECT_EQ(tool.wait(), 2) << (args.empty() ? "" : args[0]) << " ... " << args.size();
    }
}

// A program run as another user (uid = gid = id, umask 077, so what it
// creates is its user's alone), input closed. Exit status and output.
struct UserRun {
    int status = -1;
    std::string out;
};

UserRun runAsUser(uid_t id, const std::string& program, const std::vector<std::string>& args)
{
    UserRun r;
    int out[2];
    if (pipe(out) != 0)
        return r;
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0)
            _exit(126);
        umask(077);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the tracer needs rights the user lacks
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        r.out.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

// Another user's program that ran and ended leaves hand-over objects in that
// user's own folder, and nothing anywhere else; they are never in this
// user's way.
TEST_F(Handover, AnotherUsersLeftoversAreNeverInTheWay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "running programs as two other users needs root";
    const ipctest::TestUser other(1, true), user(2, true);
    ASSERT_TRUE(other.ready() && user.ready());
    const ipctest::ProgramCopy tool(HANDOVER_TOOL);
    ASSERT_FALSE(tool.path().empty());
    const UserRun left = runAsUser(other.id(), tool.path(), {"low"});
    ASSERT_EQ(left.status, 0) << left.out;
    // What it left: objects of its own user that no one else may open, in
    // its own folder; none in /dev/shm.
    size_t leftovers = 0;
    if (DIR* d = opendir(other.handoverFolder().c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat st {};
            const std::string path = other.handoverFolder() + "/" + e->d_name;
            if (std::strstr(e->d_name, ipctest::Suffix().c_str()) && lstat(path.c_str(), &st) == 0 &&
                S_ISREG(st.st_mode) && st.st_uid == other.id() && (st.st_mode & 0777) == 0600)
                ++leftovers;
        }
        closedir(d);
    }
    EXPECT_GE(leftovers, 2u) << "the other user's mutex and event";
    if (DIR* d = opendir("/dev/shm")) {
        while (dirent* e = readdir(d))
            EXPECT_EQ(std::strstr(e->d_name, ipctest::Suffix().c_str()), nullptr) << e->d_name;
        closedir(d);
    }

    const UserRun taken = runAsUser(user.id(), tool.path(), {"high", "--hold", "0"});
    EXPECT_EQ(taken.status, 0) << taken.out;
    EXPECT_NE(taken.out.find("high: device taken over"), std::string::npos) << taken.out;
    // And the first user's own objects still serve that user.
    const UserRun again = runAsUser(other.id(), tool.path(), {"high", "--hold", "0"});
    EXPECT_EQ(again.status, 0) << again.out;
}

}  // namespace
