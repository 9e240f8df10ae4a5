#include "CrashProblemSolver.h"

#include "CrashMark.h"
#include "HandoverFolder.h"
#include "NamedSemaphore.h"
#include "XJMutex.h"
#include "XJNames.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

// The guard of the crash mark, opened by the first step that needs it (a
// program that only prints its usage touches no file) and closed (not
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

ShmMutex& Guard()
{
    static ShmMutex guard;
    return guard;
}

// Holds the guard for one step. A guard held past its time was left by a
// process killed inside a step: it is freed once and waited for again, so a
// dead holder never wedges the hand-over. A signal does not cut the wait
// short: releasing a guard it never took would let two processes in.
class GuardLock {
public:
    GuardLock()
    {
        CXJMutex* guard = Guard().mMutex;
        CMutexImp* imp = guard ? guard->GetMutexImp() : nullptr;
        void* handle = imp ? imp->GetHandle() : nullptr;
        if (!handle)
            return;
        if (!XJCrashMark::TakeWithin(handle, CCrashProblemSolver::kGuardWaitMs)) {
            guard->Release();  // posts only while it reads as taken
            if (!XJCrashMark::TakeWithin(handle, CCrashProblemSolver::kGuardWaitMs))
                return;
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
    uint64_t started = 0;
    // No mark, or one that cannot be read: nothing proves the holder dead.
    if (XJCrashMark::Read(segment, &id, &started) != XJCrashMark::Recorded::kId)
        return;
    if (id == getpid() || XJCrashMark::IsProcessRunning(id, started))
        return;
    mutex->Release();
    XJCrashMark::Remove(segment);
}

void CCrashProblemSolver::CheckWhileWaiting(CXJMutex* mutex)
{
    if (!mutex || !mutex->GetMutexImp())
        return;
    GuardLock lock;
    if (!lock.held())
        return;
    const std::string segment = XJNames::CrashMarkSegment();
    int32_t id = 0;
    uint64_t started = 0;
    switch (XJCrashMark::Read(segment, &id, &started)) {
    case XJCrashMark::Recorded::kId:
        mUnmarkedSeen = 0;
        if (id != getpid() && !XJCrashMark::IsProcessRunning(id, started)) {
            mutex->Release();
            XJCrashMark::Remove(segment);
        }
        return;
    case XJCrashMark::Recorded::kNone:
        if (XJCrashMark::Count(mutex->GetMutexImp()->GetHandle()) != 0) {
            mUnmarkedSeen = 0;
            return;
        }
        if (++mUnmarkedSeen >= kUnmarkedChecks) {
            mUnmarkedSeen = 0;
            mutex->Release();
        }
        return;
    case XJCrashMark::Recorded::kUnknown:
        mUnmarkedSeen = 0;
        return;
    }
}

void CCrashProblemSolver::WriteMark()
{
    GuardLock lock;
    const std::string segment = XJNames::CrashMarkSegment();
    int32_t id = 0;
    uint64_t started = 0;
    if (XJCrashMark::Read(segment, &id, &started) == XJCrashMark::Recorded::kId && id != getpid() &&
        XJCrashMark::IsProcessRunning(id, started))
        return;
    const int error = XJCrashMark::Write(segment, getpid());
    // Without a folder for the hand-over that was said once already.
    if (error && XJFolder::Fd() >= 0)
        std::fprintf(stderr, "zq640 hand-over: cannot record the device's holder in \"%s\": %s\n",
                     XJFolder::PathOf(XJSegmentFile(segment.c_str())).c_str(), std::strerror(error));
}

void CCrashProblemSolver::DeleteMark()
{
    GuardLock lock;
    XJCrashMark::Remove(XJNames::CrashMarkSegment());
}
