/*
 * Runs real threads through CXJThread and checks its result codes, with arguments on the test's
 * stack that the threads write back into. WaitForSingleObject() joins the thread whatever time it
 * is given, Terminate() only interrupts a blocking call, and Close() lets the thread go on by
 * itself. The arguments must outlive the threads, which is why the tests wait for them to end.
 */
#include "IpcTestSupport.h"
#include "XJEvent.h"
#include "XJThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

using ipctest::Stopwatch;

namespace {

// stackSize is a plain field, to be read only after the thread was joined; finished is atomic
// because a test polls it while the thread may still run.
struct Sleeper {
    std::atomic<bool> finished{false};
    size_t stackSize = 0;
};

void* sleepThenFinish(void* arg)
{
    auto* s = static_cast<Sleeper*>(arg);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &s->stackSize);
        pthread_attr_destroy(&attr);
    }
    usleep(300 * 1000);
    s->finished = true;
    return nullptr;
}

TEST(XJThread, RunsTheFunctionOnA2MiBStackAndWaitsForItsEndWhateverTheTimeOut)
{
    Sleeper s;
    CXJThread t;
    ASSERT_EQ(t.Create(sleepThenFinish, &s), 1);
    EXPECT_NE(t.GetThreadID(), 0UL);
    const Stopwatch w;
    // The thread sleeps 300 ms, so a wait that kept to its 10 ms would return well before the 0.25
    // s checked next.
    EXPECT_EQ(t.WaitForSingleObject(10), 0);
    EXPECT_GE(w.seconds(), 0.25);
    EXPECT_TRUE(s.finished);
    EXPECT_GE(s.stackSize, size_t(0x200000));
    unsigned long code = 123;
    EXPECT_EQ(t.GetExitCode(&code), 0);
    EXPECT_EQ(code, 0UL);
    EXPECT_EQ(t.Wait(10), 1);
}

struct Waiter {
    CXJEvent* event;
    std::atomic<long> result{1};
    std::atomic<bool> returned{false};
};

void* waitForEvent(void* arg)
{
    auto* w = static_cast<Waiter*>(arg);
    w->result = w->event->WaitForSingleObject(kXJInfinite);
    w->returned = true;
    return nullptr;
}

TEST(XJThread, TerminateInterruptsABlockingWaitWithoutEndingTheThread)
{
    const std::string name = ipctest::RawName("term");
    CXJEvent event;
    ASSERT_EQ(event.Create(name.c_str(), 0), 1);
    Waiter w{&event};
    CXJThread t;
    ASSERT_EQ(t.Create(waitForEvent, &w), 1);
    // A signal that lands before the thread blocks is lost: send until it works.
    const Stopwatch watch;
    while (!w.returned && watch.seconds() < 5) {
        EXPECT_EQ(t.Terminate(), 0);
        usleep(20 * 1000);
    }
    EXPECT_EQ(t.WaitForSingleObject(kXJInfinite), 0);
    EXPECT_TRUE(w.returned);
    // The event was never set, so the wait can only have ended through the signal.
    EXPECT_EQ(w.result, kXJWaitFailed);
    unlink(ipctest::semPath(name).c_str());
}

TEST(XJThread, MisuseIsAnsweredWithResultCodes)
{
    CXJThread t;
    EXPECT_EQ(t.Terminate(), -1);  // nothing started
    EXPECT_EQ(t.Create(static_cast<void*>(nullptr), nullptr), 0);
    EXPECT_EQ(t.GetThreadID(), 0UL);
    Sleeper s;
    ASSERT_EQ(t.Create(sleepThenFinish, &s), 1);
    EXPECT_EQ(t.WaitForSingleObject(kXJInfinite), 0);
    EXPECT_EQ(t.Terminate(), -1);  // joined: nothing to signal
    EXPECT_EQ(t.WaitForSingleObject(kXJInfinite), 0);
}

TEST(XJThread, CloseLetsTheThreadRunOnAndTheObjectStartsAnother)
{
    // After Close() the thread writing to first can no longer be joined through t, so the loop at
    // the end polls its flag instead.
    Sleeper first, second;
    CXJThread t;
    ASSERT_EQ(t.Create(sleepThenFinish, &first), 1);
    t.Close();
    EXPECT_EQ(t.GetThreadID(), 0UL);
    EXPECT_FALSE(first.finished);
    ASSERT_EQ(t.Create(sleepThenFinish, &second), 1);
    EXPECT_EQ(t.WaitForSingleObject(kXJInfinite), 0);
    EXPECT_TRUE(second.finished);
    const Stopwatch w;
    while (!first.finished && w.seconds() < 5)
        usleep(10 * 1000);
    EXPECT_TRUE(first.finished);
}

}  // namespace
