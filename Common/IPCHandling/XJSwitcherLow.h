// Low side of the device hand-over (the mixer application): a thread of its
// own holds the device whenever nobody else asks for it and gives it up when
// the high side sets the hand-over event.
#pragma once

#include "CrashProblemSolver.h"

#include <atomic>

class CXJEvent;
class CXJMutex;
class CXJSwitcherHandler;
class CXJThread;

class CXJSwitcherLow {
public:
    // Opens the hand-over event and mutex; the thread is not started.
    CXJSwitcherLow();
    // Stops the thread (giving the device back when held), then deletes the
    // thread, mutex, event and handler.
    virtual ~CXJSwitcherLow();
    CXJSwitcherLow(const CXJSwitcherLow&) = delete;
    CXJSwitcherLow& operator=(const CXJSwitcherLow&) = delete;

    // [owner thread] Frees a mutex left by a dead holder, takes ownership of
    // the handler (may be null) and starts the hand-over thread. While
    // running, a second Start only disposes of the handler it is given.
    void Start(CXJSwitcherHandler* handler);
    // [owner thread] Stops the hand-over thread from any step of its loop
    // and waits until it has ended.
    void TermThread();

    bool IsRunning() const { return mRunning; }
    // False when the hand-over mutex could not be made or opened (left by
    // another user, for one): the device never comes to this side.
    bool IsUsable() const;

private:
    static void* ThreadFunc(void* self);
    void Run();
    // Step 1: true once the mutex is taken and marked; false when stopping.
    // Looks for a dead holder each time its timed wait runs out.
    bool WaitForMutex();
    // Step 4: returns when asked for the device or when stopping.
    void WaitForEvent();
    void GiveBack();
    // Interruptible pause; false when stopping.
    bool Pause();

    CXJThread* mThread;
    CXJEvent* mEvent;
    CXJMutex* mMutex;
    CXJSwitcherHandler* mHandler;
    std::atomic<bool> mStop;
    std::atomic<bool> mDone;
    bool mRunning;
    CCrashProblemSolver mCrash;
};
