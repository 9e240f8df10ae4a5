// Named cross-process mutex: a facade over the platform's named semaphore,
// count 1 when free, and the scope guard that releases it.
#pragma once

#include "XJTypes.h"

class CMutexImp {
public:
    CMutexImp() : mHandle(nullptr) {}
    virtual ~CMutexImp() {}
    // 1 when this call made the object; 0 when it opened an existing one
    // (still usable) or failed.
    virtual int Create(const char* name) = 0;
    // 1 when an existing object was opened.
    virtual int Open(const char* name) = 0;
    virtual void Close() = 0;
    // kXJWaitObject0 when taken; a finite wait lasts max(1, ms / 1000) seconds.
    virtual long WaitForSingleObject(unsigned long ms) = 0;
    // Frees the mutex; never raises its count above one.
    virtual void Release() = 0;
    // 1 when WaitForSingleObject(ms) took the mutex.
    virtual int Ownership(unsigned long ms) = 0;
    virtual void* GetHandle() { return mHandle; }

protected:
    void* mHandle;
};

class StMutexReleaserImp {
public:
    virtual ~StMutexReleaserImp() {}
};

// [one thread per object] The name is shared by every process that opens it.
class CXJMutex {
public:
    CXJMutex();
    virtual ~CXJMutex();
    CXJMutex(const CXJMutex&) = delete;
    CXJMutex& operator=(const CXJMutex&) = delete;

    virtual int Create(const char* name);
    virtual int Open(const char* name);
    virtual void Close();
    virtual long WaitForSingleObject(unsigned long ms);
    virtual void Release();
    virtual int Ownership(unsigned long ms);
    virtual CMutexImp* GetMutexImp();

private:
    CMutexImp* mMutex;
};

// Releases a mutex that the caller has already taken when it goes out of
// scope. The mutex object must outlive the guard.
class CXJMutexReleaser {
public:
    explicit CXJMutexReleaser(CXJMutex& mutex);
    ~CXJMutexReleaser();
    CXJMutexReleaser(const CXJMutexReleaser&) = delete;
    CXJMutexReleaser& operator=(const CXJMutexReleaser&) = delete;

private:
    StMutexReleaserImp* mReleaser;
};
