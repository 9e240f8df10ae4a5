/*
 * Takes the mutex by lowering the semaphore from 1 to 0 and gives it back through a post made only
 * while the count is 0, so a second release leaves it at 1.
 */
#include "MacMutexImp.h"

#include <cerrno>
#include <ctime>

CMacMutexImp::~CMacMutexImp()
{
    Close();
}

int CMacMutexImp::Create(const char* name)
{
    return mSem.Create(name, 1, nullptr);
}

int CMacMutexImp::Open(const char* name)
{
    return mSem.Open(name);
}

void CMacMutexImp::Close()
{
    mSem.Close();
}

long CMacMutexImp::WaitForSingleObject(unsigned long ms)
{
    sem_t* h = mSem.Handle();
    if (!h)
        return kXJWaitFailed;
    int rc;
    if (ms == kXJInfinite) {
        rc = sem_wait(h);
    } else {
        // Whole seconds, at least one: 1..1999 ms wait 1 s, 3000 ms wait 3 s.
        const time_t seconds = ms / 1000 ? static_cast<time_t>(ms / 1000) : 1;
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += seconds;
        // The deadline is a point on the monotonic clock, so setting the system time does not
        // stretch or cut the wait.
        rc = sem_clockwait(h, CLOCK_MONOTONIC, &deadline);
    }
    return rc == 0 ? kXJWaitObject0 : XJWaitFailure(errno);
}

void CMacMutexImp::Release()
{
    XJPostIfTaken(mSem.Handle());
}

int CMacMutexImp::Ownership(unsigned long ms)
{
    return WaitForSingleObject(ms) == kXJWaitObject0 ? 1 : 0;
}

// The handle is borrowed: the mutex must not be closed before this runs, as Close unmaps it.
StMacMutexReleaserImp::~StMacMutexReleaserImp()
{
    XJPostIfTaken(static_cast<sem_t*>(mHandle));
}
