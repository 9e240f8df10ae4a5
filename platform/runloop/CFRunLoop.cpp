/*
 * Keeps a list of timers for each thread and fires them from CFRunLoopRunInMode, earliest date
 * first. Each pass of a run takes a pending stop, then fires a due timer, then gives up at the
 * deadline, and otherwise waits or moves the manual clock on. A loop's lock guards its list and
 * stop flag and is dropped around callouts. Timers are reference counted: the creator, the loop
 * and a running callout hold one reference each. The clock is shared by the whole process under
 * its own lock, which may be taken while a loop's lock is held, not the other way round.
 */
#include "CFRunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

const CFRunLoopMode kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";
const CFRunLoopMode kCFRunLoopCommonModes = "kCFRunLoopCommonModes";

struct __CFRunLoopTimer {
    std::atomic<int> rc{1};
    CFAbsoluteTime next = 0;
    CFTimeInterval interval = 0;
    CFRunLoopTimerCallBack callout = nullptr;
    CFRunLoopTimerContext context{};
    bool valid = true;
    __CFRunLoop* loop = nullptr;  // the loop it is in, if any
};

struct __CFRunLoop {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<CFRunLoopTimerRef> timers;  // one reference each, in the order added
    // Stays set until a run takes it, so a stop sent between runs ends the next one at once.
    bool stopRequested = false;
    ~__CFRunLoop();
};

namespace {

std::mutex clockLock;
bool manualClock = false;
CFAbsoluteTime manualTime = 0;

CFAbsoluteTime realNow()
{
    using namespace std::chrono;
    // The steady clock counts from an arbitrary start, not a calendar date, so fire dates must be
    // worked out from CFAbsoluteTimeGetCurrent.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void releaseTimer(CFRunLoopTimerRef t)
{
    // fetch_sub gives the count before the decrement, so 1 means this was the last reference.
    if (t && t->rc.fetch_sub(1) == 1) {
        if (t->context.release && t->context.info)
            t->context.release(t->context.info);
        delete t;
    }
}

// Takes the timer out of its loop; the loop's lock is held.
void detachLocked(__CFRunLoop* loop, CFRunLoopTimerRef t)
{
    auto it = std::find(loop->timers.begin(), loop->timers.end(), t);
    // A timer not in this loop is left alone, so the loop's reference is dropped only once.
    if (it == loop->timers.end())
        return;
    loop->timers.erase(it);
    // Must come before the release, which may delete the timer.
    t->loop = nullptr;
    releaseTimer(t);
}

// The strict comparison lets the timer added first win when two have the same date. Null when no
// valid timer is left.
CFRunLoopTimerRef earliestLocked(__CFRunLoop* loop)
{
    CFRunLoopTimerRef best = nullptr;
    for (CFRunLoopTimerRef t : loop->timers)
        if (t->valid && (!best || t->next < best->next))
            best = t;
    return best;
}

struct LoopHolder {
    std::unique_ptr<__CFRunLoop> loop;
};

// The loop is deleted when its thread ends, so a CFRunLoopRef given to another thread must not be
// used after that.
thread_local LoopHolder currentLoop;

}  // namespace

__CFRunLoop::~__CFRunLoop()
{
    std::lock_guard<std::mutex> guard(lock);
    for (CFRunLoopTimerRef t : timers) {
        t->loop = nullptr;
        releaseTimer(t);
    }
    timers.clear();
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return manualClock ? manualTime : realNow();
}

CFAbsoluteTime ZQRunLoopNextWake(CFRunLoopRef loop, double share)
{
    if (!loop)
        return 0;
    std::lock_guard<std::mutex> guard(loop->lock);
    // The earliest time by which some timer must have fired, then the last
    // date at or before it: every timer due by then fires in time.
    bool any = false;
    CFAbsoluteTime latest = 0;
    for (CFRunLoopTimerRef t : loop->timers) {
        if (!t->valid)
            continue;
        // For a one-shot timer the interval is 0, so this is its date itself.
        const CFAbsoluteTime by = t->next + std::max(0.0, share) * t->interval;
        latest = any ? std::min(latest, by) : by;
        any = true;
    }
    if (!any)
        return 0;
    // Example with share 0.1: dates 10 and 10.5 with intervals 10 and 20 must fire by 11 and 12.5.
    // The limit is 11, the last date within it is 10.5, and one run then fires both. The result
    // lies in the past when timers are overdue.
    CFAbsoluteTime wake = 0;
    bool found = false;
    for (CFRunLoopTimerRef t : loop->timers)
        if (t->valid && t->next <= latest && (!found || t->next > wake)) {
            wake = t->next;
            found = true;
        }
    return wake;
}

void ZQClockSetManual(bool manual)
{
    std::lock_guard<std::mutex> guard(clockLock);
    // Only the switch from real to manual starts at 0; asking for manual again keeps the time
    // reached.
    if (manual && !manualClock)
        manualTime = 0;
    manualClock = manual;
}

bool ZQClockIsManual()
{
    std::lock_guard<std::mutex> guard(clockLock);
    return manualClock;
}

// Does nothing on the real clock. It fires no timer itself: those that have come due wait for the
// next run.
void ZQClockAdvance(CFTimeInterval seconds)
{
    std::lock_guard<std::mutex> guard(clockLock);
    if (manualClock && seconds > 0)
        manualTime += seconds;
}

CFRunLoopRef CFRunLoopGetCurrent()
{
    if (!currentLoop.loop)
        currentLoop.loop.reset(new __CFRunLoop);
    return currentLoop.loop.get();
}

int32_t CFRunLoopRunInMode(CFRunLoopMode, CFTimeInterval seconds, bool returnAfterSourceHandled)
{
    __CFRunLoop* loop = CFRunLoopGetCurrent();
    const CFAbsoluteTime deadline = CFAbsoluteTimeGetCurrent() + std::max(0.0, seconds);
    std::unique_lock<std::mutex> guard(loop->lock);
    for (;;) {
        if (loop->stopRequested) {
            loop->stopRequested = false;
            return kCFRunLoopRunStopped;
        }
        CFRunLoopTimerRef t = earliestLocked(loop);
        if (!t)
            return kCFRunLoopRunFinished;
        const bool manual = ZQClockIsManual();
        CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        // Only a firing within the deadline is jumped to; a later one leaves the clock to the step
        // further down.
        if (manual && t->next > now && t->next <= deadline) {
            // Jump the manual clock to the firing.
            std::lock_guard<std::mutex> clock(clockLock);
            manualTime = t->next;
            now = t->next;
        }
        // Checked before the deadline, so a run with seconds 0 still fires what is already due.
        if (t->next <= now) {
            // Next firing first, so the callout may change or end the timer.
            const bool once = t->interval <= 0;
            if (once) {
                t->valid = false;
            } else {
                // Example: date 10, interval 2, now 15. The next date 12 has passed too, floor(3 /
                // 2 + 1) is 2, and 12 + 2 * 2 gives 16. The result stays on the timer's original
                // grid and after now.
                CFAbsoluteTime next = t->next + t->interval;
                if (next <= now)  // firings missed while nobody ran the loop are skipped
                    next += std::floor((now - next) / t->interval + 1) * t->interval;
                t->next = next;
            }
            // Taken before the detach, which drops the loop's reference: that may be the last one,
            // and the callout still needs the timer.
            t->rc.fetch_add(1);
            if (once)
                detachLocked(loop, t);
            // The callout may add, remove or invalidate timers, which takes this same lock, and a
            // std::mutex cannot be locked twice by one thread.
            guard.unlock();
            t->callout(t, t->context.info);
            releaseTimer(t);
            guard.lock();
            if (returnAfterSourceHandled)
                return kCFRunLoopRunHandledSource;
            continue;
        }
        if (now >= deadline)
            return kCFRunLoopRunTimedOut;
        if (manual) {
            std::lock_guard<std::mutex> clock(clockLock);
            // No firing is left before the deadline, so the clock goes straight there and the next
            // pass times out. The max keeps it from going back if another thread has advanced it.
            manualTime = std::max(manualTime, deadline);
            continue;
        }
        const CFAbsoluteTime until = std::min(t->next, deadline);
        // An added timer, a stop or a spurious wake-up may end the wait early, so the next pass
        // looks at everything afresh.
        loop->wake.wait_for(guard, std::chrono::duration<double>(until - now));
    }
}

void CFRunLoopStop(CFRunLoopRef loop)
{
    if (!loop)
        return;
    std::lock_guard<std::mutex> guard(loop->lock);
    loop->stopRequested = true;
    loop->wake.notify_all();
}

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context)
{
    if (!callout)
        return nullptr;
    auto* t = new __CFRunLoopTimer;
    t->next = fireDate;
    t->interval = interval > 0 ? interval : 0;
    t->callout = callout;
    if (context) {
        t->context = *context;
        // What retain returns replaces info, and that pointer is what the callout and release
        // receive.
        if (t->context.retain && t->context.info)
            t->context.info = const_cast<void*>(t->context.retain(t->context.info));
    }
    return t;
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode)
{
    if (!loop || !timer)
        return;
    std::lock_guard<std::mutex> guard(loop->lock);
    if (!timer->valid || timer->loop)
        return;  // a timer lives in one loop at a time
    timer->rc.fetch_add(1);
    timer->loop = loop;
    loop->timers.push_back(timer);
    // A sleeping run must work out its wait again, as the new timer may be due sooner.
    loop->wake.notify_all();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode)
{
    if (!loop || !timer)
        return;
    std::lock_guard<std::mutex> guard(loop->lock);
    detachLocked(loop, timer);
}

