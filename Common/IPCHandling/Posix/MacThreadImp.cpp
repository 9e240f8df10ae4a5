/*
 * Runs one thread at a time for an object and tracks whether it still has to be joined or
 * detached, since a POSIX thread may be given up only once, by one of the two. A wait joins it,
 * whatever time was given; Close detaches one that was not joined.
 */
#include "MacThreadImp.h"

#include <csignal>

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "thread id must fit GetThreadID");

namespace {
constexpr size_t kStackSize = 0x200000;
}

CMacThreadImp::~CMacThreadImp()
{
    Close();
}

int CMacThreadImp::Create(void* func, void* arg)
{
    if (!func)
        return 0;
    // An earlier thread is let go, not stopped: it runs on detached while the object takes the new
    // one.
    Close();
    if (pthread_attr_init(&mAttr) != 0)
        return 0;
    if (pthread_attr_setstacksize(&mAttr, kStackSize) != 0 ||
        pthread_create(&mThread, &mAttr, reinterpret_cast<XJThreadProc>(func), arg) != 0) {
        pthread_attr_destroy(&mAttr);
        mThread = pthread_t{};
        return 0;
    }
    mCreated = 1;
    mJoined = false;
    return 1;
}

void CMacThreadImp::Close()
{
    if (!mCreated)
        return;
    pthread_attr_destroy(&mAttr);
    if (!mJoined)
        pthread_detach(mThread);
    mThread = pthread_t{};
    mCreated = 0;
    mJoined = false;
}

long CMacThreadImp::WaitForSingleObject(unsigned long /*ms*/)
{
    // Joining twice is undefined, so a repeated wait, or one with no thread, reports success at
    // once.
    if (!mCreated || mJoined)
        return 0;
    if (pthread_join(mThread, nullptr) != 0)
        return -1;  // e.g. a thread waiting for itself
    mJoined = true;
    return 0;
}

int CMacThreadImp::SetPriority(int /*priority*/)
{
    return 0;
}

int CMacThreadImp::GetPriority()
{
    return 0;
}

int CMacThreadImp::Terminate()
{
    if (!mCreated || mJoined)
        return -1;
    return pthread_kill(mThread, SIGUSR1) == 0 ? 0 : -1;
}

int CMacThreadImp::GetExitCode(unsigned long* code)
{
    if (code)
        *code = 0;
    return 0;
}

unsigned long CMacThreadImp::GetThreadID() const
{
    return mCreated ? static_cast<unsigned long>(mThread) : 0;
}

int CMacThreadImp::Wait(unsigned long ms)
{
    return WaitForSingleObject(ms) == 0 ? 1 : 0;
}
