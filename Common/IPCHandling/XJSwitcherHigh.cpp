#include "XJSwitcherHigh.h"

#include "XJEvent.h"
#include "XJMutex.h"
#include "XJNames.h"

#include <chrono>

namespace {
constexpr unsigned long kBeginWaitMs = 3000;
}

CXJSwitcherHigh::CXJSwitcherHigh() : mTaken(0), mEvent(nullptr), mMutex(nullptr)
{
    mEvent = new CXJEvent;
    mEvent->Create(XJNames::HandoverEvent().c_str(), 0);
    mMutex = new CXJMutex;
    mMutex->Create(XJNames::HandoverMutex().c_str());
}

CXJSwitcherHigh::~CXJSwitcherHigh()
{
    if (mMutex) {
        if (mTaken) {
            mCrash.DeleteMark();
            mMutex->Release();
        }
        delete mMutex;
    }
    delete mEvent;
}

bool CXJSwitcherHigh::IsUsable() const
{
    CMutexImp* imp = mMutex ? mMutex->GetMutexImp() : nullptr;
    return imp && imp->GetHandle();
}

int CXJSwitcherHigh::Begin()
{
    if (!mMutex)
        return 1;
    // Waiting again for a mutex we hold would time out and then forget it.
    if (mTaken)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    mCrash.Check(mMutex);
    mEvent->Set();
    // The check may have waited for a guard left by a dead process: the
    // answer still comes within about three seconds.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const long left = static_cast<long>(kBeginWaitMs) - static_cast<long>(spent.count());
    const unsigned long waitMs = left > 1500 ? static_cast<unsigned long>((left + 400) / 1000 * 1000) : 1000;
    // In one-second slices, a holder that died before recording itself
    // looked for before each (as the low side does while it waits): with no
    // low side running, nothing else would ever free that mutex.
    for (unsigned long slice = 1;; ++slice) {
        mCrash.CheckWhileWaiting(mMutex);
        const long r = mMutex->WaitForSingleObject(1000);
        if (r == kXJWaitObject0)
            break;
        if (r != kXJWaitTimeout || slice >= waitMs / 1000)
            return 1;  // the request stays set; the low side drains it when it wakes
    }
    mTaken = 1;
    mCrash.WriteMark();
    // Consumes a request that no low side took.
    mEvent->Reset();
    return 0;
}