bool CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode)
{
    if (!loop || !timer)
        return false;
    std::lock_guard<std::mutex> guard(loop->lock);
    return std::find(loop->timers.begin(), loop->timers.end(), timer) != loop->timers.end();
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer)
{
    if (!timer)
        return;
    __CFRunLoop* loop = timer->loop;
    // A one-shot timer is already out of its loop when its callout runs, so invalidating it there
    // ends here.
    if (!loop) {
        timer->valid = false;
        return;
    }
    std::lock_guard<std::mutex> guard(loop->lock);
    timer->valid = false;
    detachLocked(loop, timer);
}

bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer)
{
    return timer && timer->valid;
}

// Asked from within its callout, a repeating timer already gives its next date, while a one-shot
// timer still gives the date just fired.
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer)
{
    return timer ? timer->next : 0;
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer)
{
    return timer ? timer->interval : 0;
}

void ZQRunLoopTimerRetain(CFRunLoopTimerRef timer)
{
    if (timer)
        timer->rc.fetch_add(1);
}

void ZQRunLoopTimerRelease(CFRunLoopTimerRef timer)
{
    releaseTimer(timer);
}

int ZQRunLoopTimerCount(CFRunLoopRef loop)
{
    if (!loop)
        return 0;
    std::lock_guard<std::mutex> guard(loop->lock);
    return int(std::count_if(loop->timers.begin(), loop->timers.end(),
                             [](CFRunLoopTimerRef t) { return t->valid; }));
}
