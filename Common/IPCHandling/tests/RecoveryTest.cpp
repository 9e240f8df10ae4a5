// The hand-over after a side died at any point, and with objects another
// user left: the device must come back, and nothing may wait for ever.
#include "IpcTestSupport.h"
#include "Peer.h"
#include "Posix/CrashMark.h"
#include "XJMutex.h"
#include "XJNames.h"
#include "XJSwitcherHigh.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using ipctest::Peer;
using ipctest::RecordedHolder;
using ipctest::SemValue;
using ipctest::Stopwatch;

namespace {

const char kGranted[] = "low: device granted";

class Recovery : public ipctest::HandoverFixture {
protected:
    std::optional<int> mutexCount() { return SemValue(XJNames::HandoverMutex()); }

    // The tool's low side, holding the device.
    std::unique_ptr<Peer> startLow()
    {
        auto low = std::make_unique<Peer>(HANDOVER_TOOL, std::vector<std::string>{"low"});
        EXPECT_EQ(low->expect(kGranted), kGranted);
        return low;
    }

    // What holds the device, for a failure message.
    std::string deviceState()
    {
        std::string text = "mutex count " + (mutexCount() ? std::to_string(*mutexCount()) : std::string("none"));
        struct stat st {};
        const std::string mark = ipctest::segmentPath(XJNames::CrashMarkSegment());
        if (stat(mark.c_str(), &st) != 0)
            return text + ", no mark";
        text += ", a mark of " + std::to_string(st.st_size) + " bytes";
        if (const auto holder = RecordedHolder())
            text += " naming " + std::to_string(*holder) +
                    (XJCrashMark::IsProcessRunning(*holder) ? " (running)" : " (ended)");
        return text;
    }

    // A program that took a named mutex and was killed holding it, before
    // it could write anything else.
    static void killedWhileHolding(const std::string& name)
    {
        Peer p(IPC_PEER, {});
        ASSERT_EQ(p.ask("mutex-hold " + name, "held"), "held 0");
        p.kill(SIGKILL);
        ASSERT_EQ(SemValue(name), 0);
    }
};

TEST_F(Recovery, LowSideTakesTheDeviceBackWhenTheHighSideIsKilledHoldingIt)
{
    auto low = startLow();
    Peer high(HANDOVER_TOOL, {"high", "--hold", "60000"});
    ASSERT_EQ(high.expect("high: device taken over"), "high: device taken over");
    ASSERT_EQ(low.get()->expect("low: device given up"), "low: device given up");
    ASSERT_EQ(RecordedHolder(), high.pid());

    high.kill(SIGKILL);
    const Stopwatch w;
    EXPECT_EQ(low->expect(kGranted, 10), kGranted);
    EXPECT_LT(w.seconds(), 5.0);
    EXPECT_EQ(RecordedHolder(), low->pid());
    EXPECT_EQ(mutexCount(), 0);
}

// Killed after taking the mutex but before recording itself (or after
// removing its record but before releasing): nothing names the holder.
TEST_F(Recovery, LowSideTakesBackAMutexLeftTakenWithoutAHolderRecorded)
{
    auto low = startLow();
    low->kill(SIGKILL);
    ipctest::ResetHandoverNames();
    killedWhileHolding(XJNames::HandoverMutex());
    ASSERT_EQ(RecordedHolder(), std::nullopt);

    const Stopwatch w;
    auto next = startLow();
    EXPECT_LT(w.seconds(), 8.0);
    EXPECT_EQ(RecordedHolder(), next->pid());
}

// The same with no low side running: the next high side takes it (a
// program that died between the two, say, on memory that ran out).
TEST_F(Recovery, HighSideTakesAMutexLeftTakenWithoutAHolderRecorded)
{
    killedWhileHolding(XJNames::HandoverMutex());
    ASSERT_EQ(RecordedHolder(), std::nullopt);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CXJSwitcherHigh high;
        ASSERT_EQ(high.Begin(), 0) << deviceState();
        EXPECT_EQ(RecordedHolder(), getpid());
    }
    EXPECT_EQ(mutexCount(), 1);
}

// A holder killed at any point of writing or removing its mark leaves a
// mark that tells (a holder, or none), never one that cannot be read: that
// would keep the device taken for good. The low side then takes it back.
TEST_F(Recovery, AHolderKilledWhileWritingItsMarkNeverLeavesTheDeviceTaken)
{
    constexpr int kKills = 60;
    std::mt19937 rng(std::random_device{}());
    const std::string segment = XJNames::CrashMarkSegment();
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        ipctest::ResetHandoverNames();
        Peer holder(IPC_PEER, {});
        ASSERT_EQ(holder.ask("mutex-hold " + XJNames::HandoverMutex(), "held"), "held 0");
        ASSERT_EQ(holder.ask("mark-churn", "churning"), "churning");
        usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(rng));
        holder.kill(SIGKILL);
        int32_t id = 0;
        ASSERT_NE(XJCrashMark::Read(segment, &id), XJCrashMark::Recorded::kUnknown)
            << "a mark that cannot be read: " << deviceState();
        // A guard it died holding would only slow the next round down.
        CXJMutex guard;
        guard.Open(XJNames::CrashMarkGuard().c_str());
        guard.Release();
    }

    const Stopwatch w;
    auto low = startLow();
    EXPECT_LT(w.seconds(), 8.0);
    EXPECT_EQ(RecordedHolder(), low->pid());
}

