// Every hand-over name taken first by another local user (made here as root
// and given to another uid): the user's two sides, the application's and
// the DAW-host extension's, still meet, take turns on the device and take it
// back from a killed holder; the other user's objects stay as they were,
// root or not. A program of its own: this process gives up the crash-mark
// guard it opened at load.
#include "IpcTestSupport.h"
#include "Peer.h"
#include "XJNames.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using ipctest::kOtherUser;
using ipctest::Peer;
using ipctest::SemValue;
using ipctest::semPath;
using ipctest::shmPath;

namespace {

bool giveAway(const std::string& path)
{
    return chown(path.c_str(), kOtherUser, kOtherUser) == 0 && chmod(path.c_str(), 0600) == 0;
}

struct PlantedSemaphore {
    std::string name;
    int value;
};

class Squatted : public ipctest::HandoverFixture {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to give an object to another user";
        sem_unlink(XJNames::CrashMarkGuard().c_str());
        planted = {{XJNames::HandoverMutex(), 0},  // never free
                   {XJNames::HandoverEvent(), 3},  // requests pending for ever
                   {XJNames::AcknowledgeEvent(), 0},
                   {XJNames::CrashMarkGuard(), 0}};
        for (const auto& p : planted) {
            sem_t* s = sem_open(p.name.c_str(), O_CREAT | O_EXCL, 0600, p.value);
            ASSERT_NE(s, SEM_FAILED) << p.name;
            sem_close(s);
            ASSERT_TRUE(giveAway(semPath(p.name))) << p.name;
        }
        // A mark naming a dead holder: believed, it would free the mutex.
        deadHolder = ipctest::DeadPid();
        ipctest::PlantMark(deadHolder);
        ASSERT_TRUE(giveAway(shmPath(XJNames::CrashMarkSegment())));
    }

    void expectThePlantedObjectsUntouched()
    {
        for (const auto& p : planted) {
            SCOPED_TRACE(p.name);
            struct stat st {};
            ASSERT_EQ(lstat(semPath(p.name).c_str(), &st), 0) << "never removed";
            EXPECT_EQ(st.st_uid, kOtherUser);
            EXPECT_EQ(SemValue(p.name), p.value) << "never taken or posted";
        }
        struct stat st {};
        ASSERT_EQ(lstat(shmPath(XJNames::CrashMarkSegment()).c_str(), &st), 0) << "never removed";
        EXPECT_EQ(st.st_uid, kOtherUser);
        EXPECT_EQ(ipctest::RecordedHolder(), deadHolder) << "never written";
    }

    std::vector<PlantedSemaphore> planted;
    int deadHolder = 0;
};

TEST_F(Squatted, BothSidesStillMeetAndTakeTurnsOnTheDevice)
{
    Peer low(HANDOVER_TOOL, {"low"});
    ASSERT_EQ(low.expect("low: device granted"), "low: device granted");
    {
        Peer high(HANDOVER_TOOL, {"high", "--hold", "500"});
        const std::string answer = high.expect("high: Begin answered");
        EXPECT_EQ(answer.substr(0, 22), "high: Begin answered 0") << answer;
        EXPECT_EQ(low.expect("low: device given up"), "low: device given up");
        EXPECT_EQ(high.expect("high: device given back"), "high: device given back");
        EXPECT_EQ(high.wait(), 0);
    }
    EXPECT_EQ(low.expect("low: device granted"), "low: device granted");

    // The holder killed: the crash mark and its guard, under their private
    // names too, give the device back.
    Peer killed(HANDOVER_TOOL, {"high", "--hold", "60000"});
    ASSERT_EQ(killed.expect("high: device taken over"), "high: device taken over");
    ASSERT_EQ(low.expect("low: device given up"), "low: device given up");
    killed.kill(SIGKILL);
    EXPECT_EQ(low.expect("low: device granted", 10), "low: device granted");

    low.closeInput();
    EXPECT_EQ(low.expect("low: stopped"), "low: stopped");
    EXPECT_EQ(low.wait(), 0);

    // They met under the private names, each made for this user alone.
    const std::string mutex = XJNames::Private(XJNames::HandoverMutex(), false);
    ASSERT_FALSE(mutex.empty());
    EXPECT_EQ(SemValue(mutex), 1) << "free again";
    for (const std::string& name : {mutex, XJNames::Private(XJNames::HandoverEvent(), false),
                                    XJNames::Private(XJNames::CrashMarkGuard(), false)}) {
        struct stat st {};
        ASSERT_EQ(lstat(semPath(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    expectThePlantedObjectsUntouched();
}

// A program that starts after the other user removed the names again goes
// where the running ones are.
TEST_F(Squatted, ALaterProgramFindsTheOthersAfterTheNamesAreGone)
{
    Peer low(HANDOVER_TOOL, {"low"});
    ASSERT_EQ(low.expect("low: device granted"), "low: device granted");
    for (const auto& p : planted)
        ASSERT_EQ(sem_unlink(p.name.c_str()), 0);
    ASSERT_EQ(shm_unlink(XJNames::CrashMarkSegment().c_str()), 0);

    Peer high(HANDOVER_TOOL, {"high", "--hold", "500"});
    const std::string answer = high.expect("high: Begin answered");
    EXPECT_EQ(answer.substr(0, 22), "high: Begin answered 0") << answer;
    EXPECT_EQ(low.expect("low: device given up"), "low: device given up");
    EXPECT_EQ(high.wait(), 0);
    EXPECT_EQ(low.expect("low: device granted"), "low: device granted");
    EXPECT_EQ(SemValue(XJNames::HandoverMutex()), std::nullopt) << "not made again";
}

}  // namespace
