#include "CrashProblemSolver.h"

#include "CrashMark.h"
#include "XJMutex.h"
#include "XJNames.h"

#include <optional>

#include <unistd.h>

namespace {

// The guard of the crash mark, opened while the module loads and closed (not
// removed) at exit.
class ShmMutex {
public:
    ShmMutex() : mMutex(new CXJMutex)
    {
        mMutex->Create(XJNames::CrashMarkGuard().c_str());
    }
    ~ShmMutex()
    {
        delete mMutex;
        mMutex = nullptr;
    }
    ShmMutex(const ShmMutex&) = delete;
    ShmMutex& operator=(const ShmMutex&) = delete;

    CXJMutex* mMutex;
};

ShmMutex sShmMutex;

// Holds the guard for one step. The guard is held for microseconds, so a
// signal that interrupts the wait (a thread being stopped) does not give up:
// releasing a guard it never took would let two processes in.
class GuardLock {
public:
    GuardLock()
    {
        CXJMutex* guard = sShmMutex.mMutex;
        CMutexImp* imp = guard ? guard->GetMutexImp() : nullptr;
        if (!imp || !imp->GetHandle())
            return;
        while (guard->WaitForSingleObject(kXJInfinite) != kXJWaitObject0) {
        }
        mRelease.emplace(*guard);
    }
    bool held() const { return mRelease.has_value(); }

private:
    std::optional<CXJMutexReleaser> mRelease;
};

}  // namespace

void CCrashProblemSolver::Check(CXJMutex* mutex)
{
    if (!mutex)
        return;
    GuardLock lock;
    if (!lock.held())
        return;  // posting without the guard could free a live holder's mutex
    const std::string segment = XJNames::CrashMarkSegment();
    int32_t id = 0;
    // No mark, or one that cannot be read: nothing proves the holder dead.
    if (XJCrashMark::Read(segment, &id) != XJCrashMark::Recorded::kId)
        return;
    if (id == getpid() || XJCrashMark::IsProcessRunning(id))
        return;
    mutex->Release();
    XJCrashMark::Remove(segment);
}

void CCrashProblemSolver::WriteMark()
{
    GuardLock lock;
    const std::string segment = XJNames::CrashMarkSegment();
    int32_t id = 0;
    if (XJCrashMark::Read(segment, &id) == XJCrashMark::Recorded::kId && id != getpid() &&
        XJCrashMark::IsProcessRunning(id))
        return;
    XJCrashMark::Write(segment, getpid());
}

void CCrashProblemSolver::DeleteMark()
{
    GuardLock lock;
    XJCrashMark::Remove(XJNames::CrashMarkSegment());
}
