// Run loop: the subset of the platform's CFRunLoop timer calls that this
// system uses. Every thread has its own run loop, made on first use; timers
// fire on the thread that runs the loop they were added to.
//
// The host of a run loop drives it with CFRunLoopRunInMode. Modes are
// accepted and ignored: a timer added in any mode fires in every mode, as a
// timer in the common modes does.
//
// For tests the clock can be made manual: CFAbsoluteTimeGetCurrent then
// answers the manual time, and running a loop for an interval moves that time
// on from one timer firing to the next instead of sleeping.
#pragma once

#include "CFPlugIn.h"

#include <cstdint>

typedef double CFAbsoluteTime;  // seconds
typedef double CFTimeInterval;  // seconds
typedef const char* CFRunLoopMode;
typedef uint32_t CFOptionFlags;

extern const CFRunLoopMode kCFRunLoopDefaultMode;
extern const CFRunLoopMode kCFRunLoopCommonModes;

struct __CFRunLoop;
typedef __CFRunLoop* CFRunLoopRef;
struct __CFRunLoopTimer;
typedef __CFRunLoopTimer* CFRunLoopTimerRef;

typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);

struct CFRunLoopTimerContext {
    CFIndex version;  // 0
    void* info;       // handed to the callback
    const void* (*retain)(const void* info);  // may be null
    void (*release)(const void* info);        // may be null
    const void* copyDescription;              // unused
};

// Results of CFRunLoopRunInMode.
enum : int32_t {
    kCFRunLoopRunFinished = 1,       // the loop holds no timer
    kCFRunLoopRunStopped = 2,        // CFRunLoopStop
    kCFRunLoopRunTimedOut = 3,       // the interval has passed
    kCFRunLoopRunHandledSource = 4,  // a timer fired and the caller asked to return then
};

CFAbsoluteTime CFAbsoluteTimeGetCurrent();

// The calling thread's run loop (not retained by the caller).
CFRunLoopRef CFRunLoopGetCurrent();

// Runs the current thread's loop: fires the timers that come due until the
// interval has passed, the loop is stopped, it holds no timer, or (with
// returnAfterSourceHandled) one timer fired.
int32_t CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds, bool returnAfterSourceHandled);
// Makes the loop's current or next run return; callable from any thread.
void CFRunLoopStop(CFRunLoopRef loop);

// A timer that first fires at fireDate and then every interval seconds (0: once).
// The caller owns one reference (ZQRunLoopTimerRelease). Null when callout is null.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags, CFIndex order,
                                       CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context);
// The loop keeps a reference while the timer is in it. An invalid timer is not added.
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
bool CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
// Stops the timer for good and takes it out of its loop.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);

// Stand-in extras.
void ZQRunLoopTimerRetain(CFRunLoopTimerRef timer);
void ZQRunLoopTimerRelease(CFRunLoopTimerRef timer);
// Timers in the loop (valid ones).
int ZQRunLoopTimerCount(CFRunLoopRef loop);
// When a host that sleeps between runs should next run the loop (with
// seconds 0): a time at which one or more timers are due, chosen so that
// no timer fires later than `share` of its interval after its date (one-shot
// timers: not late at all). Timers due close together thus fire in one run.
// 0 when the loop holds no timer.
CFAbsoluteTime ZQRunLoopNextWake(CFRunLoopRef loop, double share);
// The manual clock (process wide): while on, CFAbsoluteTimeGetCurrent answers
// the manual time, which only running a loop or ZQClockAdvance moves on.
void ZQClockSetManual(bool manual);
bool ZQClockIsManual();
void ZQClockAdvance(CFTimeInterval seconds);
