// Hand-over objects that another user made, or that others may change, are
// refused: never opened, written or removed, with a message; this user's
// programs meet under a private form of the name instead.
#include "CrashProblemSolver.h"
#include "IpcTestSupport.h"
#include "Posix/CrashMark.h"
#include "XJEvent.h"
#include "XJMutex.h"
#include "XJNames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using ipctest::kOtherUser;
using ipctest::SemValue;
using ipctest::semPath;
using ipctest::shmPath;

namespace {

// What another local user leaves: the object with `value`, then given to
// `owner` with `mode`. False when this machine does not allow it (not root).
bool plantSemaphore(const std::string& name, unsigned value, uid_t owner, mode_t mode)
{
    sem_t* s = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, value);
    if (s == SEM_FAILED)
        return false;
    sem_close(s);
    const std::string path = semPath(name);
    return chown(path.c_str(), owner, owner) == 0 && chmod(path.c_str(), mode) == 0;
}

struct Planted {
    const char* what;
    unsigned value;
    bool otherUser;
    mode_t mode;
};

const Planted kPlanted[] = {
    {"another user's, never free", 0, true, 0666},
    {"another user's, free five times", 5, true, 0666},
    {"another user's, closed to others", 1, true, 0600},
    {"own, but anyone may post", 1, false, 0666},
    {"own, the group may post", 1, false, 0620},
};

class ForeignObject : public ipctest::HandoverFixture {
protected:
    bool mayChown() const { return geteuid() == 0; }
};

TEST_F(ForeignObject, APlantedSemaphoreIsNeverUsedAndAPrivateNameTakesItsPlace)
{
    const std::string name = XJNames::HandoverMutex();
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        ipctest::ResetHandoverNames();
        if (p.otherUser && !mayChown())
            continue;
        ASSERT_TRUE(plantSemaphore(name, p.value, p.otherUser ? kOtherUser : geteuid(), p.mode));

        CXJMutex mutex, second;
        testing::internal::CaptureStderr();
        EXPECT_EQ(mutex.Create(name.c_str()), 1);
        EXPECT_EQ(second.Create(name.c_str()), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("is not this user's own"), std::string::npos) << said;
        ASSERT_NE(mutex.GetMutexImp()->GetHandle(), nullptr);
        ASSERT_NE(second.GetMutexImp()->GetHandle(), nullptr);
        // One mutex, shared under the private name.
        EXPECT_EQ(mutex.Ownership(0), 1);
        EXPECT_EQ(second.Ownership(0), 0);
        mutex.Release();
        EXPECT_EQ(second.Ownership(0), 1);
        const std::string alternative = XJNames::Private(name, false);
        ASSERT_FALSE(alternative.empty());
        EXPECT_EQ(SemValue(alternative), 0);

        CXJEvent event;
        EXPECT_EQ(event.Open(name.c_str()), 1);
        EXPECT_EQ(event.Set(), 1);
        EXPECT_EQ(SemValue(alternative), 1);
        EXPECT_EQ(SemValue(name), int(p.value)) << "nothing taken or posted";

        // Once made, the private name is the one in use, also when the
        // planted one is gone again.
        ASSERT_EQ(sem_unlink(name.c_str()), 0);
        CXJMutex later;
        EXPECT_EQ(later.Create(name.c_str()), 0);
        EXPECT_EQ(SemValue(name), std::nullopt);
        EXPECT_EQ(later.Ownership(0), 1);
    }
}

TEST_F(ForeignObject, OwnSemaphoresAreStillShared)
{
    const std::string name = XJNames::HandoverMutex();
    CXJMutex a, b;
    ASSERT_EQ(a.Create(name.c_str()), 1);
    EXPECT_EQ(b.Create(name.c_str()), 0);
    EXPECT_NE(b.GetMutexImp()->GetHandle(), nullptr);
    EXPECT_EQ(a.Ownership(0), 1);
    EXPECT_EQ(b.Ownership(0), 0);
    a.Release();
    EXPECT_EQ(b.Ownership(0), 1);
}

TEST_F(ForeignObject, APlantedCrashMarkIsNeitherBelievedNorWrittenNorRemoved)
{
    const std::string segment = XJNames::CrashMarkSegment();
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        ipctest::ResetHandoverNames();
        if (p.otherUser && !mayChown())
            continue;
        ipctest::PlantMark(ipctest::DeadPid());
        const std::string path = shmPath(segment);
        ASSERT_EQ(chown(path.c_str(), p.otherUser ? kOtherUser : geteuid(), 0), 0);
        ASSERT_EQ(chmod(path.c_str(), p.mode), 0);
        const int planted = *ipctest::RecordedHolder();

        testing::internal::CaptureStderr();
        int32_t id = 0;
        EXPECT_NE(XJCrashMark::Read(segment, &id), XJCrashMark::Recorded::kId);
        // A dead holder in a planted mark frees nothing.
        CXJMutex mutex;
        ASSERT_EQ(mutex.Create(XJNames::HandoverMutex().c_str()), 1);
        ASSERT_EQ(mutex.Ownership(0), 1);
        CCrashProblemSolver solver;
        solver.Check(&mutex);
        EXPECT_EQ(SemValue(XJNames::HandoverMutex()), 0) << "still taken by this process";
        // The holder is recorded under the private name.
        solver.WriteMark();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("is not this user's own"), std::string::npos) << said;
        EXPECT_EQ(XJCrashMark::Read(segment, &id), XJCrashMark::Recorded::kId);
        EXPECT_EQ(id, getpid());
        EXPECT_EQ(ipctest::RecordedHolder(), planted) << "not written";
        solver.DeleteMark();
        EXPECT_NE(XJCrashMark::Read(segment, &id), XJCrashMark::Recorded::kId);
        EXPECT_EQ(ipctest::RecordedHolder(), planted) << "not removed";
    }
}

}  // namespace
