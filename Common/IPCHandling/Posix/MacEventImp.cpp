/*
 * Keeps the sets of an event as counts in a semaphore and hands all pending ones to a waiter
 * together: a wait first drains the count, and goes on to block or look once more only when it was
 * zero. Send and Receive take the same path with a 1 or 0 result.
 */
#include "MacEventImp.h"

#include "HandoverFolder.h"

#include <cerrno>
#include <cstdio>

CMacEventImp::~CMacEventImp()
{
    Close();
}

int CMacEventImp::Create(const char* name, int /*initialState*/)
{
    int error = 0;
    const int made = mSem.Create(name, 0, &error);
    // With no folder for the hand-over that was said once already.
    if (error && XJFolder::Fd() >= 0)
        std::fprintf(stderr, "sem_open() was failed. (err=%d)\n", error);
    return made;
}

int CMacEventImp::Open(const char* name)
{
    return mSem.Open(name);
}

void CMacEventImp::Close()
{
    mSem.Close();
}

int CMacEventImp::Set()
{
    sem_t* h = mSem.Handle();
    return h && sem_post(h) == 0 ? 1 : 0;
}

int CMacEventImp::Reset()
{
    sem_t* h = mSem.Handle();
    if (!h)
        return 0;
    int taken = 0;
    // Each pass takes one count until none is left, so three sets before a wait give one wake, not
    // three.
    while (sem_trywait(h) == 0)
        taken = 1;
    return taken;
}

long CMacEventImp::WaitForSingleObject(unsigned long ms)
{
    sem_t* h = mSem.Handle();
    if (!h)
        return kXJWaitFailed;
    if (Reset())
        return kXJWaitObject0;
    // A finite wait only looks once more; the length is not used.
    const int rc = ms == kXJInfinite ? sem_wait(h) : sem_trywait(h);
    return rc == 0 ? kXJWaitObject0 : XJWaitFailure(errno);
}

int CMacEventImp::Send()
{
    return Set();
}

int CMacEventImp::Receive(unsigned long ms)
{
    return WaitForSingleObject(ms) == kXJWaitObject0 ? 1 : 0;
}
