#include "NamedSemaphore.h"

#include "XJTypes.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>

namespace {
std::mutex gPostLock;
}

int CNamedSemaphore::Create(const char* name, unsigned initial, int* error)
{
    Close();
    if (error)
        *error = 0;
    if (!name) {
        if (error)
            *error = EINVAL;
        return 0;
    }
    sem_t* h = sem_open(name, O_CREAT | O_EXCL, 0666, initial);
    if (h != SEM_FAILED) {
        Keep(h, kCreated, name);
        return 1;
    }
    if (errno != EEXIST) {
        if (error)
            *error = errno;
        return 0;
    }
    h = sem_open(name, 0);
    if (h != SEM_FAILED)
        Keep(h, kOpened, name);
    return 0;
}

int CNamedSemaphore::Open(const char* name)
{
    Close();
    if (!name)
        return 0;
    sem_t* h = sem_open(name, 0);
    if (h == SEM_FAILED)
        return 0;
    Keep(h, kOpened, name);
    return 1;
}

void CNamedSemaphore::Close()
{
    if (mHandle)
        sem_close(mHandle);
    mHandle = nullptr;
    mState = kClosed;
    mName.clear();
}

void CNamedSemaphore::Keep(sem_t* handle, int state, const char* name)
{
    mHandle = handle;
    mState = state;
    mName = name;
}

long XJWaitFailure(int error)
{
    return error == ETIMEDOUT ? kXJWaitTimeout : kXJWaitFailed;
}

bool XJPostIfTaken(sem_t* handle)
{
    if (!handle)
        return false;
    std::lock_guard<std::mutex> g(gPostLock);
    int value = 0;
    if (sem_getvalue(handle, &value) != 0 || value > 0)
        return false;
    return sem_post(handle) == 0;
}
