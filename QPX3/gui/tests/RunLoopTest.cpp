// The run loop the toolkit's timers live in (the platform stand-in): timers
// fire on the thread that runs their loop, in order, with a manual clock for
// exact times and the real clock for the rest.
#include "CFRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Exercises run loop timers: when they fire, in what order, how they end and when a host has to
// wake for them. Callbacks get their state through the info pointer and note times or counts
// there, which the tests compare after running the loop. Most tests use a manual clock, which
// moves only when the loop is run or the clock is advanced, so dates can be checked exactly. The
// last two use the real clock and other threads. A timer is both invalidated, which takes it out
// of its loop, and released, which gives up the creator's reference; a one-shot timer leaves the
// loop by itself.
struct Fired {
    std::vector<double> times;
    std::vector<int> order;
    int tag = 0;
};

void record(CFRunLoopTimerRef, void* info)
{
    auto* f = static_cast<Fired*>(info);
    f->times.push_back(CFAbsoluteTimeGetCurrent());
}

// The first date is given relative to now. The context has no retain or release callback, so
// whatever info points at has to outlive the timer.
CFRunLoopTimerRef makeTimer(double first, double interval, CFRunLoopTimerCallBack callback, void* info)
{
    CFRunLoopTimerContext context = {0, info, nullptr, nullptr, nullptr};
    return CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + first, interval, 0, 0, callback,
                                &context);
}

class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { ZQClockSetManual(true); }
    void TearDown() override { ZQClockSetManual(false); }
};

} // namespace

TEST_F(ManualClock, RepeatingTimerFiresEveryIntervalFromItsFirstDate)
{
    Fired fired;
    CFRunLoopTimerRef timer = makeTimer(0.1, 0.1, record, &fired);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    // The firings fall at 0.1, 0.2 and 0.3; the next, at 0.4, is past the limit of 0.35. The clock
    // ends at the limit and not at the last firing.
    EXPECT_EQ(kCFRunLoopRunTimedOut, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.35, false));
    ASSERT_EQ(3u, fired.times.size());
    EXPECT_DOUBLE_EQ(0.1, fired.times[0]);
    EXPECT_NEAR(0.3, fired.times[2], 1e-9);
    EXPECT_NEAR(0.35, CFAbsoluteTimeGetCurrent(), 1e-9);
    CFRunLoopTimerInvalidate(timer);
    EXPECT_EQ(0, ZQRunLoopTimerCount(CFRunLoopGetCurrent()));
    // With no timer left there is nothing to wait for, so the run ends at once instead of using up
    // its second.
    EXPECT_EQ(kCFRunLoopRunFinished, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false));
    ZQRunLoopTimerRelease(timer);
}

TEST_F(ManualClock, OneShotTimerFiresOnceAndLeavesTheLoop)
{
    Fired fired;
    CFRunLoopTimerRef timer = makeTimer(0.2, 0, record, &fired);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    // The true ends the run after the first firing, well before the full second.
    EXPECT_EQ(kCFRunLoopRunHandledSource, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true));
    EXPECT_EQ(1u, fired.times.size());
    EXPECT_FALSE(CFRunLoopTimerIsValid(timer));
    EXPECT_FALSE(CFRunLoopContainsTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode));
    EXPECT_EQ(kCFRunLoopRunFinished, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false));
    ZQRunLoopTimerRelease(timer);
}

TEST_F(ManualClock, FiringsMissedWhileNobodyRanTheLoopAreSkipped)
{
    Fired fired;
    CFRunLoopTimerRef timer = makeTimer(0.1, 0.1, record, &fired);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    // Moves the clock past ten dates, 0.1 to 1.0, without running the loop.
    ZQClockAdvance(1.05);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    // The ten missed dates give a single firing. The next date is 1.1, still on the grid counted
    // from the first date and not 0.1 after the late firing.
    EXPECT_EQ(1u, fired.times.size());
    EXPECT_NEAR(1.1, CFRunLoopTimerGetNextFireDate(timer), 1e-9);
    CFRunLoopTimerInvalidate(timer);
    ZQRunLoopTimerRelease(timer);
}

