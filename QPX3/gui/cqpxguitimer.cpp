/*
 * Turns a repeating run-loop timer into notify calls on a listener. platformTimer alone tells
 * whether it runs: start fills it, stop clears it, and timerCallback finds its way back to the
 * object through the context pointer.
 */
#include "gui/cqpxguitimer.h"

#include "CFRunLoop.h"

namespace QPXGUI {

const char* CQPXGUITimer::kMsgTimer = "timer fired";

CQPXGUITimer::CQPXGUITimer(CBaseObject* listener, int32_t fireTime) : fireTime(fireTime), listener(listener) {}

CQPXGUITimer::~CQPXGUITimer()
{
    stop();
}

bool CQPXGUITimer::start()
{
    // A second start keeps the timer that is already running. fireTime is in milliseconds, so 40
    // gives an interval of 0.04 seconds.
    if (!platformTimer) {
        // The interval is reckoned in single precision, as the toolkit always has.
        const CFTimeInterval interval = float(fireTime) * 0.001f;
        // No retain callback is given, so the run loop does not keep this object alive; the
        // destructor has to stop the ticks.
        CFRunLoopTimerContext context = {0, this, nullptr, nullptr, nullptr};
        platformTimer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + interval, interval,
                                             0, 0, timerCallback, &context);
        if (platformTimer)
            CFRunLoopAddTimer(CFRunLoopGetCurrent(), platformTimer, kCFRunLoopCommonModes);
    }
    return platformTimer != nullptr;
}

bool CQPXGUITimer::stop()
{
    if (!platformTimer)
        return false;
    CFRunLoopRemoveTimer(CFRunLoopGetCurrent(), platformTimer, kCFRunLoopCommonModes);
    CFRunLoopTimerInvalidate(platformTimer);
    ZQRunLoopTimerRelease(platformTimer);
    platformTimer = nullptr;
    return true;
}

bool CQPXGUITimer::setFireTime(int32_t newFireTime)
{
    if (newFireTime == fireTime)
        return false;
    // The interval is fixed when the run-loop timer is created, so a new period needs a new timer.
    const bool wasRunning = stop();
    fireTime = newFireTime;
    return wasRunning ? start() : true;
}

void CQPXGUITimer::timerCallback(__CFRunLoopTimer*, void* info)
{
    auto* timer = static_cast<CQPXGUITimer*>(info);
    if (timer->listener)
        timer->listener->notify(timer, kMsgTimer);
}

} // namespace QPXGUI
