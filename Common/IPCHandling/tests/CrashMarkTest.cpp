#include "CrashProblemSolver.h"
#include "Posix/CrashMark.h"
#include "IpcTestSupport.h"
#include "Peer.h"
#include "XJMutex.h"
#include "XJNames.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ipctest::Peer;
using ipctest::RecordedHolder;
using ipctest::SemValue;

namespace {

class CrashMark : public ipctest::HandoverFixture {
protected:
    // The hand-over mutex, taken by this process.
    void takeHandoverMutex()
    {
        ASSERT_EQ(mutex.Create(XJNames::HandoverMutex().c_str()), 1);
        ASSERT_EQ(mutex.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    }
    std::optional<int> mutexCount() { return SemValue(XJNames::HandoverMutex()); }

    // A program that wrote its mark and was then killed.
    int killedMarker()
    {
        Peer peer(IPC_PEER, {});
        EXPECT_EQ(peer.ask("writemark", "done"), "done");
        const int pid = peer.pid();
        peer.kill(SIGKILL);
        return pid;
    }

    CXJMutex mutex;
    CCrashProblemSolver solver;
};

TEST_F(CrashMark, WriteMarkRecordsThisProcessUnlessAnotherRunningOneIsRecorded)
{
    struct Case {
        const char* what;
        int planted;  // 0: no mark
    };
    const Case cases[] = {{"no mark", 0}, {"dead holder", ipctest::DeadPid()}, {"own id", getpid()}};
    for (const Case& c : cases) {
        ipctest::ResetHandoverNames();
        if (c.planted)
            ipctest::PlantMark(c.planted);
        solver.WriteMark();
        EXPECT_EQ(RecordedHolder(), getpid()) << c.what;
    }
    struct stat st {};
    ASSERT_EQ(stat(ipctest::segmentPath(XJNames::CrashMarkSegment()).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1024);

    ipctest::ResetHandoverNames();
    Peer peer(IPC_PEER, {});
    ASSERT_EQ(peer.ask("writemark", "done"), "done");
    solver.WriteMark();
    EXPECT_EQ(RecordedHolder(), peer.pid());

    solver.DeleteMark();
    EXPECT_EQ(RecordedHolder(), std::nullopt);
}

TEST_F(CrashMark, CheckFreesADeadHoldersMutexOnceAndDropsItsMark)
{
    takeHandoverMutex();
    killedMarker();
    solver.Check(&mutex);
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(RecordedHolder(), std::nullopt);

    // The next holder has taken it but not written its mark yet: a second
    // check must not free it again.
    ASSERT_EQ(mutex.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    solver.Check(&mutex);
    EXPECT_EQ(mutexCount(), 0);
}

TEST_F(CrashMark, CheckFreesTheMutexOfAHolderKilledButNotYetReaped)
{
    takeHandoverMutex();
    Peer holder(IPC_PEER, {});
    ASSERT_EQ(holder.ask("writemark", "done"), "done");
    ASSERT_EQ(::kill(holder.pid(), SIGKILL), 0);
    // Waits for its end but leaves it a zombie: it still has a /proc entry.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(holder.pid()), &info, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(info.si_pid, holder.pid());
    solver.Check(&mutex);
    EXPECT_EQ(mutexCount(), 1) << "a zombie has ended";
    EXPECT_EQ(RecordedHolder(), std::nullopt);
}

TEST_F(CrashMark, CheckLeavesAMutexWhoseHolderMayStillRun)
{
    Peer live(IPC_PEER, {});
    ASSERT_TRUE(live.started());
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"no mark", [] {}},
        {"own id", [] { ipctest::PlantMark(getpid()); }},
        {"running holder", [&] { ASSERT_EQ(live.ask("writemark", "done"), "done"); }},
        {"unreadable mark",
         [] {
             // A segment without its id: nothing says the holder is dead.
             const int fd = open(ipctest::segmentPath(XJNames::CrashMarkSegment()).c_str(), O_RDWR | O_CREAT, 0600);
             ASSERT_GE(fd, 0);
             close(fd);
         }},
    };
    for (const Case& c : cases) {
        ipctest::ResetHandoverNames();
        CXJMutex m;
        ASSERT_EQ(m.Create(XJNames::HandoverMutex().c_str()), 1);
        ASSERT_EQ(m.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
        c.plant();
        solver.Check(&m);
        EXPECT_EQ(mutexCount(), 0) << c.what;
    }
    solver.Check(nullptr);
}

// Process ids come round again: a running process that was given a dead
// holder's id is not that holder.
TEST_F(CrashMark, AHolderIsKnownByItsIdAndItsStartTime)
{
    Peer live(IPC_PEER, {});
    ASSERT_TRUE(live.started());
    const uint64_t started = XJCrashMark::ProcessStartTime(live.pid());
    ASSERT_GT(started, 0u);
    const struct {
        const char* what;
        uint64_t recorded;
        int count;  // of the mutex after the check
    } cases[] = {
        {"the holder itself", started, 0},
        {"a mark without a start time", 0, 0},
        {"the id of a holder that started earlier", started - 1, 1},
    };
    for (const auto& c : cases) {
        for (bool whileWaiting : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (whileWaiting ? ", while waiting" : ""));
            ipctest::ResetHandoverNames();
            CXJMutex m;
            ASSERT_EQ(m.Create(XJNames::HandoverMutex().c_str()), 1);
            ASSERT_EQ(m.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
            ipctest::PlantMark(live.pid(), c.recorded);
            CCrashProblemSolver checker;
            if (whileWaiting)
                checker.CheckWhileWaiting(&m);
            else
                checker.Check(&m);
            EXPECT_EQ(mutexCount(), c.count);
        }
    }

    // What a holder records is its own start time.
    ipctest::ResetHandoverNames();
    ASSERT_EQ(live.ask("writemark", "done"), "done");
    int32_t id = 0;
    uint64_t recorded = 0;
    ASSERT_EQ(XJCrashMark::Read(XJNames::CrashMarkSegment(), &id, &recorded), XJCrashMark::Recorded::kId);
    EXPECT_EQ(id, live.pid());
    EXPECT_EQ(recorded, started);
}

TEST_F(CrashMark, AnotherProgramsCheckFreesTheMutexOfAHolderKilledWhileHoldingIt)
{
    Peer holder(IPC_PEER, {});
    ASSERT_EQ(holder.ask("high-begin", "begin").substr(0, 7), "begin 0");
    EXPECT_EQ(RecordedHolder(), holder.pid());
    holder.kill(SIGKILL);
    EXPECT_EQ(mutexCount(), 0);

    Peer checker(IPC_PEER, {});
    ASSERT_EQ(checker.ask("check", "done"), "done");
    EXPECT_EQ(mutexCount(), 1);
    EXPECT_EQ(RecordedHolder(), std::nullopt);
}

// A fresh program that cannot tell who holds the device reads the mark as
// "cannot tell", never as "no holder", and frees no live holder's mutex
// however often it looks: with a mark that is not the user's own, and with
// no folder of the user's own to look in (no runtime folder, no home, only
// an environment that names folders).
TEST_F(CrashMark, AProgramThatCannotTellFreesNoLiveHoldersMutex)
{
    Peer holder(IPC_PEER, {});
    ASSERT_EQ(holder.ask("high-begin", "begin").substr(0, 7), "begin 0");
    const std::string path = ipctest::segmentPath(XJNames::CrashMarkSegment());
    ASSERT_EQ(unlink(path.c_str()), 0);
    ipctest::PlantMark(ipctest::DeadPid());
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);  // anyone could have written it
    const std::string looks = std::to_string(CCrashProblemSolver::kUnmarkedChecks + 2);
    {
        Peer checker(IPC_PEER, {});
        EXPECT_EQ(checker.ask("readmark", "mark"), "mark unknown");
        EXPECT_EQ(checker.ask("check-waiting " + looks, "checked"), "checked 0");
        EXPECT_EQ(checker.ask("check", "done"), "done");
    }
    EXPECT_EQ(mutexCount(), 0) << "still held";

    if (geteuid() != 0)
        return;
    const ipctest::TestUser lost(3, false);
    const ipctest::ProgramCopy peer(IPC_PEER);
    ASSERT_FALSE(peer.path().empty());
    char made[] = "/tmp/zqtest-env-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string folder = made;
    ASSERT_EQ(chown(folder.c_str(), lost.id(), lost.id()), 0);
    {
        Peer blind("/usr/bin/setpriv", lost.asUser(peer.path()), {"HOME=" + folder, "XDG_RUNTIME_DIR=" + folder});
        EXPECT_EQ(blind.ask("folder", "folder"), "folder ") << "no folder of the user's own";
        EXPECT_EQ(blind.ask("readmark", "mark"), "mark unknown");
        EXPECT_EQ(blind.ask("check-waiting " + looks, "checked"), "checked -1") << "no mutex to free";
    }
    ipctest::RemoveTree(folder);
    EXPECT_EQ(mutexCount(), 0) << "still held";
}

}  // namespace