namespace {
struct SelfEnding {
    int calls = 0;
};
void endAfterTwo(CFRunLoopTimerRef timer, void* info)
{
    auto* s = static_cast<SelfEnding*>(info);
    // Ends the timer from within its own callback, so the loop must cope with a timer vanishing
    // while it fires.
    if (++s->calls == 2)
        CFRunLoopTimerInvalidate(timer);
}
int retains = 0;
int releases = 0;
const void* countRetain(const void* info)
{
    ++retains;
    // The pointer given back is the one the timer passes to its callback, so it has to be info
    // itself.
    return info;
}
void countRelease(const void*)
{
    ++releases;
}
} // namespace

TEST_F(ManualClock, ATimerMayEndItselfAndItsContextIsReleasedWithIt)
{
    SelfEnding state;
    retains = releases = 0;
    CFRunLoopTimerContext context = {0, &state, countRetain, countRelease, nullptr};
    CFRunLoopTimerRef timer =
        CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.1, 0.1, 0, 0, endAfterTwo, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    ZQRunLoopTimerRelease(timer);  // the loop holds the last reference
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
    // A second of running would leave room for more firings at 0.1 s each; the timer stops after
    // its second.
    EXPECT_EQ(2, state.calls);
    EXPECT_EQ(1, retains);
    // The single retain at creation is matched by one release once the timer has ended and the
    // loop has let go of it.
    EXPECT_EQ(1, releases);
}

TEST_F(ManualClock, TimersFireInDateOrder)
{
    std::vector<int> order;
    struct Tagged {
        std::vector<int>* order;
        int tag;
    } a{&order, 1}, b{&order, 2};
    auto push = [](CFRunLoopTimerRef, void* info) {
        auto* t = static_cast<Tagged*>(info);
        t->order->push_back(t->tag);
    };
    CFRunLoopTimerRef late = makeTimer(0.3, 0, push, &a);
    CFRunLoopTimerRef early = makeTimer(0.1, 0.15, push, &b);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), late, kCFRunLoopCommonModes);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), early, kCFRunLoopCommonModes);
    // The limit of 0.42 lets the repeating timer fire a third time at 0.4, after the one-shot at
    // 0.3.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.42, false);
    EXPECT_EQ((std::vector<int>{2, 2, 1, 2}), order);  // 0.1, 0.25, 0.3, 0.4
    // Only the repeating timer is still in the loop; the one-shot has left it by firing.
    CFRunLoopTimerInvalidate(early);
    ZQRunLoopTimerRelease(early);
    ZQRunLoopTimerRelease(late);
}

