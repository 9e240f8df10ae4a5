/*
 * Hands every thread call to a platform object made in the constructor and deleted in the
 * destructor; without one, each call with a result answers 0.
 */
#include "XJThread.h"

#include "XJFactory.h"

CXJThread::CXJThread()
{
    CXJFactory factory;
    mThread = factory.CreateThread();
}

CXJThread::~CXJThread()
{
    delete mThread;
}

int CXJThread::Create(void* func, void* arg)
{
    // CXJSwitcherLow counts its thread as running only on 1, so a 0 keeps TermThread from waiting
    // for a loop that never began.
    return mThread ? mThread->Create(func, arg) : 0;
}

void CXJThread::Close()
{
    if (mThread)
        mThread->Close();
}

long CXJThread::WaitForSingleObject(unsigned long ms)
{
    return mThread ? mThread->WaitForSingleObject(ms) : 0;
}

int CXJThread::SetPriority(int priority)
{
    return mThread ? mThread->SetPriority(priority) : 0;
}

int CXJThread::GetPriority()
{
    return mThread ? mThread->GetPriority() : 0;
}

int CXJThread::Terminate()
{
    return mThread ? mThread->Terminate() : 0;
}

int CXJThread::GetExitCode(unsigned long* code)
{
    return mThread ? mThread->GetExitCode(code) : 0;
}

unsigned long CXJThread::GetThreadID() const
{
    return mThread ? mThread->GetThreadID() : 0;
}

int CXJThread::Wait(unsigned long ms)
{
    return mThread ? mThread->Wait(ms) : 0;
}
