// Named mutex on a POSIX named semaphore whose count is 1 when free.
#pragma once

#include "NamedSemaphore.h"
#include "XJMutex.h"

class CMacMutexImp : public CMutexImp {
public:
    ~CMacMutexImp() override;

    int Create(const char* name) override;
    int Open(const char* name) override;
    void Close() override;
    // Without a semaphore the wait fails at once: a mutex that could not be
    // made is never reported as taken. A finite wait is a timed semaphore
    // wait of its own, so waits of several threads do not disturb each other.
    long WaitForSingleObject(unsigned long ms) override;
    void Release() override;
    int Ownership(unsigned long ms) override;
    void* GetHandle() override { return mSem.Handle(); }

private:
    CNamedSemaphore mSem;
};

// Posts the kept handle once when destroyed.
class StMacMutexReleaserImp : public StMutexReleaserImp {
public:
    explicit StMacMutexReleaserImp(void* handle) : mHandle(handle) {}
    ~StMacMutexReleaserImp() override;

private:
    void* mHandle;
};
