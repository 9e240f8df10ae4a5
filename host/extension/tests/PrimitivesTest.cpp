// The recursive lock and the sleep of the extension.
#include "FLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Ostrel;

TEST(FLockTest, IsRecursiveAndFreeAfterAsManyUnlocks)
{
    FLock lock("CTrackParamList-ZQ640-Lock");
    lock.lock();
    lock.lock();
    ASSERT_TRUE(lock.trylock());  // a third time, same thread
    lock.unlock();

    // Tries the lock from a new thread, because on the owning thread a recursive trylock would
    // succeed anyway. A lock it gets is given back at once, and the join before the return makes
    // the plain bool fit to read.
    auto otherCanTake = [&] {
        bool taken = false;
        std::thread t([&] {
            taken = lock.trylock();
            if (taken)
                lock.unlock();
        });
        t.join();
        return taken;
    };
    // Three locks less one unlock leaves two holds.
    EXPECT_FALSE(otherCanTake());
    lock.unlock();
    EXPECT_FALSE(otherCanTake());  // still held once
    lock.unlock();
    EXPECT_TRUE(otherCanTake());
}

TEST(FLockTest, GuardSerialisesWriters)
{
    FLock lock("Lock_ZQ640_Values");
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                // The second guard takes the lock again on the same thread and lets go first, so
                // the outer one still covers the end of the scope. The counter is a plain int, and
                // 4 times 10000 adds up only if the increments never overlap.
                FGuard g(&lock);
                FGuard again(&lock);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

TEST(FThreadSleepTest, ReturnsFalseAfterTheTimeOut)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(FThreadSleep(200));
    // Allows 5 ms less than the 200 asked for, as slack for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(195));
    EXPECT_FALSE(FThreadSleep(0));
    EXPECT_FALSE(FThreadSleep(-5));
}

TEST(FThreadSleepTest, SleepersOnSeveralThreadsAllWakeByTimeOut)
{
    std::atomic<int> falses{0};
    std::vector<std::thread> threads;
    // Adds 1 for each sleep that returns false, so 3 means that every thread timed out.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] { falses += FThreadSleep(50) ? 0 : 1; });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(falses, 3);
}
