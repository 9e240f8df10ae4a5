// A timer that calls its listener at a fixed period on the thread that
// started it, through that thread's run loop: every tick is
// listener->notify(timer, kMsgTimer).
#pragma once

#include "gui/cbaseobject.h"

#include <cstdint>

struct __CFRunLoopTimer;

namespace QPXGUI {

// [caller's thread] all methods: the thread that starts the timer runs its
// ticks.
class CQPXGUITimer : public CBaseObject {
public:
    // Stopped; the listener is not remembered (it must outlive the timer or
    // stop it).
    CQPXGUITimer(CBaseObject* listener, int32_t fireTime);
    ~CQPXGUITimer() override;

    // When stopped, adds a repeating run-loop timer to the current thread's
    // run loop, first firing one period from now. True when a timer runs
    // afterwards.
    virtual bool start();
    // False when stopped; otherwise takes the run-loop timer out of the current
    // thread's run loop and ends it.
    virtual bool stop();
    // False for the current period; otherwise stops, stores the period and
    // restarts the timer when it was running (answering start's result), else true.
    virtual bool setFireTime(int32_t fireTime);

    int32_t getFireTime() const { return fireTime; }
    bool isRunning() const { return platformTimer != nullptr; }

    static const char* kMsgTimer;  // "timer fired"

private:
    static void timerCallback(__CFRunLoopTimer* timer, void* info);

    int32_t fireTime;
    CBaseObject* listener;
    __CFRunLoopTimer* platformTimer = nullptr;
};

} // namespace QPXGUI
