/*
 * Passes mutex calls on to a platform object that CXJMutex owns, and gives the scope guard a
 * releaser built from that same object.
 */
#include "XJMutex.h"

#include "XJFactory.h"

CXJMutex::CXJMutex()
{
    CXJFactory factory;
    mMutex = factory.CreateMutex();
}

CXJMutex::~CXJMutex()
{
    delete mMutex;
}

int CXJMutex::Create(const char* name)
{
    return mMutex ? mMutex->Create(name) : 0;
}

int CXJMutex::Open(const char* name)
{
    return mMutex ? mMutex->Open(name) : 0;
}

void CXJMutex::Close()
{
    if (mMutex)
        mMutex->Close();
}

long CXJMutex::WaitForSingleObject(unsigned long ms)
{
    // No mutex, no ownership: a missing object must never read as taken.
    return mMutex ? mMutex->WaitForSingleObject(ms) : kXJWaitFailed;
}

void CXJMutex::Release()
{
    if (mMutex)
        mMutex->Release();
}

int CXJMutex::Ownership(unsigned long ms)
{
    return mMutex ? mMutex->Ownership(ms) : 0;
}

CMutexImp* CXJMutex::GetMutexImp()
{
    // Still owned by this object: callers borrow it and must not delete it.
    return mMutex;
}

// Does no wait of its own, so make the guard only after a wait has succeeded, or its end would
// free a mutex somebody else holds.
CXJMutexReleaser::CXJMutexReleaser(CXJMutex& mutex) : mReleaser(nullptr)
{
    if (CMutexImp* imp = mutex.GetMutexImp()) {
        CXJFactory factory;
        mReleaser = factory.CreateMutexReleaser(imp);
    }
}

CXJMutexReleaser::~CXJMutexReleaser()
{
    delete mReleaser;
}
