/*
 * Checks CXJEvent's answers against the count of the named semaphore behind it, read separately
 * through SemValue. Each set adds one to the count, and one successful wait takes everything
 * pending. A finite wait answers at once, set or not, whereas an infinite one blocks until a set
 * arrives, here from a second process. The last case gives a name that no semaphore can be made
 * under and expects a failure answer from each call.
 */
#include "IpcTestSupport.h"
#include "Peer.h"
#include "XJEvent.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include <semaphore.h>

using ipctest::Peer;
using ipctest::SemValue;
using ipctest::Stopwatch;

namespace {

class NamedEvent : public ::testing::Test {
protected:
    void TearDown() override { unlink(ipctest::semPath(name).c_str()); }
    const std::string name = ipctest::RawName("event");
};

TEST_F(NamedEvent, StartsNotSetWhateverTheArgument)
{
    CXJEvent e;
    EXPECT_EQ(e.Create(name.c_str(), 1), 1);
    EXPECT_EQ(SemValue(name), 0);
    EXPECT_EQ(e.Receive(0), 0);
}

TEST_F(NamedEvent, CreateOnAnExistingNameAnswersZeroAndSharesTheEvent)
{
    CXJEvent a, b, c;
    EXPECT_EQ(c.Open(name.c_str()), 0);
    ASSERT_EQ(a.Create(name.c_str(), 0), 1);
    EXPECT_EQ(b.Create(name.c_str(), 0), 0);
    EXPECT_EQ(c.Open(name.c_str()), 1);
    EXPECT_EQ(a.Set(), 1);
    EXPECT_EQ(b.Send(), 1);
    // The sets through a and b are both pending, a count of 2, and the one wait through c takes
    // them together.
    EXPECT_EQ(c.WaitForSingleObject(0), kXJWaitObject0);
    EXPECT_EQ(SemValue(name), 0);
}

TEST_F(NamedEvent, PendingSetsAreTakenTogetherAndFiniteWaitsDoNotWait)
{
    CXJEvent e;
    ASSERT_EQ(e.Create(name.c_str(), 0), 1);
    EXPECT_EQ(e.Reset(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(e.Set(), 1);
    EXPECT_EQ(SemValue(name), 3);
    EXPECT_EQ(e.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    EXPECT_EQ(SemValue(name), 0);

    const Stopwatch w;
    // Nothing is pending, so waiting out either 5000 ms would break the 0.5 s bound below.
    EXPECT_EQ(e.WaitForSingleObject(5000), kXJWaitFailed);
    EXPECT_EQ(e.Receive(5000), 0);
    EXPECT_LT(w.seconds(), 0.5);

    e.Set();
    e.Set();
    EXPECT_EQ(e.Reset(), 1);
    EXPECT_EQ(SemValue(name), 0);
}

TEST_F(NamedEvent, InfiniteWaitWakesOnASetFromAnotherProcess)
{
    CXJEvent e;
    ASSERT_EQ(e.Create(name.c_str(), 0), 1);
    std::atomic<bool> received{false};
    std::thread waiter([&] { received = e.Receive(kXJInfinite) == 1; });
    usleep(200 * 1000);
    EXPECT_FALSE(received);
    Peer peer(IPC_PEER, {});
    EXPECT_EQ(peer.ask("event-set " + name + " 1", "set"), "set 0");
    const Stopwatch w;
    // The poll ends after 5 s, so a wake-up that never comes fails the test instead of hanging it
    // in join().
    while (!received && w.seconds() < 5)
        usleep(5000);
    if (!received)
        e.Set();  // lets the waiter end
    waiter.join();
    EXPECT_TRUE(received);
}

TEST(NamedEventWithoutSemaphore, NothingReadsAsSet)
{
    const std::string bad = "/zq/not/a/name" + ipctest::Suffix();
    CXJEvent e;
    testing::internal::CaptureStderr();
    EXPECT_EQ(e.Create(bad.c_str(), 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("sem_open() was failed. (err="), std::string::npos);
    const Stopwatch w;
    EXPECT_EQ(e.Set(), 0);
    EXPECT_EQ(e.Reset(), 0);
    EXPECT_EQ(e.WaitForSingleObject(kXJInfinite), kXJWaitFailed);
    EXPECT_EQ(e.Receive(kXJInfinite), 0);
    EXPECT_LT(w.seconds(), 0.5);
}

}  // namespace
