#include "XJSwitcherHigh.h"

#include "XJEvent.h"
#include "XJMutex.h"
#include "XJNames.h"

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

int CXJSwitcherHigh::Begin()
{
    if (!mMutex)
        return 1;
    // Waiting again for a mutex we hold would time out and then forget it.
    if (mTaken)
        return 0;
    mCrash.Check(mMutex);
    mEvent->Set();
    if (mMutex->WaitForSingleObject(kBeginWaitMs) != kXJWaitObject0)
        return 1;  // the request stays set; the low side drains it when it wakes
    mTaken = 1;
    mCrash.WriteMark();
    // Consumes a request that no low side took.
    mEvent->Reset();
    return 0;
}
