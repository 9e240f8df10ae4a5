/*
 * Checks CXJMutex against the count of its named semaphore: 1 is free, 0 is taken. Objects opened
 * on one name share that count, and a program started through Peer holds the mutex where a wait
 * has to block. The count does not tell who holds it, so another object may release it, and extra
 * or simultaneous releases must still leave it at 1. An object with no semaphore behind it must
 * never read as having taken the mutex.
 */
#include "IpcTestSupport.h"
#include "Peer.h"
#include "XJMutex.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

#include <semaphore.h>

using ipctest::Peer;
using ipctest::SemValue;
using ipctest::Stopwatch;

namespace {

class NamedMutex : public ::testing::Test {
protected:
    void TearDown() override { unlink(ipctest::semPath(name).c_str()); }

    // Another process takes the mutex and keeps it until told.
    void heldByPeer(Peer& peer)
    {
        ASSERT_TRUE(peer.started());
        ASSERT_EQ(peer.ask("mutex-hold " + name, "held"), "held 0");
    }

    const std::string name = ipctest::RawName("mutex");
};

TEST_F(NamedMutex, CreateOnAnExistingNameAnswersZeroAndSharesTheMutex)
{
    CXJMutex a, b, c;
    EXPECT_EQ(a.Open(name.c_str()), 0);
    EXPECT_EQ(a.Create(name.c_str()), 1);
    EXPECT_EQ(b.Create(name.c_str()), 0);
    EXPECT_EQ(c.Open(name.c_str()), 1);
    EXPECT_EQ(a.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    EXPECT_EQ(SemValue(name), 0);
    // The mutex was taken through a and is released through b: the hold lies in the shared count,
    // not in an object, so c can take it next.
    b.Release();
    EXPECT_EQ(c.Ownership(0), 1);
}

TEST_F(NamedMutex, FailedCreationNeverReadsAsTaken)
{
    const std::string bad = "/zq/not/a/name" + ipctest::Suffix();
    CXJMutex m;
    EXPECT_EQ(m.Create(bad.c_str()), 0);
    EXPECT_EQ(m.Create(nullptr), 0);
    EXPECT_EQ(m.Open(nullptr), 0);
    const Stopwatch w;
    // Neither the infinite waits nor the 3000 ms one may block, since no semaphore exists that
    // could be posted; all three calls share the 0.5 s bound.
    EXPECT_NE(m.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    EXPECT_NE(m.WaitForSingleObject(3000), kXJWaitObject0);
    EXPECT_EQ(m.Ownership(kXJInfinite), 0);
    EXPECT_LT(w.seconds(), 0.5);
    m.Release();

    // A closed mutex is no mutex either.
    ASSERT_EQ(m.Create(name.c_str()), 1);
    m.Close();
    EXPECT_NE(m.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    // Close() drops only this object's access: the semaphore keeps its count of 1, and the failed
    // wait took nothing from it.
    EXPECT_EQ(SemValue(name), 1);
}

TEST_F(NamedMutex, TimedWaitsLastWholeSecondsWhileAnotherProcessHolds)
{
    CXJMutex m;
    ASSERT_EQ(m.Create(name.c_str()), 1);
    Peer peer(IPC_PEER, {});
    heldByPeer(peer);
    // Milliseconds are cut to whole seconds, with a least wait of one: 0 lasts 1 s, 1999 lasts 1 s
    // and 3000 lasts 3 s. The checks allow 0.05 s less and up to 1 s more.
    const struct {
        unsigned long ms;
        double seconds;
    } cases[] = {{0, 1}, {1999, 1}, {3000, 3}};
    for (const auto& c : cases) {
        const Stopwatch w;
        EXPECT_EQ(m.WaitForSingleObject(c.ms), kXJWaitTimeout) << c.ms;
        EXPECT_GE(w.seconds(), c.seconds - 0.05) << c.ms;
        EXPECT_LT(w.seconds(), c.seconds + 1.0) << c.ms;
    }
    ASSERT_EQ(peer.ask("mutex-release", "released"), "released");
    const Stopwatch w;
    EXPECT_EQ(m.WaitForSingleObject(3000), kXJWaitObject0);
    EXPECT_LT(w.seconds(), 0.5);
}

TEST_F(NamedMutex, InfiniteWaitTakesTheMutexWhenAnotherProcessLetsGo)
{
    Peer peer(IPC_PEER, {});
    heldByPeer(peer);
    CXJMutex m;
    ASSERT_EQ(m.Create(name.c_str()), 0);
    std::atomic<long> result{1};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        result = m.WaitForSingleObject(kXJInfinite);
        returned = true;
    });
    usleep(300 * 1000);
    EXPECT_FALSE(returned);
    peer.send("mutex-release");
    const Stopwatch w;
    while (!returned && w.seconds() < 5)
        usleep(5000);
    if (!returned)
        m.Release();  // not ours, but it lets the waiter end
    waiter.join();
    EXPECT_EQ(result, kXJWaitObject0);
    EXPECT_EQ(SemValue(name), 0);
}

TEST_F(NamedMutex, TimedWaitsOfTwoThreadsKeepTheirOwnLength)
{
    Peer peer(IPC_PEER, {});
    heldByPeer(peer);
    double shortWait = 0, longWait = 0;
    long shortResult = 0, longResult = 0;
    // The two waits overlap, so a deadline shared between threads would show as the 1000 ms wait
    // running long or the 3000 ms one ending early.
    auto wait = [&](unsigned long ms, double* seconds, long* result) {
        CXJMutex m;  // one object per thread
        m.Open(name.c_str());
        const Stopwatch w;
        *result = m.WaitForSingleObject(ms);
        *seconds = w.seconds();
    };
    std::thread a(wait, 1000, &shortWait, &shortResult);
    std::thread b(wait, 3000, &longWait, &longResult);
    a.join();
    b.join();
    EXPECT_EQ(shortResult, kXJWaitTimeout);
    EXPECT_EQ(longResult, kXJWaitTimeout);
    EXPECT_GE(shortWait, 0.95);
    EXPECT_LT(shortWait, 2.0);
    EXPECT_GE(longWait, 2.95);
    EXPECT_LT(longWait, 4.0);
}

TEST_F(NamedMutex, ReleaseByANonHolderNeverRaisesTheCountAboveOne)
{
    CXJMutex m;
    ASSERT_EQ(m.Create(name.c_str()), 1);
    m.Release();
    EXPECT_EQ(SemValue(name), 1);

    // Taken once, released twice: one later taker, not two.
    ASSERT_EQ(m.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    m.Release();
    m.Release();
    EXPECT_EQ(SemValue(name), 1);
    CXJMutex other;
    other.Open(name.c_str());
    EXPECT_EQ(other.WaitForSingleObject(0), kXJWaitObject0);
    // The count of 1 went to the wait above; had the second release raised it to 2, this wait
    // would succeed too.
    EXPECT_EQ(other.WaitForSingleObject(0), kXJWaitTimeout);

    // Many threads releasing a taken mutex at once still free it only once.
    std::vector<std::thread> releasers;
    // The mutex is taken, count 0. If each release read the count and then posted without
    // excluding the others, several could see 0 and leave up to 8.
    for (int i = 0; i < 8; ++i)
        releasers.emplace_back([this] {
            CXJMutex r;
            r.Open(name.c_str());
            r.Release();
        });
    for (auto& t : releasers)
        t.join();
    EXPECT_EQ(SemValue(name), 1);
}

TEST_F(NamedMutex, ReleaserGivesBackATakenMutexAtScopeEndAndOnlyThat)
{
    CXJMutex m;
    ASSERT_EQ(m.Create(name.c_str()), 1);
    ASSERT_EQ(m.WaitForSingleObject(kXJInfinite), kXJWaitObject0);
    {
        // The guard does not take the mutex, it only releases it on destruction, so m must be
        // taken beforehand.
        CXJMutexReleaser guard(m);
        EXPECT_EQ(SemValue(name), 0);
    }
    EXPECT_EQ(SemValue(name), 1);
    {
        CXJMutexReleaser guard(m);  // on a free mutex
    }
    EXPECT_EQ(SemValue(name), 1);
}

}  // namespace