// A host that sleeps until the loop's next wake and then runs what is due:
// over a second, how often it wakes, how often each timer fires and how late.
TEST_F(ManualClock, AHostThatSleepsUntilTheNextWakeFiresEveryTimerInTime)
{
    struct Case {
        // The part of its own interval by which a timer may fire late so that it can share a wake
        // with another.
        double share;
        double firstIdle, firstEdit, editInterval, firstOnce;  // a 20 ms, an edit and a one-shot timer
        int wakes, editFirings;
    };
    // In a second the 20 ms timer fires 50 times, the 100 ms one 10 times and the one-shot once:
    // 61 wakes if none are shared. With a share of 0.2 the 100 ms timer may wait 20 ms and always
    // meets a 20 ms date, which leaves 50 + 1. Two 20 ms timers may wait only 4 ms each but lie 9
    // and 11 ms apart, so 50 + 49 + 1 = 100. Half an interval is 10 ms, enough to bridge the 9 ms.
    const Case cases[] = {
        {0.0, 0.020, 0.013, 0.100, 0.51, 61, 10},  // strict: every timer wakes the host for itself
        {0.2, 0.020, 0.013, 0.100, 0.51, 51, 10},  // the 100 ms timer rides on the 20 ms one
        {0.2, 0.020, 0.027, 0.100, 0.51, 51, 10},  // also when it is due just after it
        {0.2, 0.020, 0.040, 0.100, 0.51, 51, 10},  // due together
        {0.2, 0.020, 0.031, 0.020, 0.51, 100, 49},  // two 20 ms timers too far apart for a fifth
        {0.5, 0.020, 0.031, 0.020, 0.51, 51, 49},   // half an interval brings them together
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "share " << c.share << ", edit timer at " << c.firstEdit);
        // Switching the clock off and on starts it again at zero, which the absolute due dates of
        // each case rely on.
        ZQClockSetManual(false);
        ZQClockSetManual(true);
        struct Late {
            double interval;
            double due;
            int firings = 0;
            double worst = 0;
        } idle{0.020, c.firstIdle}, edit{c.editInterval, c.firstEdit}, once{0, c.firstOnce};
        auto note = [](CFRunLoopTimerRef, void* info) {
            auto* l = static_cast<Late*>(info);
            l->worst = std::max(l->worst, CFAbsoluteTimeGetCurrent() - l->due);
            // The due date moves by the interval and not from the actual firing, so lateness is
            // measured against the strict dates and does not add up.
            l->due += l->interval;
            ++l->firings;
        };
        CFRunLoopTimerRef timers[] = {makeTimer(idle.due, idle.interval, note, &idle),
                                      makeTimer(edit.due, edit.interval, note, &edit),
                                      makeTimer(once.due, 0, note, &once)};
        for (CFRunLoopTimerRef t : timers)
            CFRunLoopAddTimer(CFRunLoopGetCurrent(), t, kCFRunLoopCommonModes);
        int wakes = 0;
        for (;;) {
            const CFAbsoluteTime wake = ZQRunLoopNextWake(CFRunLoopGetCurrent(), c.share);
            // The small margin keeps the firing at 1.0 in the count, as its date is subject to
            // rounding.
            if (wake > 1.0 + 1e-9)
                break;
            ASSERT_GE(wake, CFAbsoluteTimeGetCurrent() - 1e-9) << "a wake in the past";
            // Stands for the host's sleep. The run of zero seconds after it fires what is due and
            // does not wait.
            ZQClockAdvance(wake - CFAbsoluteTimeGetCurrent());
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
            ++wakes;
        }
        EXPECT_EQ(c.wakes, wakes);
        EXPECT_EQ(50, idle.firings);
        EXPECT_EQ(c.editFirings, edit.firings);
        EXPECT_EQ(1, once.firings);
        // Merging wakes may cost at most the share: 0.2 * 20 ms = 4 ms here, and 20 ms for an edit
        // interval of 100 ms.
        EXPECT_LE(idle.worst, c.share * idle.interval + 1e-9);
        EXPECT_LE(edit.worst, c.share * edit.interval + 1e-9);
        // A one-shot timer has no interval to take a share of, so it has to fire on its date.
        EXPECT_LE(once.worst, 1e-9);
        for (CFRunLoopTimerRef t : timers) {
            CFRunLoopTimerInvalidate(t);
            ZQRunLoopTimerRelease(t);
        }
    }
    EXPECT_EQ(0.0, ZQRunLoopNextWake(CFRunLoopGetCurrent(), 0.2)) << "no timer, no wake";
}

TEST(RunLoop, EachThreadHasItsOwnLoop)
{
    Fired fired;
    CFRunLoopTimerRef timer = makeTimer(0.0, 0.001, record, &fired);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopCommonModes);
    std::thread other([] {
        // The timer is not in this thread's loop.
        EXPECT_EQ(kCFRunLoopRunFinished, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false));
    });
    other.join();
    EXPECT_TRUE(fired.times.empty());
    // The timer is due at once and repeats each millisecond, but the true ends the run after one
    // firing.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    EXPECT_EQ(1u, fired.times.size());
    CFRunLoopTimerInvalidate(timer);
    ZQRunLoopTimerRelease(timer);
}

TEST(RunLoop, RealClockWaitsForTheTimersAndStopEndsARun)
{
    Fired fired;
    CFRunLoopTimerRef timer = makeTimer(0.005, 0.005, record, &fired);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddTimer(loop, timer, kCFRunLoopCommonModes);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kCFRunLoopRunTimedOut, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 0.05);
    // 50 ms hold ten dates at most. The lower bound is loose because a busy machine may skip some.
    EXPECT_GE(fired.times.size(), 2u);
    EXPECT_LE(fired.times.size(), 10u);

    // The loop is passed in, since asking for the current one inside the thread would give that
    // thread's own loop.
    std::thread stopper([loop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CFRunLoopStop(loop);
    });
    const auto before = std::chrono::steady_clock::now();
    // The timer is still in the loop and has to be: without it the run would finish at once and
    // there would be nothing to stop.
    EXPECT_EQ(kCFRunLoopRunStopped, CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, false));
    stopper.join();
    // Far below the 30 s limit, yet generous for a slow machine, so the run was ended by the stop
    // and not by its time.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count(), 10.0);
    CFRunLoopTimerInvalidate(timer);
    ZQRunLoopTimerRelease(timer);
}
