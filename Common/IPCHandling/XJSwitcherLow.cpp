#include "XJSwitcherLow.h"

#include "XJEvent.h"
#include "XJMutex.h"
#include "XJNames.h"
#include "XJSwitcherHandler.h"
#include "XJThread.h"

#include <ctime>

#include <pthread.h>

namespace {

void sleepFor(long ns)
{
    timespec t{ns / 1000000000L, ns % 1000000000L};
    nanosleep(&t, nullptr);  // a signal cuts it short; callers look at the stop flag
}

constexpr long kPauseNs = 200L * 1000 * 1000;
constexpr long kResendNs = 10L * 1000 * 1000;
// Between two looks for a holder that died with the device.
constexpr unsigned long kMutexWaitMs = 1000;

}  // namespace

CXJSwitcherLow::CXJSwitcherLow()
    : mThread(nullptr),
      mEvent(nullptr),
      mMutex(nullptr),
      mHandler(nullptr),
      mStop(false),
      mDone(false),
      mRunning(false)
{
    mEvent = new CXJEvent;
    mEvent->Create(XJNames::HandoverEvent().c_str(), 0);
    mMutex = new CXJMutex;
    mMutex->Create(XJNames::HandoverMutex().c_str());
    mThread = new CXJThread;
}

CXJSwitcherLow::~CXJSwitcherLow()
{
    TermThread();
    delete mThread;
    delete mMutex;
    delete mEvent;
    delete mHandler;
}

void CXJSwitcherLow::Start(CXJSwitcherHandler* handler)
{
    if (mRunning) {
        if (handler != mHandler)
            delete handler;
        return;
    }
    mCrash.Check(mMutex);
    if (handler != mHandler) {
        delete mHandler;
        mHandler = handler;
    }
    mStop = false;
    mDone = false;
    mRunning = mThread->Create(ThreadFunc, this) == 1;
}

void CXJSwitcherLow::TermThread()
{
    if (!mRunning)
        return;
    mStop = true;
    mThread->Terminate();
    if (mHandler)
        mHandler->Term();
    // A signal that lands just before the thread blocks is lost: keep
    // interrupting until the loop has ended.
    while (!mDone) {
        sleepFor(kResendNs);
        mThread->Terminate();
    }
    mThread->WaitForSingleObject(kXJInfinite);
    mThread->Close();
    mRunning = false;
}

void* CXJSwitcherLow::ThreadFunc(void* self)
{
    pthread_setname_np(pthread_self(), "XJSwitcher");
    static_cast<CXJSwitcherLow*>(self)->Run();
    return nullptr;
}

void CXJSwitcherLow::Run()
{
    bool held = false;
    while (!mStop) {
        if (mHandler)
            mHandler->WillGetMutex();
        held = WaitForMutex();
        if (!held || mStop)
            break;
        if (mHandler)
            mHandler->DidGetMutex();
        WaitForEvent();
        if (mHandler)
            mHandler->WillReleaseMutex();
        GiveBack();
        held = false;
        if (mStop)
            break;
        if (mHandler)
            mHandler->DidReleaseMutex();
        // By now the high side, which was waiting, holds the mutex.
        Pause();
    }
    // A stopped low side never keeps the device: its process may live on.
    if (held)
        GiveBack();
    mDone = true;
}

bool CXJSwitcherLow::WaitForMutex()
{
    for (;;) {
        const long r = mMutex->WaitForSingleObject(kMutexWaitMs);
        if (r == kXJWaitObject0) {
            mCrash.WriteMark();
            return true;
        }
        if (mStop)
            return false;
        // Still taken: its holder may have died holding it.
        if (r == kXJWaitTimeout) {
            mCrash.CheckWhileWaiting(mMutex);
            continue;
        }
        // A stray signal, or a mutex that could not be made: the device is
        // not ours, so never go on as if it were.
        if (!Pause())
            return false;
    }
}

void CXJSwitcherLow::WaitForEvent()
{
    while (mEvent->WaitForSingleObject(kXJInfinite) != kXJWaitObject0) {
        if (mStop || !Pause())
            return;
    }
}

void CXJSwitcherLow::GiveBack()
{
    mCrash.DeleteMark();
    mMutex->Release();
}

bool CXJSwitcherLow::IsUsable() const
{
    CMutexImp* imp = mMutex->GetMutexImp();
    return imp && imp->GetHandle();
}

bool CXJSwitcherLow::Pause()
{
    sleepFor(kPauseNs);
    return !mStop;
}
