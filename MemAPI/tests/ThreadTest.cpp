/*
 * Checks how a background worker is timed, woken and stopped, and what a recursive lock and a
 * thread wrapper report. Worker tests count calls to run() in an atomic that the test thread polls
 * through eventually(), so a slow machine delays a pass instead of breaking it. To show that no
 * run comes, they sleep for a fixed time and compare the count again. Calls that could hang go
 * through withinLimit(), which ends the whole process.
 */
#include "IntervalThread.h"
#include "MyLock.h"
#include "Thread.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Counts its runs; the optional hook is called after the increment, on the worker thread, so it
// must be set before start().
class Counter : public IntervalThread {
public:
    explicit Counter(int interval) : IntervalThread(interval, "TestCounter") {}
    // Stopped here because the base destructor would come too late: by then runs and hook are gone
    // and run() is no longer overridden.
    ~Counter() override { stop(); }
    std::atomic<int> runs{0};
    std::function<void()> hook;

protected:
    void run() override
    {
        runs++;
        if (hook)
            hook();
    }
};

// Waits until pred holds, at most `limit`.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return pred();
}

// Runs body on another thread; a hang past the limit fails the run at once
// instead of blocking the whole suite.
void withinLimit(std::function<void()> body, std::chrono::seconds limit)
{
    auto done = std::async(std::launch::async, body);
    // Returning on a timeout would not help: the future from std::async blocks in its destructor
    // until body ends, hence the hard exit below.
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "did not finish within " << limit.count() << " s";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}

