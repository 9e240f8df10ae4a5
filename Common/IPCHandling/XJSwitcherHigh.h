// High side of the device hand-over (the DAW-host extension). Make one for
// each period of use; deleting it gives the device back.
#pragma once

#include "CrashProblemSolver.h"

class CXJEvent;
class CXJMutex;

class CXJSwitcherHigh {
public:
    // Opens the hand-over event and mutex; the device is not taken yet.
    CXJSwitcherHigh();
    // Gives the device back when this object holds it.
    virtual ~CXJSwitcherHigh();
    CXJSwitcherHigh(const CXJSwitcherHigh&) = delete;
    CXJSwitcherHigh& operator=(const CXJSwitcherHigh&) = delete;

    // [caller's thread, blocks up to 3 s] Asks the low side for the device.
    // 0: the device is this side's; 1: it is not (time-out, or the hand-over
    // mutex does not exist). A second call while holding answers 0 at once.
    int Begin();

    bool IsTaken() const { return mTaken != 0; }
    // False when the hand-over mutex could not be made or opened.
    bool IsUsable() const;

private:
    CCrashProblemSolver mCrash;
    int mTaken;
    CXJEvent* mEvent;
    CXJMutex* mMutex;
};