TEST_F(Recovery, AGuardLeftByAKilledProcessDelaysBeginButNeverWedgesIt)
{
    killedWhileHolding(XJNames::CrashMarkGuard());
    {
        CXJSwitcherHigh high;
        const Stopwatch w;
        EXPECT_EQ(high.Begin(), 0);
        EXPECT_LT(w.seconds(), 3.5);
    }
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(SemValue(XJNames::CrashMarkGuard()), 1);

    // With a low side holding the device, and the guard left again while
    // it holds it: the high side still gets it, and both programs stop
    // when asked.
    auto low = startLow();
    killedWhileHolding(XJNames::CrashMarkGuard());
    Peer high(HANDOVER_TOOL, {"high"});
    const std::string answer = high.expect("high: Begin answered", 10);
    ASSERT_EQ(answer.substr(0, 22), "high: Begin answered 0");
    const size_t after = answer.find("after ");
    ASSERT_NE(after, std::string::npos) << answer;
    EXPECT_LT(std::stoi(answer.substr(after + 6)), 3500) << answer;
    EXPECT_EQ(low->expect("low: device given up"), "low: device given up");
    EXPECT_EQ(high.kill(SIGTERM), 0);
    EXPECT_EQ(low->expect(kGranted), kGranted);
    EXPECT_EQ(low->kill(SIGTERM), 0);
    EXPECT_EQ(mutexCount(), 1);
}

TEST_F(Recovery, ObjectsAreMadeForTheirOwnerOnly)
{
    const mode_t saved = umask(0);  // the mode must not depend on the umask
    {
        CXJSwitcherHigh high;
        ASSERT_EQ(high.Begin(), 0);
        const std::vector<std::string> paths = {ipctest::semPath(XJNames::HandoverMutex()),
                                                ipctest::semPath(XJNames::HandoverEvent()),
                                                ipctest::semPath(XJNames::CrashMarkGuard()),
                                                ipctest::segmentPath(XJNames::CrashMarkSegment())};
        for (const auto& p : paths) {
            struct stat st {};
            ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
        }
    }
    umask(saved);
}

// This user's objects (made for their owner only) are never in another
// user's way: that user's programs use objects of their own and take the
// device.
TEST_F(Recovery, AnotherUsersProgramIsNotHeldUpByThisUsersObjects)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a program as another user";
    const ipctest::TestUser other(0, true);
    ASSERT_TRUE(other.ready());
    const ipctest::ProgramCopy tool(HANDOVER_TOOL);
    ASSERT_FALSE(tool.path().empty());
    {
        CXJSwitcherHigh high;
        ASSERT_EQ(high.Begin(), 0);
    }
    {
        auto args = other.asUser("/bin/sh");
        args.insert(args.end(), {"-c", "exec \"$0\" high --hold 0 2>&1 </dev/null", tool.path()});
        Peer run("/usr/bin/setpriv", args);
        EXPECT_EQ(run.expect("high: device taken over", 10), "high: device taken over");
        EXPECT_EQ(run.wait(10), 0);
    }
    {
        auto args = other.asUser("/bin/sh");
        args.insert(args.end(), {"-c", "exec \"$0\" low 2>&1 </dev/null", tool.path()});
        Peer run("/usr/bin/setpriv", args);
        EXPECT_EQ(run.expect("low: stopped", 10), "low: stopped");
        EXPECT_EQ(run.wait(10), 0);
    }
    EXPECT_EQ(mutexCount(), 1);
}

// Kills either side at a random point of its work, again and again: each
// time the device must come to a new high side and back to the low side.
TEST_F(Recovery, RandomKillsOfEitherSideNeverLeaveTheDeviceUnusable)
{
    constexpr int kRounds = 200;
    // ZQ640_TEST_SEED replays a run.
    const char* given = std::getenv("ZQ640_TEST_SEED");
    const unsigned seed = given && *given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::mt19937 rng(seed);
    std::printf("seed %u (ZQ640_TEST_SEED=%u replays it)\n", seed, seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    auto low = startLow();
    int lowKills = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int holdMs = std::uniform_int_distribution<int>(0, 30)(rng);
        Peer high(HANDOVER_TOOL, {"high", "--hold", std::to_string(holdMs)});
        usleep(std::uniform_int_distribution<useconds_t>(0, 120000)(rng));
        if (rng() % 3 == 0) {
            low->kill(SIGKILL);
            ++lowKills;
            // The high side may be waiting for a device the dead side held.
            if (high.wait(5) < 0)
                high.kill(SIGKILL);
            low = std::make_unique<Peer>(HANDOVER_TOOL, std::vector<std::string>{"low"});
        } else {
            high.kill(SIGKILL);
        }

        // Usable: a new high side gets the device, and once it gives it
        // back the low side has it again.
        int answer = 1;
        {
            CXJSwitcherHigh check;
            const Stopwatch w;
            while ((answer = check.Begin()) != 0 && w.seconds() < 12) {
            }
            ASSERT_EQ(answer, 0) << "the device stayed taken: " << deviceState();
            // Grants the low side reported before it gave the device up.
            low->drain(0.02);
            while (!low->expect(kGranted, 0).empty()) {
            }
        }
        ASSERT_EQ(low->expect(kGranted, 10), kGranted) << "the low side never got the device back";
    }
    EXPECT_GT(lowKills, 0);
    EXPECT_EQ(low->kill(SIGTERM), 0);
    EXPECT_EQ(mutexCount(), 1);
}

}  // namespace