TEST(IntervalThread, WithoutIntervalRunsOnceThenOnlyWhenWoken)
{
    Counter c(-1);
    c.start();
    ASSERT_TRUE(eventually([&] { return c.runs == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(c.runs, 1);
    c.wake();
    EXPECT_TRUE(eventually([&] { return c.runs == 2; }));
    c.wake();
    EXPECT_TRUE(eventually([&] { return c.runs == 3; }));
    c.stop();
    EXPECT_FALSE(c.isRunning());
}

// A thread whose run() leaves work behind only while `work` is set.
class IdleCounter : public Counter {
public:
    using Counter::Counter;
    std::atomic<bool> work{false};

protected:
    bool hasWork() override { return work; }
};

TEST(IntervalThread, WithNothingLeftItSleepsUntilWokenOrRetimed)
{
    IdleCounter c(20);
    c.start();
    ASSERT_TRUE(eventually([&] { return c.runs == 1; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(c.runs, 1) << "no run on the interval without work";
    c.wake();
    ASSERT_TRUE(eventually([&] { return c.runs == 2; }));

    // Work for the interval: runs every interval until none is left.
    c.work = true;
    // Setting work alone wakes nobody; retime() makes the sleeping thread ask hasWork() again and
    // switch to the 20 ms wait.
    c.retime();
    EXPECT_TRUE(eventually([&] { return c.runs >= 5; }));
    c.work = false;
    ASSERT_TRUE(eventually([&] { return c.runs >= 6; }));
    const int settled = c.runs;
    std::this_thread::sleep_for(150ms);
    EXPECT_LE(c.runs, settled + 1) << "at most the run that saw the work gone";
    c.stop();
    EXPECT_FALSE(c.isRunning());
}

TEST(IntervalThread, RunsAgainAfterEachInterval)
{
    Counter c(10);
    c.start();
    EXPECT_TRUE(eventually([&] { return c.runs >= 5; }));
}

TEST(IntervalThread, StopDuringALongWaitReturnsPromptly)
{
    Counter c(60 * 1000);
    c.start();
    ASSERT_TRUE(eventually([&] { return c.runs == 1; }));
    withinLimit([&] { c.stop(); }, std::chrono::seconds(10));
    // stop() ends the wait early, but the loop checks the stop flag before it would call run()
    // again.
    EXPECT_EQ(c.runs, 1);
}

TEST(IntervalThread, AWakeDuringRunIsNotLost)
{
    Counter c(-1);
    std::mutex m;
    std::condition_variable cv;
    bool inFirstRun = false, release = false;
    // Holds the first run open until release is set, so the wake below is certain to arrive while
    // run() executes.
    c.hook = [&] {
        std::unique_lock<std::mutex> g(m);
        if (c.runs == 1) {
            inFirstRun = true;
            cv.notify_all();
            cv.wait(g, [&] { return release; });
        }
    };
    c.start();
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [&] { return inFirstRun; });
    }
    c.wake();  // lands while run() executes, before the thread waits
    {
        std::lock_guard<std::mutex> g(m);
        release = true;
    }
    cv.notify_all();
    // The signal found no waiter, so only the pending flag can bring the second run.
    EXPECT_TRUE(eventually([&] { return c.runs == 2; }));
}

TEST(IntervalThread, ThousandsOfStartStopRoundsFinish)
{
    withinLimit(
        [] {
            // Covers both kinds of wait. Sitting out 200 ms in each of 3000 rounds would take 600
            // s, well past the limit of 120 s.
            Counter waker(-1), timed(200);
            for (int i = 0; i < 3000; ++i) {
                waker.start();
                timed.start();
                if (i % 3 == 0)
                    waker.wake();
                waker.stop();
                timed.stop();
            }
        },
        std::chrono::seconds(120));
}

TEST(IntervalThread, StartTwiceKeepsOneThreadAndStopWithoutStartIsHarmless)
{
    Counter c(-1);
    // This stop leaves a wake pending; start() must clear it, or the count would reach 2.
    c.stop();
    c.start();
    c.start();
    ASSERT_TRUE(eventually([&] { return c.runs == 1; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(c.runs, 1);
}

TEST(MyLock, IsRecursive)
{
    MyLock lock;
    lock.lock();
    lock.lock();
    std::atomic<bool> other{false};
    // Tried from another thread, because the owner itself would succeed again.
    std::thread([&] { other = lock.tryLock(); }).join();
    EXPECT_FALSE(other);
    lock.unlock();
    lock.unlock();
    std::thread([&] {
        other = lock.tryLock();
        if (other)
            lock.unlock();
    }).join();
    EXPECT_TRUE(other);
    { MyLocker nothing(nullptr); }
}

TEST(Thread, ResultsOfJoinAndCancel)
{
    Thread never;
    EXPECT_EQ(never.join(nullptr), Thread::kNotRunning);
    EXPECT_EQ(never.cancel(), Thread::kNotRunning);
    EXPECT_EQ(never.change(Thread::kOther, Thread::kNormal, 0), Thread::kNotRunning);

    int value = 0;
    Thread t([](void* arg) -> void* {
        *static_cast<int*>(arg) = 9;
        return arg;
    }, &value);
    // The function may have returned already; the thread counts as running until it is joined.
    ASSERT_TRUE(t.isRunning());
    void* result = nullptr;
    EXPECT_EQ(t.join(&result), Thread::kOk);
    EXPECT_EQ(result, &value);
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(t.isRunning());
    EXPECT_EQ(t.join(nullptr), Thread::kNotRunning);

    Thread self;
    self.attach();
    EXPECT_TRUE(self.isRunning());
    EXPECT_EQ(self.join(nullptr), Thread::kDeadlock);
}

TEST(Thread, PolicyAndPriorityMapping)
{
    EXPECT_EQ(Thread::getThreadPolicy(Thread::kFifo), SCHED_FIFO);
    EXPECT_EQ(Thread::getThreadPolicy(Thread::kRoundRobin), SCHED_RR);
    EXPECT_EQ(Thread::getThreadPolicy(static_cast<Thread::_PolicyType>(7)), SCHED_OTHER);
    EXPECT_EQ(Thread::getPolicy(SCHED_FIFO), Thread::kFifo);
    EXPECT_EQ(Thread::getPolicy(SCHED_BATCH), Thread::kOther);

    const int mn = sched_get_priority_min(SCHED_FIFO), mx = sched_get_priority_max(SCHED_FIFO);
    // With the Linux range of 1 to 99, q is 98 / 4 = 24 and levels 1 to 5 give 1, 25, 49, 73 and
    // 97.
    const int q = (mx - mn) / 4;
    // Offsets are clamped to the range: 97 + 100 becomes 99, and 1 - 100 becomes 1.
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, 5, 100), mx);
    EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, 1, -100), mn);
    const struct {
        int level, offset, priority;
    } cases[] = {
        {1, 0, mn}, {2, 0, mn + q}, {3, 0, mn + 2 * q}, {4, 0, mn + 3 * q}, {5, 0, mn + 4 * q}, {9, 0, mn + 2 * q},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Thread::getThreadPriority(SCHED_FIFO, c.level, c.offset), c.priority) << c.level;
        // Level 9 is out of range and maps like level 3, so it cannot be mapped back to itself.
        if (c.level <= 5) {
            int off = -1;
            Thread::_PriorityType lvl = Thread::getPriority(SCHED_FIFO, c.priority, &off);
            EXPECT_EQ(lvl, c.level);
            EXPECT_EQ(off, c.offset);
        }
    }
}

}  // namespace
