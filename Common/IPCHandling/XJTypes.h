// Values shared by the thread, mutex and event objects.
#pragma once

// Thread entry of CXJThread::Create: called with the argument, result ignored.
typedef void* (*XJThreadProc)(void*);

// Wait length that means "for ever".
constexpr unsigned long kXJInfinite = 0xFFFFFFFFUL;

// Results of the mutex and event waits. Callers treat anything but
// kXJWaitObject0 as "not acquired".
constexpr long kXJWaitObject0 = 0;
constexpr long kXJWaitTimeout = 100;  // the time-out ran out
constexpr long kXJWaitFailed = -1;    // interrupted, not set, or no such object
